// The file-system side of the reader, on POSIX, where names are UTF-8 bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "sjis/Sjis.h"
#include "sjis/TextFile.h"

namespace sjis {
namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool Fail(FileError* error, FileError why) {
  if (error) *error = why;
  return false;
}

}  // namespace

bool ReadFileBytes(const std::string& fileName, std::size_t maxBytes, std::string& out, FileError* error) {
  // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one forever.
  // It changes nothing for the regular files that are read.
  const Fd fd(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return Fail(error, FileError::Open);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return Fail(error, FileError::Read);
  if (!S_ISREG(info.st_mode)) return Fail(error, FileError::NotRegular);
  if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxBytes)
    return Fail(error, FileError::TooLarge);
  std::string data;
  data.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(error, FileError::Read);
    }
    // The file may grow while it is read; the limit holds for what is read.
    if (data.size() + static_cast<std::size_t>(n) > maxBytes) return Fail(error, FileError::TooLarge);
    data.append(buffer, static_cast<std::size_t>(n));
  }
  out = std::move(data);
  if (error) *error = FileError::None;
  return true;
}

std::string FileNameForDisplay(std::string_view fileName) { return FromUtf8(fileName); }

}  // namespace sjis
