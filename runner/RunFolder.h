// The run's private temporary folder (the jobs' output, the displays' authority file),
// under $TMPDIR. It goes with the run however the run ends: a small process that
// outlives the runner removes it once the runner is gone, even after kill -9.
#pragma once

#include <sys/types.h>

#include <string>

namespace runner {

class RunFolder {
 public:
  RunFolder() = default;
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  // Makes tovamo-run-XXXXXX (mode 0700) in $TMPDIR, else /tmp, and starts its remover.
  bool Make(std::string& error);
  const std::string& Path() const { return path_; }
  // The remover's process id, so that it is spared when the run ends its leftovers.
  pid_t Remover() const { return remover_; }

 private:
  std::string path_;
  pid_t remover_ = -1;
  int lifeline_ = -1;  // the remover waits for the end of this pipe; only this process holds it
};

// The folder for temporary files: $TMPDIR when set, else /tmp.
std::string TemporaryFolder();

}  // namespace runner
