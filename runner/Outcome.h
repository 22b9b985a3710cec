// What one script of a run came to: the material of the JUnit file, the HTML report
// and the progress lines. Texts are UTF-8.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace runner {

enum class Status { Passed, Failed, Stopped, NotLoaded, Skipped };

// Why an image check failed: its best candidate, next to the template.
struct ImageEvidence {
  std::string templatePath;  // as the script names it
  int areaLeft = 0;          // the searched rectangle
  int areaTop = 0;
  int areaRight = 0;
  int areaBottom = 0;
  int left = 0;  // the best candidate, screen coordinates
  int top = 0;
  int width = 0;
  int height = 0;
  double score = 0.0;
  double threshold = 0.0;
  bool hit = false;         // true for a CHK_NOIMG that found what must not be there
  std::string templatePng;  // file names in the report folder
  std::string candidatePng;
  bool operator==(const ImageEvidence&) const = default;
};

struct ScriptOutcome {
  std::string label;  // "name.dat" or "folder/name.dat"
  Status status = Status::Skipped;
  double seconds = 0.0;
  std::string block;       // the log block as printed
  std::string error;       // the engine's error text, or why it did not run
  std::string screenshot;  // file name in the report folder; empty: none
  int screenWidth = 0;
  int screenHeight = 0;
  std::optional<ImageEvidence> image;
  bool operator==(const ScriptOutcome&) const = default;
};

const char* StatusWord(Status status);  // "ok", "FAILED", ...

struct StatusCount {
  Status status;
  int count;
};
// How many outcomes came to each status: every status once, in the order the summaries
// list them (ok first), zeros included.
std::vector<StatusCount> CountByStatus(const std::vector<ScriptOutcome>& outcomes);

// One outcome as a record that a copy of tovamo-run appends to a file, and the records
// read back. Binary-safe: every field carries its length; the status travels as its
// word, so the record does not depend on the order of the enum.
std::string EncodeOutcome(const ScriptOutcome& outcome);
// False when the text holds a damaged record: a bad length, a missing field, a value
// that does not read (an unknown status word among them). The ones before it are kept.
bool DecodeOutcomes(const std::string& text, std::vector<ScriptOutcome>& out);

}  // namespace runner
