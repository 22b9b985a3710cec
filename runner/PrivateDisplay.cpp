#include "PrivateDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "ChildProcess.h"
#include "desktop/X11Probe.h"

namespace runner {
namespace {

constexpr int kStartTimeoutMs = 20000;
constexpr int kStopTimeoutMs = 5000;

// Reads the display number Xvfb writes once it accepts connections.
bool ReadDisplayNumber(int fd, pid_t server, std::string& number, std::string& error) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  char buffer[32];
  std::size_t got = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, 50);
    if (ready > 0) {
      const ssize_t n = read(fd, buffer + got, sizeof buffer - 1 - got);
      if (n > 0) got += static_cast<std::size_t>(n);
      buffer[got] = '\0';
      if (const char* eol = std::strchr(buffer, '\n')) {
        number.assign(buffer, static_cast<std::size_t>(eol - buffer));
        return !number.empty();
      }
      if (n == 0 || got == sizeof buffer - 1) break;  // closed without a number
    }
    int status = 0;
    if (waitpid(server, &status, WNOHANG) == server) {
      error = "Xvfb ended before it was ready (exit status " + std::to_string(ExitCode(status)) + ")";
      return false;
    }
  }
  if (error.empty()) error = "Xvfb did not report a display number in time";
  return false;
}

bool Poll(int timeoutMs, const auto& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace

bool WriteAuthority(const std::string& path, std::string& error) {
  unsigned char cookie[16];
  if (getrandom(cookie, sizeof cookie, 0) != static_cast<ssize_t>(sizeof cookie)) {
    error = std::string("no random cookie for the display: ") + std::strerror(errno);
    return false;
  }
  // One entry: any address (family "wild") and any display number, the cookie.
  std::string entry;
  const auto counted = [&entry](const std::string& bytes) {
    entry += static_cast<char>(bytes.size() >> 8);
    entry += static_cast<char>(bytes.size() & 0xff);
    entry += bytes;
  };
  entry += "\xff\xff";
  counted("");
  counted("");
  counted("MIT-MAGIC-COOKIE-1");
  counted(std::string(reinterpret_cast<const char*>(cookie), sizeof cookie));
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = write(fd, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
  if (close(fd) != 0 || !written) {
    error = "cannot write " + path;
    unlink(path.c_str());
    return false;
  }
  return true;
}

bool PrivateDisplay::Launch(const ScreenSettings& settings, const std::string& authFile, std::string& error) {
  settings_ = settings;
  authFile_ = authFile;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  SpawnRequest request;
  const std::string screen =
      std::to_string(settings.width) + "x" + std::to_string(settings.height) + "x" + std::to_string(settings.depth);
  // -noreset: otherwise the server rebuilds its keymap whenever its last client leaves.
  request.argv = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-noreset", "-nolisten", "tcp"};
  if (!authFile.empty()) request.argv.insert(request.argv.end(), {"-auth", authFile});
  request.passFd = fds[1];
  // Its start-up chatter (missing fonts, keymap warnings) is not the run's business.
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  request.stdoutFd = null;
  request.stderrFd = null;
  server_ = Spawn(request, error);
  if (null >= 0) close(null);
  close(fds[1]);
  if (server_ < 0) {
    close(fds[0]);
    error += " (Xvfb comes with Debian's xvfb package)";
    return false;
  }
  displayFd_ = fds[0];
  return true;
}

bool PrivateDisplay::WaitServer(std::string& error) {
  if (server_ <= 0) return false;
  std::string number;
  const bool got = ReadDisplayNumber(displayFd_, server_, number, error);
  close(displayFd_);
  displayFd_ = -1;
  if (!got) {
    Stop();
    return false;
  }
  name_ = ":" + number;
  if (!Poll(kStartTimeoutMs, [&] { return desktop::X11DisplayAnswers(name_); })) {
    error = "Xvfb on " + name_ + " does not answer";
    Stop();
    return false;
  }
  return true;
}

bool PrivateDisplay::StartWindowManager(std::string& error) {
  if (server_ <= 0 || name_.empty()) return false;
  if (!settings_.windowManager) return true;
  SpawnRequest wm;
  wm.argv = {"openbox", "--sm-disable"};
  wm.env = {{"DISPLAY", name_}};
  if (!authFile_.empty()) wm.env.emplace_back("XAUTHORITY", authFile_);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  wm.stdoutFd = null;
  wm.stderrFd = null;
  windowManager_ = Spawn(wm, error);
  if (null >= 0) close(null);
  if (windowManager_ < 0) {
    error += " (openbox comes with Debian's openbox package; --no-wm runs without it)";
    Stop();
    return false;
  }
  return true;
}

bool PrivateDisplay::WaitWindowManager(std::string& error) {
  if (server_ <= 0 || name_.empty()) return false;
  if (!settings_.windowManager) return true;
  if (!Poll(kStartTimeoutMs, [&] { return desktop::X11WindowManagerRunning(name_); }) ||
      !desktop::X11WindowManagerMapsWindows(name_, kStartTimeoutMs)) {
    error = "openbox did not take the screen of " + name_ + " in time";
    Stop();
    return false;
  }
  return true;
}

void PrivateDisplay::Stop() {
  if (displayFd_ >= 0) {
    close(displayFd_);
    displayFd_ = -1;
  }
  if (windowManager_ > 0) Terminate(windowManager_, false, kStopTimeoutMs);
  windowManager_ = -1;
  if (server_ <= 0) return;
  const int status = Terminate(server_, false, kStopTimeoutMs);
  // A server that had to be killed leaves its socket and lock behind; a lock that names
  // another process belongs to someone else's server.
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && name_.size() > 1) {
    const std::string number = name_.substr(1);
    const std::string lock = "/tmp/.X" + number + "-lock";
    int lockPid = 0;
    std::ifstream(lock) >> lockPid;
    if (lockPid == server_) {
      unlink(("/tmp/.X11-unix/X" + number).c_str());
      unlink(lock.c_str());
    }
  }
  server_ = -1;
  name_.clear();
}

}  // namespace runner
