#include "BeforeCommand.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "ChildProcess.h"

namespace runner {
namespace {

constexpr int kStopTimeoutMs = 3000;

std::atomic<pid_t> g_signalGroup{-1};
struct sigaction g_previous[2];  // SIGINT, SIGTERM

void ChainedStop(int sig, siginfo_t* info, void* context) {
  const pid_t group = g_signalGroup.load();
  if (group > 0) kill(-group, SIGTERM);
  const struct sigaction& previous = g_previous[sig == SIGINT ? 0 : 1];
  if (previous.sa_flags & SA_SIGINFO) {
    if (previous.sa_sigaction) previous.sa_sigaction(sig, info, context);
    return;
  }
  if (previous.sa_handler == SIG_IGN) return;
  if (previous.sa_handler != SIG_DFL) {
    previous.sa_handler(sig);
    return;
  }
  // The default action: end the process by this signal, as if nothing had been here.
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

bool BeforeCommand::Start(const std::string& command, const std::string& display, const std::string& logPath,
                          std::string& error) {
  SpawnRequest request;
  // The command's children that it leaves behind become this process's children, so
  // that they are reaped (and their group is seen gone) as soon as they end, whatever
  // the init process does with orphans.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  request.argv = {"/bin/sh", "-c", command};
  request.env = {{"DISPLAY", display}};
  request.ownProcessGroup = true;
  int log = -1;
  if (!logPath.empty()) {
    log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0) {
      error = "cannot write " + logPath + ": " + std::strerror(errno);
      return false;
    }
    request.stdoutFd = log;
    request.stderrFd = log;
  } else {
    request.stdoutFd = 2;  // standard output is the log blocks' alone
  }
  group_ = Spawn(request, error);
  if (log >= 0) close(log);
  return group_ > 0;
}

void BeforeCommand::AskToStop() {
  if (group_ > 0) kill(-group_, SIGTERM);
}

void BeforeCommand::Stop() {
  if (group_ <= 0) return;
  if (g_signalGroup.load() == group_) g_signalGroup = -1;
  Terminate(group_, true, kStopTimeoutMs);
  group_ = -1;
}

std::string BeforeLogPath(const std::string& reportDir, const std::string& junitFile, int job) {
  const std::string name = job > 0 ? "before-" + std::to_string(job) + ".log" : "before.log";
  if (!reportDir.empty()) return reportDir + "/" + name;
  if (junitFile.empty()) return "";
  const std::size_t slash = junitFile.rfind('/');
  return (slash == std::string::npos ? std::string(".") : junitFile.substr(0, slash)) + "/" + name;
}

void StopGroupOnSignal(pid_t group) {
  g_signalGroup = group;
  // Installed once: a second time would chain the handler to itself.
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_sigaction = ChainedStop;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &g_previous[0]);
  sigaction(SIGTERM, &action, &g_previous[1]);
}

}  // namespace runner
