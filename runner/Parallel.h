// Runs on private displays: one Xvfb (with openbox unless --no-wm) and one --before
// command per job, each script or folder in a copy of tovamo-run on a free display.
// Output in list order, byte for byte what each copy printed.
#pragma once

#include <vector>

#include "Options.h"
#include "Suite.h"

namespace runner {

// With one job the units run one after another and the run stops at the first that
// does not succeed, as in this process; with more, every unit runs and a failure stops
// only its own folder. SIGINT and SIGTERM stop the jobs (which print their block so far),
// write the reports, stop the displays and then end the process as the signal would
// have. Returns the exit status: the highest of the units'.
int RunOnPrivateDisplays(const Options& options, const std::vector<Unit>& units);

}  // namespace runner
