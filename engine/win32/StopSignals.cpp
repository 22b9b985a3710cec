// The stop requests on Windows: Ctrl+C and Ctrl+Break in the console reach the C
// runtime as SIGINT (on a thread of the system's), SIGTERM only through raise.
#include "engine/StopSignals.h"

#include <csignal>

#include "desktop/Desktop.h"

namespace {

desktop::Desktop* target = nullptr;

extern "C" void OnStopSignal(int number) {
  if (target->AbortReason() > 0) {
    // Asked again while the first request is being served: end now.
    std::signal(number, SIG_DFL);
    std::raise(number);
    return;
  }
  // The runtime resets the handler before calling it; the next request must find it.
  std::signal(number, &OnStopSignal);
  target->RequestAbort(number);
}

}  // namespace

void InstallStopSignals(desktop::Desktop& desktop) {
  target = &desktop;
  for (const int number : {SIGINT, SIGTERM}) std::signal(number, &OnStopSignal);
}

int StopSignalExitStatus(const desktop::Desktop& desktop) {
  const int reason = desktop.AbortReason();
  return reason > 0 ? 128 + reason : 0;
}
