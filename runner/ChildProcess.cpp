#include "ChildProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

extern char** environ;

namespace runner {
namespace {

// The program's file as execvp would find it, looked up before fork: the search
// allocates, which a child of a threaded parent must not do.
std::string FindProgram(const std::string& name, int& error) {
  error = ENOENT;
  if (name.empty()) return "";
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  folders += ':';
  for (std::size_t begin = 0, end; (end = folders.find(':', begin)) != std::string::npos; begin = end + 1) {
    const std::string folder = end == begin ? "." : folders.substr(begin, end - begin);
    const std::string candidate = folder + "/" + name;
    struct stat st {};
    if (stat(candidate.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    error = EACCES;  // as execvp: found, but not executable; a later folder may still have it
  }
  return "";
}

// The environment of the child: this process's, with the request's names replaced.
std::vector<std::string> ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& set) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    const bool replaced = std::any_of(set.begin(), set.end(), [&](const auto& s) { return s.first == name; });
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [name, value] : set) env.push_back(name + "=" + value);
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

void Default(int sig) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

}  // namespace

pid_t Spawn(const SpawnRequest& request, std::string& error) {
  if (request.argv.empty()) {
    error = "nothing to start";
    return -1;
  }
  // Everything the child needs is built before fork: the runner has threads, and after
  // fork only async-signal-safe calls are allowed (no allocation, no setenv).
  int lookup = 0;
  const std::string program = FindProgram(request.argv[0], lookup);
  if (program.empty()) {
    error = "cannot run " + request.argv[0] + ": " + std::strerror(lookup);
    return -1;
  }
  std::vector<std::string> args = request.argv;
  std::vector<char*> argv = Pointers(args);
  std::vector<std::string> envStrings = ChildEnvironment(request.env);
  std::vector<char*> envp = Pointers(envStrings);
  const char* cwd = request.cwd.empty() ? nullptr : request.cwd.c_str();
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
    if (!request.outliveRunner) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(127);  // the runner died before the line above
    }
    if (request.ownProcessGroup) setpgid(0, 0);
    // Signals the runner ignores or blocks must not stay so in what it starts.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    Default(SIGINT);
    Default(SIGTERM);
    Default(SIGPIPE);
    if (request.stdinFd >= 0) {
      dup2(request.stdinFd, 0);
    } else {
      const int null = open("/dev/null", O_RDONLY);
      if (null >= 0) dup2(null, 0);
    }
    if (request.stdoutFd >= 0) dup2(request.stdoutFd, 1);
    if (request.stderrFd >= 0) dup2(request.stderrFd, 2);
    if (request.passFd >= 0) fcntl(request.passFd, F_SETFD, 0);
    if (cwd && chdir(cwd) != 0) {
      const int e = errno;
      [[maybe_unused]] const ssize_t n = write(report[1], &e, sizeof e);
      _exit(127);
    }
    execve(program.c_str(), argv.data(), envp.data());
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

namespace {

class Deadline {
 public:
  explicit Deadline(int timeoutMs) : end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs)) {}
  int Left() const {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, ms.count()));
  }

 private:
  std::chrono::steady_clock::time_point end_;
};

void ReapGroup(pid_t group) {
  int ignored = 0;
  while (waitpid(-group, &ignored, WNOHANG) > 0) {
  }
}

// The parent of every process, and whether it is a zombie, from /proc.
struct ProcessEntry {
  pid_t parent = 0;
  bool zombie = false;
};

std::map<pid_t, ProcessEntry> Processes() {
  std::map<pid_t, ProcessEntry> out;
  DIR* proc = opendir("/proc");
  if (!proc) return out;
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char text[512];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) continue;
    text[n] = '\0';
    // The name in parentheses may hold anything: the fields start after the last ')'.
    const char* close = std::strrchr(text, ')');
    char state = 0;
    int parent = 0;
    if (close && std::sscanf(close + 1, " %c %d", &state, &parent) == 2)
      out[static_cast<pid_t>(pid)] = {static_cast<pid_t>(parent), state == 'Z'};
  }
  closedir(proc);
  return out;
}

// The living processes below root, leaving out those in keep and what is below them.
std::vector<pid_t> LivingDescendants(pid_t root, const std::vector<pid_t>& keep) {
  const std::map<pid_t, ProcessEntry> all = Processes();
  std::vector<pid_t> out;
  for (const auto& [pid, entry] : all) {
    if (entry.zombie) {
      // Ours to reap; a zombie of another parent is gone as far as we are concerned.
      if (entry.parent == root) waitpid(pid, nullptr, WNOHANG);
      continue;
    }
    bool below = false;
    for (pid_t p = pid; p > 0 && std::find(keep.begin(), keep.end(), p) == keep.end();) {
      const auto it = all.find(p);
      if (it == all.end()) break;
      p = it->second.parent;
      if (p == root) {
        below = true;
        break;
      }
    }
    if (below) out.push_back(pid);
  }
  return out;
}

}  // namespace

void EndGroup(pid_t group, int timeoutMs) {
  const Deadline deadline(timeoutMs);
  // Those that became this process's children are reaped here.
  while (kill(-group, 0) == 0 && deadline.Left() > 0) {
    ReapGroup(group);
    if (kill(-group, 0) != 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(-group, SIGKILL);
  ReapGroup(group);
}

int Terminate(pid_t pid, bool group, int timeoutMs) {
  int status = 0;
  if (pid <= 0) return 0;
  const Deadline deadline(timeoutMs);
  if (group) kill(-pid, SIGTERM);
  kill(pid, SIGTERM);
  if (!WaitFor(pid, deadline.Left(), status)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  // The rest of the group (a shell's children) gets the same grace, then no more.
  if (group) EndGroup(pid, deadline.Left());
  return status;
}

void EndDescendants(const std::vector<pid_t>& keep, int timeoutMs) {
  const pid_t self = getpid();
  const Deadline grace(timeoutMs);
  std::vector<pid_t> asked;
  for (;;) {
    const std::vector<pid_t> left = LivingDescendants(self, keep);
    if (left.empty()) return;
    for (pid_t pid : left) {
      if (std::find(asked.begin(), asked.end(), pid) != asked.end()) continue;
      kill(pid, SIGTERM);
      asked.push_back(pid);
    }
    if (grace.Left() == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The grace is over: no more asking. A killed process ends at once, so this is short.
  const Deadline end(2000);
  for (std::vector<pid_t> left; !(left = LivingDescendants(self, keep)).empty() && end.Left() > 0;) {
    for (pid_t pid : left) kill(pid, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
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
