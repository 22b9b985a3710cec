#include "RunFolder.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "ChildProcess.h"

namespace runner {

std::string TemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

bool RunFolder::Make(std::string& error) {
  const std::string pattern = TemporaryFolder() + "/tovamo-run-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) {
    error = "cannot make a temporary folder in " + TemporaryFolder() + ": " + std::strerror(errno);
    return false;
  }
  path_ = name.data();
  int pipe[2];
  if (pipe2(pipe, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  // The shell ignores the signals that end the run (and its group) and reads until the
  // write end closes: when this process ends, whatever way.
  SpawnRequest remover;
  remover.argv = {"/bin/sh", "-c", "trap '' HUP INT TERM; cat >/dev/null; exec rm -rf -- \"$1\"", "sh", path_};
  remover.stdinFd = pipe[0];
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  remover.stdoutFd = null;  // not the runner's output: a reader of it would wait for the remover
  remover.stderrFd = null;
  remover.ownProcessGroup = true;
  remover.outliveRunner = true;
  remover_ = Spawn(remover, error);
  if (null >= 0) close(null);
  close(pipe[0]);
  lifeline_ = pipe[1];
  return remover_ > 0;
}

RunFolder::~RunFolder() {
  if (!path_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  if (lifeline_ >= 0) close(lifeline_);
  if (remover_ > 0) {
    int status = 0;
    WaitFor(remover_, 2000, status);
  }
}

}  // namespace runner
