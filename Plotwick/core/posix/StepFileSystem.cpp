#include "StepFileSystem.h"

#include <langinfo.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "sjis/Sjis.h"

namespace plotwick {
namespace {

// The system's text for an error, which comes in the locale's encoding.
std::string ErrorText(int error) { return sjis::FromEncoding(std::strerror(error), ::nl_langinfo(CODESET)); }

// Saving replaces the file a symbolic link points to, not the link.
std::filesystem::path SaveTarget(const std::string& path) {
  std::error_code error;
  const std::filesystem::path given(path);
  if (std::filesystem::is_symlink(given, error)) {
    const std::filesystem::path target = std::filesystem::canonical(given, error);
    if (!error) return target;
  }
  return given;
}

// While alive, a write beyond the file-size limit fails with EFBIG instead of raising
// SIGXFSZ, whose default action would end the editor with the steps unsaved and the
// new file left behind.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    restore_ = ::sigaction(SIGXFSZ, &ignore, &old_) == 0;
  }
  ~FileSizeSignalIgnored() {
    if (restore_) ::sigaction(SIGXFSZ, &old_, nullptr);
  }
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

 private:
  struct sigaction old_ {};
  bool restore_ = false;
};

}  // namespace

struct ReplacementFile::Impl {
  const FileSizeSignalIgnored keepRunning;  // for the whole save, first in, last out
  std::filesystem::path target;
  std::string tempPath;
  int fd = -1;
  int error = 0;

  bool Fail() {
    error = errno;
    return false;
  }
};

ReplacementFile::ReplacementFile(const std::string& path) : impl_(std::make_unique<Impl>()) {
  impl_->target = SaveTarget(path);
}

ReplacementFile::~ReplacementFile() {
  if (impl_->fd >= 0) ::close(impl_->fd);
  if (!impl_->tempPath.empty()) ::unlink(impl_->tempPath.c_str());
}

bool ReplacementFile::Create() {
  const std::filesystem::path folder = impl_->target.parent_path();
  std::string pattern =
      (folder.empty() ? std::string() : folder.string() + "/") + "." + impl_->target.filename().string() + ".XXXXXX";
  impl_->fd = ::mkstemp(pattern.data());
  if (impl_->fd < 0) return impl_->Fail();
  impl_->tempPath = pattern;
  // The replacement keeps the old file's permissions, or gets a new file's.
  struct stat old {};
  mode_t mode;
  if (::stat(impl_->target.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    mode = ::umask(0);
    ::umask(mode);
    mode = 0666 & ~mode;
  }
  return ::fchmod(impl_->fd, mode) == 0 || impl_->Fail();
}

bool ReplacementFile::Write(std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(impl_->fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return impl_->Fail();
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool ReplacementFile::Commit() {
  if (::fsync(impl_->fd) != 0) return impl_->Fail();
  const int fd = std::exchange(impl_->fd, -1);
  if (::close(fd) != 0) return impl_->Fail();
  if (::rename(impl_->tempPath.c_str(), impl_->target.c_str()) != 0) return impl_->Fail();
  impl_->tempPath.clear();
  return true;
}

std::string ReplacementFile::Error() const { return ErrorText(impl_->error); }

}  // namespace plotwick
