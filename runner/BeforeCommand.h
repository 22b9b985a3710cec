// The --before command: a shell command started on the run's display before the
// scripts (usually the application under test) and stopped, with its children, after
// them.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace runner {

class BeforeCommand {
 public:
  BeforeCommand() = default;
  ~BeforeCommand() { Stop(); }
  BeforeCommand(const BeforeCommand&) = delete;
  BeforeCommand& operator=(const BeforeCommand&) = delete;

  // Runs `sh -c command` in a process group of its own with the given environment
  // (DISPLAY, XAUTHORITY), its output in a new file logPath (empty: the runner's
  // standard error). What it leaves behind becomes this process's child, so that
  // EndDescendants finds it.
  bool Start(const std::string& command, const std::vector<std::pair<std::string, std::string>>& env,
             const std::string& logPath, std::string& error);
  // The exit status when the command has already ended with one other than 0 (the
  // shell's: 128 + N when a signal ended it); 0 while it runs or after a success.
  int FailedStatus();
  // SIGTERM to the whole group, SIGKILL to what is left after a grace period.
  void Stop();
  // Only the SIGTERM, for stopping several commands at once before Stop waits for each.
  void AskToStop();

 private:
  pid_t group_ = -1;
  bool ended_ = false;  // the shell has been reaped
  int status_ = 0;      // its wait status then
};

// The line that reports the command of job number job (0: a run without jobs) when it
// has ended with a failure; empty otherwise.
std::string BeforeFailure(BeforeCommand& before, int job);

// Where the output of job number job (1-based, 0 for a run without jobs) goes: beside
// the report, else beside the JUnit file, else standard error (empty).
std::string BeforeLogPath(const std::string& reportDir, const std::string& junitFile, int job);

}  // namespace runner
