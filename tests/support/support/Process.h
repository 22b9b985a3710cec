// Child processes of the tests on POSIX systems (the Windows tier's are in
// WinProcess.h): started with their outputs where the test wants them, read line by
// line or waited for, and ended when the test is done with them.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/ScratchFolder.h"

extern char** environ;

namespace test {

struct ChildOptions {
  std::string cwd;                 // empty: the test's own
  std::vector<std::string> unset;  // environment variables removed in the child
  std::vector<std::pair<std::string, std::string>> set;
};

// Where one of a child's outputs goes.
class Sink {
 public:
  // A file, created or emptied; a relative name is taken from the test's folder, not
  // the child's.
  Sink(std::string file) : kind_(Kind::kFile), file_(std::move(file)) {}
  Sink(const char* file) : Sink(std::string(file)) {}
  // Standard output only: read with Child::ReadLine.
  static Sink Pipe() { return Sink(Kind::kPipe); }
  static Sink Discard() { return Sink("/dev/null"); }
  // The test's own: what the child reports (a sanitizer's findings) shows in its log.
  static Sink Inherit() { return Sink(Kind::kInherit); }

 private:
  friend class Child;
  enum class Kind { kFile, kPipe, kInherit };
  explicit Sink(Kind kind) : kind_(kind) {}

  Kind kind_;
  std::string file_;
};

// A child process, found through the PATH when argv[0] has no slash. Killed with
// SIGTERM when it still runs at the end.
class Child {
 public:
  // What Wait gives when a signal ended the child: never mistaken for an exit status.
  static constexpr int kKilled = 1000;

  Child(const std::vector<std::string>& argv, const ChildOptions& options, const Sink& out, const Sink& err) {
    // Everything is made ready here: between fork and exec the child only calls what
    // is safe there, whatever threads the test runs.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::vector<std::string> environment = Environment(options);
    std::vector<char*> envp;
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    if ((out.kind_ == Sink::Kind::kPipe || err.kind_ == Sink::Kind::kPipe) && pipe2(pipeFds, O_CLOEXEC) != 0) return;
    const int outFd = Open(out, pipeFds[1]);
    const int errFd = Open(err, pipeFds[1]);
    pid_ = fork();
    if (pid_ == 0) {
      if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
      if (outFd >= 0) dup2(outFd, STDOUT_FILENO);
      if (errFd >= 0) dup2(errFd, STDERR_FILENO);
      execvpe(args[0], args.data(), envp.data());
      _exit(127);
    }
    if (outFd >= 0 && outFd != pipeFds[1]) close(outFd);
    if (errFd >= 0 && errFd != pipeFds[1]) close(errFd);
    if (pipeFds[1] >= 0) close(pipeFds[1]);
    fd_ = pipeFds[0];
  }
  ~Child() {
    if (Running()) {
      kill(pid_, SIGTERM);
      Wait();
    }
    if (fd_ >= 0) close(fd_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // Sends the signal while the child runs.
  void Signal(int number) const {
    if (Running()) kill(pid_, number);
  }

  // The exit status, after waiting for the end; kKilled when a signal ended it.
  int Wait() {
    if (!Running()) return status_;
    int raw = 0;
    while (waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
    Ended(raw);
    return status_;
  }

  // True once the child has ended; Wait then gives its status at once.
  bool Exited() {
    int raw = 0;
    if (Running() && waitpid(pid_, &raw, WNOHANG) == pid_) Ended(raw);
    return !Running();
  }

  // The next line of the piped output, without its line feed; false on timeout or end.
  bool ReadLine(std::string& line, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const std::size_t lf = buffer_.find('\n');
      if (lf != std::string::npos) {
        line = buffer_.substr(0, lf);
        buffer_.erase(0, lf + 1);
        return true;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || fd_ < 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[4096];
      const ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

 private:
  bool Running() const { return pid_ > 0 && status_ < 0; }
  void Ended(int raw) { status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : kKilled; }

  // The descriptor that becomes the child's output; -1 to leave the test's own.
  static int Open(const Sink& sink, int pipeWriteEnd) {
    if (sink.kind_ == Sink::Kind::kPipe) return pipeWriteEnd;
    if (sink.kind_ == Sink::Kind::kInherit) return -1;
    return open(sink.file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  }

  // The test's environment as the options change it, as NAME=VALUE entries.
  static std::vector<std::string> Environment(const ChildOptions& options) {
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      bool drop = false;
      for (const std::string& unset : options.unset) drop = drop || name == unset;
      for (const auto& set : options.set) drop = drop || name == set.first;
      if (!drop) entries.push_back(entry);
    }
    for (const auto& [name, value] : options.set) entries.push_back(name + "=" + value);
    return entries;
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  int status_ = -1;
  std::string buffer_;
};

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a program to its end and collects its exit status and both outputs. The outputs
// pass through files in scratchDir, removed afterwards.
inline RunResult RunProgram(const std::vector<std::string>& argv, const ChildOptions& options,
                            const std::string& scratchDir) {
  const std::string outFile = scratchDir + "/.stdout";
  const std::string errFile = scratchDir + "/.stderr";
  RunResult r;
  {
    Child child(argv, options, outFile, errFile);
    r.status = child.Wait();
  }
  r.out = ReadBytes(outFile);
  r.err = ReadBytes(errFile);
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return r;
}

// What a shell command prints on its standard output, whole.
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

}  // namespace test
