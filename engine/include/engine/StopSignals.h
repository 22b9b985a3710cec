// Ending a run cleanly when the process is asked to stop (Ctrl+C, a CI timeout): the
// signal only asks the run's desktop to abort, so the wait in progress ends, the
// engine stops before its next line, and the program can release what the run holds,
// log the block so far and exit with 128 + the signal.
#pragma once

namespace desktop {
class Desktop;
}

// Installs the handlers of the interrupt and terminate requests (SIGINT and SIGTERM
// here) for the process's desktop. A second request ends the process at once.
void InstallStopSignals(desktop::Desktop& desktop);

// The exit status for a run that a signal stopped: 128 + its number; 0 when none did.
int StopSignalExitStatus(const desktop::Desktop& desktop);
