#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace runner {
namespace {

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new file beside path, opened for writing: mkstemp creates it exclusively, so a
// planted link or FIFO of any name is never opened. Readable as the runner's other
// outputs are (mkstemp makes it private).
int CreateBeside(const std::string& path, std::string& temporary, std::string& error) {
  temporary = Folder(path) + "/." + Name(path) + ".XXXXXX";
  std::vector<char> pattern(temporary.begin(), temporary.end());
  pattern.push_back('\0');
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return -1;
  }
  temporary = pattern.data();
  fchmod(fd, 0644);
  return fd;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool PutInPlace(const std::string& temporary, const std::string& path, std::string& error) {
  if (rename(temporary.c_str(), path.c_str()) == 0) return true;
  error = "cannot write " + path + ": " + std::strerror(errno);
  unlink(temporary.c_str());
  return false;
}

}  // namespace

bool WriteNewFile(const std::string& path, std::string_view bytes, std::string& error) {
  std::string temporary;
  const int fd = CreateBeside(path, temporary, error);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, bytes);
  const int writeError = errno;
  if (close(fd) != 0 || !written) {
    error = "cannot write " + path + ": " + std::strerror(written ? errno : writeError);
    unlink(temporary.c_str());
    return false;
  }
  return PutInPlace(temporary, path, error);
}

int CreateNewFile(const std::string& path, std::string& error) {
  std::string temporary;
  const int fd = CreateBeside(path, temporary, error);
  if (fd < 0) return -1;
  if (!PutInPlace(temporary, path, error)) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  std::vector<char> cwd(4096);
  while (!getcwd(cwd.data(), cwd.size())) {
    if (errno != ERANGE) return path;
    cwd.resize(cwd.size() * 2);
  }
  const std::string folder = cwd.data();
  return folder + (folder.back() == '/' ? "" : "/") + path;
}

}  // namespace runner
