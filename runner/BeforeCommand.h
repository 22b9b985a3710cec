// The --before command: a shell command started on the run's display before the
// scripts (usually the application under test) and stopped, with its children, after
// them.
#pragma once

#include <sys/types.h>

#include <string>

namespace runner {

class BeforeCommand {
 public:
  BeforeCommand() = default;
  ~BeforeCommand() { Stop(); }
  BeforeCommand(const BeforeCommand&) = delete;
  BeforeCommand& operator=(const BeforeCommand&) = delete;

  // Runs `sh -c command` in a process group of its own with DISPLAY set, output
  // appended to logPath (empty: the runner's standard error).
  bool Start(const std::string& command, const std::string& display, const std::string& logPath, std::string& error);
  // SIGTERM to the whole group, SIGKILL to what is left after a grace period.
  void Stop();
  // Only the SIGTERM, for stopping several commands at once before Stop waits for each.
  void AskToStop();
  pid_t Group() const { return group_; }

 private:
  pid_t group_ = -1;
};

// Where the output of job number job (1-based, 0 for a run without jobs) goes: beside
// the report, else beside the JUnit file, else standard error (empty).
std::string BeforeLogPath(const std::string& reportDir, const std::string& junitFile, int job);

// Makes SIGINT and SIGTERM stop the command's group first and then do what they did
// before (the handler that was installed, or the default action). For runs that keep
// the scripts in this process; the parallel runner handles signals itself.
void StopGroupOnSignal(pid_t group);

}  // namespace runner
