#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace runner {

pid_t Spawn(const SpawnRequest& request, std::string& error) {
  if (request.argv.empty()) {
    error = "nothing to start";
    return -1;
  }
  // Everything the child needs is built before fork: after it only async-signal-safe
  // calls are allowed.
  std::vector<char*> argv;
  for (const std::string& a : request.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int report[2];  // the child writes errno here when exec fails; closed on exec
  if (pipe2(report, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return -1;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    close(report[0]);
    close(report[1]);
    return -1;
  }
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);  // the runner died before the line above
    if (request.ownProcessGroup) setpgid(0, 0);
    // Signals the runner ignores or blocks must not stay so in what it starts.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    if (request.stdoutFd >= 0) dup2(request.stdoutFd, 1);
    if (request.stderrFd >= 0) dup2(request.stderrFd, 2);
    if (request.passFd >= 0) fcntl(request.passFd, F_SETFD, 0);
    for (const auto& [name, value] : request.env) setenv(name.c_str(), value.c_str(), 1);
    if (!request.cwd.empty() && chdir(request.cwd.c_str()) != 0) {
      const int e = errno;
      [[maybe_unused]] const ssize_t n = write(report[1], &e, sizeof e);
      _exit(127);
    }
    execvp(argv[0], argv.data());
    const int e = errno;
    [[maybe_unused]] const ssize_t n = write(report[1], &e, sizeof e);
    _exit(127);
  }
  close(report[1]);
  // Guards against a kill between fork and setpgid in the child.
  if (request.ownProcessGroup) setpgid(pid, pid);
  int childErrno = 0;
  ssize_t got;
  do got = read(report[0], &childErrno, sizeof childErrno);
  while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got == static_cast<ssize_t>(sizeof childErrno)) {
    int status = 0;
    waitpid(pid, &status, 0);
    error = "cannot run " + request.argv[0] + ": " + std::strerror(childErrno);
    return -1;
  }
  return pid;
}

bool WaitFor(pid_t pid, int timeoutMs, int& status) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return true;
    if (done < 0 && errno != EINTR) {
      status = 0;
      return true;  // not our child (any more): nothing to wait for
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int Terminate(pid_t pid, bool group, int timeoutMs) {
  int status = 0;
  if (pid <= 0) return 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  const auto left = [&] {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, ms.count()));
  };
  if (group) kill(-pid, SIGTERM);
  kill(pid, SIGTERM);
  if (!WaitFor(pid, left(), status)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  // The rest of the group (a shell's children) gets the same grace, then no more. Those
  // that became this process's children are reaped here.
  while (group && kill(-pid, 0) == 0 && left() > 0) {
    int ignored = 0;
    while (waitpid(-pid, &ignored, WNOHANG) > 0) {
    }
    if (kill(-pid, 0) != 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (group) {
    kill(-pid, SIGKILL);
    int ignored = 0;
    while (waitpid(-pid, &ignored, WNOHANG) > 0) {
    }
  }
  return status;
}

int ExitCode(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return 1;
}

std::string SelfPath() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string("tovamo-run");
}

}  // namespace runner
