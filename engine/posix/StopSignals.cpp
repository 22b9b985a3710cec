// The stop requests on POSIX: SIGINT and SIGTERM.
#include "engine/StopSignals.h"

#include <signal.h>

#include "desktop/Desktop.h"

namespace {

desktop::Desktop* target = nullptr;

extern "C" void OnStopSignal(int number) {
  if (target->AbortReason() > 0) {
    // Asked again while the first request is being served: end now.
    ::signal(number, SIG_DFL);
    ::raise(number);
    return;
  }
  target->RequestAbort(number);
}

}  // namespace

void InstallStopSignals(desktop::Desktop& desktop) {
  target = &desktop;
  struct sigaction action {};
  action.sa_handler = &OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int number : {SIGINT, SIGTERM}) ::sigaction(number, &action, nullptr);
}

int StopSignalExitStatus(const desktop::Desktop& desktop) {
  const int reason = desktop.AbortReason();
  return reason > 0 ? 128 + reason : 0;
}
