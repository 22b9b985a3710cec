// tovamo-run's exit statuses (see --help); a signal that stops the run gives 128 + N.
#pragma once

namespace runner {

enum ExitStatus : int {
  kAllSucceeded = 0,
  kFailed = 1,        // a script failed (or its job was killed from outside)
  kStopped = 2,       // stopped by the right Ctrl key
  kNotLoaded = 3,     // a script could not be loaded
  kUsage = 4,         // usage error, no display, the display lost, a report not written
  kBeforeFailed = 5,  // a --before command ended with a failure before the scripts did
};

}  // namespace runner
