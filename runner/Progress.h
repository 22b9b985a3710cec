// Progress lines on standard error, for a person watching a terminal:
//   [3/12] name … ok (1.2 s)
// and a one-line summary at the end. Silent when standard error is not a terminal, so
// that logs and CI output keep only the traces.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "Outcome.h"

namespace runner {

// A line of tovamo-run's own on standard error ("tovamo-run: " and the UTF-8 text),
// with control bytes shown escaped: names in it come from the file system.
void Complain(const std::string& utf8);

class Progress {
 public:
  // Shows lines only when enabled.
  Progress(std::FILE* stream, int total, bool enabled);
  // Enabled when the stream is a terminal.
  static bool IsTerminal(std::FILE* stream);
  void Done(const ScriptOutcome& outcome);
  void Summary(const std::vector<ScriptOutcome>& outcomes, double seconds);

  // The texts, without the line end.
  static std::string Line(int done, int total, const ScriptOutcome& outcome);
  static std::string SummaryLine(const std::vector<ScriptOutcome>& outcomes, double seconds);

 private:
  std::FILE* stream_;
  bool enabled_;
  int total_;
  int done_ = 0;
};

}  // namespace runner
