#include "Progress.h"

#include <unistd.h>

#include "sjis/Sjis.h"

namespace runner {

void Complain(const std::string& utf8) {
  std::fprintf(stderr, "tovamo-run: %s\n", sjis::EscapeControls(utf8).c_str());
  std::fflush(stderr);
}

Progress::Progress(std::FILE* stream, int total, bool enabled) : stream_(stream), enabled_(enabled), total_(total) {}

bool Progress::IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

std::string Progress::Line(int done, int total, const ScriptOutcome& o) {
  char text[64];
  std::snprintf(text, sizeof text, "[%d/%d] ", done, total);
  // A file name may hold escape sequences; the terminal shows them, never obeys them.
  std::string line = text + sjis::EscapeControls(o.label) + " \u2026 " + StatusWord(o.status);
  if (o.status != Status::Skipped) {
    std::snprintf(text, sizeof text, " (%.1f s)", o.seconds);
    line += text;
  }
  return line;
}

std::string Progress::SummaryLine(const std::vector<ScriptOutcome>& outcomes, double seconds) {
  std::string line = std::to_string(outcomes.size()) + (outcomes.size() == 1 ? " script: " : " scripts: ");
  bool first = true;
  for (const StatusCount& c : CountByStatus(outcomes)) {
    // An empty run still says "0 ok" rather than nothing.
    if (!c.count && !(c.status == Status::Passed && outcomes.empty())) continue;
    line += (first ? "" : ", ") + std::to_string(c.count) + " " + StatusWord(c.status);
    first = false;
  }
  char text[32];
  std::snprintf(text, sizeof text, " in %.1f s", seconds);
  return line + text;
}

void Progress::Done(const ScriptOutcome& outcome) {
  ++done_;
  if (!enabled_) return;
  std::fprintf(stream_, "%s\n", Line(done_, total_, outcome).c_str());
  std::fflush(stream_);
}

void Progress::Summary(const std::vector<ScriptOutcome>& outcomes, double seconds) {
  if (!enabled_) return;
  std::fprintf(stream_, "%s\n", SummaryLine(outcomes, seconds).c_str());
  std::fflush(stream_);
}

}  // namespace runner
