// Running the list in this process, on the display that $DISPLAY (or --display) names:
// today's behaviour of tovamo-run, with outcomes kept for the reports.
#pragma once

#include <string>
#include <vector>

#include "Options.h"
#include "Outcome.h"
#include "Progress.h"
#include "Suite.h"

namespace desktop {
class Desktop;
class ImageMatcher;
}  // namespace desktop

namespace runner {

struct LocalSettings {
  std::string reportDir;  // absolute; empty: no pictures
  bool screenshotsAlways = false;
  int numberFrom = 1;      // list number of the first script (names the pictures)
  std::string recordFile;  // each outcome is appended here as it is known
};

// Runs the units in order, each script with a fresh engine, printing each log block on
// standard output; stops at the first script that does not succeed (the rest are
// skipped). Fills outcomes (one per script of the units) and returns the exit status.
int RunUnits(desktop::Desktop& desktop, desktop::ImageMatcher& matcher, const std::vector<Unit>& units,
             const LocalSettings& settings, Progress& progress, std::vector<ScriptOutcome>& outcomes);

// tovamo-run without a private display: opens the display, starts --before, runs,
// writes the reports. Returns the exit status.
int RunInThisProcess(const Options& options, const std::vector<Unit>& units);

}  // namespace runner
