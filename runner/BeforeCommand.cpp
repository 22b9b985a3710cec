#include "BeforeCommand.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "OutputFile.h"

namespace runner {
namespace {

constexpr int kStopTimeoutMs = 3000;

}  // namespace

bool BeforeCommand::Start(const std::string& command, const std::vector<std::pair<std::string, std::string>>& env,
                          const std::string& logPath, std::string& error) {
  SpawnRequest request;
  // The command's children that it leaves behind, even those that left its process
  // group (a daemon's setsid), become this process's children: they are reaped as soon
  // as they end and can be ended with the run.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  request.argv = {"/bin/sh", "-c", command};
  request.env = env;
  request.ownProcessGroup = true;
  int log = -1;
  if (!logPath.empty()) {
    log = CreateNewFile(logPath, error);
    if (log < 0) return false;
    request.stdoutFd = log;
    request.stderrFd = log;
  } else {
    request.stdoutFd = 2;  // standard output is the log blocks' alone
  }
  group_ = Spawn(request, error);
  if (log >= 0) close(log);
  return group_ > 0;
}

int BeforeCommand::FailedStatus() {
  if (group_ > 0 && !ended_) {
    int status = 0;
    if (waitpid(group_, &status, WNOHANG) == group_) {
      ended_ = true;
      status_ = status;
    }
  }
  return ended_ ? ExitCode(status_) : 0;
}

void BeforeCommand::AskToStop() {
  if (group_ > 0) kill(-group_, SIGTERM);
}

void BeforeCommand::Stop() {
  if (group_ <= 0) return;
  if (ended_) {
    // The shell is gone; what is left of its group gets the same grace.
    kill(-group_, SIGTERM);
    EndGroup(group_, kStopTimeoutMs);
  } else {
    Terminate(group_, true, kStopTimeoutMs);
  }
  group_ = -1;
}

std::string BeforeFailure(BeforeCommand& before, int job) {
  const int status = before.FailedStatus();
  if (status == 0) return "";
  return "--before command" + (job > 0 ? " of job " + std::to_string(job) : std::string()) + " ended with status " +
         std::to_string(status) + " before the scripts ended";
}

std::string BeforeLogPath(const std::string& reportDir, const std::string& junitFile, int job) {
  const std::string name = job > 0 ? "before-" + std::to_string(job) + ".log" : "before.log";
  if (!reportDir.empty()) return reportDir + "/" + name;
  if (junitFile.empty()) return "";
  const std::size_t slash = junitFile.rfind('/');
  return (slash == std::string::npos ? std::string(".") : junitFile.substr(0, slash)) + "/" + name;
}

}  // namespace runner
