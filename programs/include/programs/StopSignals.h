// The one owner of the stop requests (Ctrl+C, a CI timeout: SIGINT and SIGTERM on
// POSIX). Whoever must act on a stop registers an action for its step; the first request
// runs the actions in the order of the steps, outside the signal handler, so that they
// may do what they need. A second request ends the process at once, as the signal would
// have without handlers.
#pragma once

#include <functional>

namespace programs {

// The steps of a stop, in the order their actions run.
enum class StopStep {
  kStopCommands,  // end the commands started for the run (tovamo-run's --before), so
                  // that the application under test goes before the run reports
  kAbortRun,      // ask the run's desktop to abort: the wait ends, no further line runs
  kCount
};

using StopAction = std::function<void(int signal)>;

// Installs the handlers (once; later calls do nothing).
void InstallStopSignals();

// Sets the action of a step, replacing the one it had; an empty action removes it.
// Installs the handlers. A request that came before runs the new action at once.
void OnStop(StopStep step, StopAction action);

// Sets the action of a step for as long as it lives (actions that use objects of a
// function's own).
class ScopedStopAction {
 public:
  ScopedStopAction(StopStep step, StopAction action) : step_(step) { OnStop(step, std::move(action)); }
  ~ScopedStopAction() { OnStop(step_, {}); }
  ScopedStopAction(const ScopedStopAction&) = delete;
  ScopedStopAction& operator=(const ScopedStopAction&) = delete;

 private:
  StopStep step_;
};

// The signal of the first request; 0 while none came.
int StopSignal();

// The exit status of a program that a request stopped: 128 + the signal; 0 when none.
int StopExitStatus();

}  // namespace programs
