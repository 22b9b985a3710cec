// Child processes of the runner: the private X server, its window manager, the
// --before command and the copies of tovamo-run that run the jobs.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace runner {

struct SpawnRequest {
  std::vector<std::string> argv;                         // argv[0] is looked up in $PATH
  std::vector<std::pair<std::string, std::string>> env;  // set in the child
  int stdinFd = -1;                                      // -1: /dev/null
  int stdoutFd = -1;                                     // -1: inherited
  int stderrFd = -1;                                     // -1: inherited
  int passFd = -1;                                       // kept open in the child under its own number
  bool ownProcessGroup = false;                          // so that the whole group can be stopped
  std::string cwd;                                       // empty: the runner's
  bool outliveRunner = false;                            // not sent SIGTERM when the runner dies
};

// Starts the child. Unless it is to outlive the runner, the child is sent SIGTERM if
// the runner dies first (even by SIGKILL), so no server outlives it. -1 with an error
// when it cannot be started (the program missing included).
pid_t Spawn(const SpawnRequest& request, std::string& error);

// Waits up to timeoutMs for pid to end; true with its wait status when it did.
bool WaitFor(pid_t pid, int timeoutMs, int& status);

// Sends SIGTERM to pid (to its process group when group), waits up to timeoutMs, then
// sends SIGKILL and reaps it. Returns pid's wait status.
int Terminate(pid_t pid, bool group, int timeoutMs);

// Waits up to timeoutMs for the processes of the group to end, reaping those that are
// this process's children, then kills what is left of it.
void EndGroup(pid_t group, int timeoutMs);

// Ends every process below this one, except those in keep and what runs below them:
// SIGTERM, up to timeoutMs for them to end, then SIGKILL. With this process a subreaper,
// that includes what left its process group or session (a daemon's setsid).
void EndDescendants(const std::vector<pid_t>& keep, int timeoutMs);

// The exit status a shell would show for a wait status (128 + signal when killed).
int ExitCode(int waitStatus);

// The path of the running program.
std::string SelfPath();

}  // namespace runner
