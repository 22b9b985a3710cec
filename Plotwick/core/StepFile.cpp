#include "plotwick/StepFile.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "StepFileSystem.h"
#include "sjis/Numbers.h"
#include "sjis/Sjis.h"
#include "sjis/TextFile.h"
#include "sjis/Trace.h"

namespace plotwick {
namespace {

// The fixed search area and threshold that every image line carries.
constexpr const char* kImageTail = ",0,0,9999,9999,90.0";

void AppendLine(std::string& text, std::string_view line) {
  text.append(line);
  // A line feed alone ends a line. A text that ends in a carriage return (one loaded
  // from a file) gets a CR LF pair instead, which reads back as the line feed and so
  // keeps that carriage return.
  if (line.ends_with('\r')) text.push_back('\r');
  text.push_back('\n');
}

std::string Printed(const char* format, int a) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, a);
  return buffer;
}

std::string Printed(const char* format, int a, int b) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

void WriteEventLines(const TestStep& step, std::string& text) {
  if (step.eventKind == EventKind::Mouse) {
    if (step.locationMode == LocationMode::Position) {
      AppendLine(text, Printed("MOVE %d,%d", step.posX, step.posY));
    } else if (step.locationMode == LocationMode::ImageMatch) {
      AppendLine(text, "IMG_F " + step.eventText + kImageTail);
    } else {
      AppendLine(text, "WIND " + step.eventText);
    }
    // A double click is two clicks in a row; press and release are DRAG and DROP.
    static constexpr const char* kActionLines[kMouseActionCount][2] = {
        {"", ""}, {"CLK", ""}, {"CLK", "CLK"}, {"RCLICK", ""}, {"RCLICK", "RCLICK"}, {"DRAG", ""}, {"DROP", ""},
    };
    const int action = static_cast<int>(step.mouseAction);
    const bool known = action >= 0 && action < kMouseActionCount;
    AppendLine(text, known ? kActionLines[action][0] : "");
    AppendLine(text, known ? kActionLines[action][1] : "");
    return;
  }
  if (step.eventKind == EventKind::KeyText) {
    AppendLine(text, "STR " + step.eventText);
  } else {
    const bool known = step.specialKey >= 0 && step.specialKey < kSpecialKeyCount;
    AppendLine(text, std::string("OPE ") + (known ? SpecialKeyNames[static_cast<std::size_t>(step.specialKey)] : ""));
  }
  AppendLine(text, "");
  AppendLine(text, "");
}

void WriteCheckLine(const TestStep& step, std::string& text) {
  if (step.checkKind == CheckKind::None) {
    AppendLine(text, "");
  } else if (step.checkKind == CheckKind::Image) {
    AppendLine(text, (step.checkShown != 0 ? "CHK_IMG " : "CHK_NOIMG ") + step.checkText + kImageTail);
  } else {
    AppendLine(text, (step.checkShown != 0 ? "CHK_WIND " : "CHK_NOWIND ") + step.checkText);
  }
}

// What is left of a block, taken line by line.
class LineTaker {
 public:
  explicit LineTaker(std::string_view block) : left_(block) {}
  // The text before the next line feed; empty, with nothing consumed, when no line
  // feed is left.
  std::string Take() {
    const std::size_t lf = sjis::FindChar(left_, '\n');
    if (lf == std::string_view::npos) return std::string();
    std::string line(left_.substr(0, lf));
    left_.remove_prefix(lf + 1);
    return line;
  }

 private:
  std::string_view left_;
};

// The bytes before the first space; empty when there is none.
std::string Word(const std::string& line) {
  const std::size_t space = sjis::FindChar(line, ' ');
  return space == std::string::npos ? std::string() : line.substr(0, space);
}

// The bytes after the first space; the whole line when there is none.
std::string Rest(const std::string& line) {
  const std::size_t space = sjis::FindChar(line, ' ');
  return space == std::string::npos ? line : line.substr(space + 1);
}

// The bytes before the first comma; empty when there is none.
std::string BeforeComma(const std::string& text) {
  const std::size_t comma = sjis::FindChar(text, ',');
  return comma == std::string::npos ? std::string() : text.substr(0, comma);
}

std::string TakeTraced(LineTaker& taker) {
  std::string line = taker.Take();
  trace::Printf("line :%s\n", line.c_str());
  return line;
}

void ReadEventLine(TestStep& step, const std::string& line) {
  const std::string word = Word(line);
  if (word == "MOVE") {
    step.eventKind = EventKind::Mouse;
    step.locationMode = LocationMode::Position;
    // A number that cannot be read (or does not fit) leaves its field, and those after
    // it, unchanged.
    sjis::ScanNumbers(line, "MOVE %d,%d", {&step.posX, &step.posY});
  } else if (word == "IMG_F") {
    step.eventKind = EventKind::Mouse;
    step.locationMode = LocationMode::ImageMatch;
    step.eventText = BeforeComma(Rest(line));
  } else if (word == "WIND") {
    step.eventKind = EventKind::Mouse;
    step.locationMode = LocationMode::TitleMatch;
    step.eventText = Rest(line);
  } else if (word == "STR") {
    step.eventKind = EventKind::KeyText;
    step.locationMode = LocationMode::Position;
    step.eventText = Rest(line);
  } else if (word == "OPE") {
    step.eventKind = EventKind::SpecialKey;
    const std::string rest = Rest(line);
    step.specialKey = 0;
    for (int i = 0; i < kSpecialKeyCount; ++i) {
      if (rest == SpecialKeyNames[static_cast<std::size_t>(i)]) {
        step.specialKey = i;
        break;
      }
    }
  }
}

void ReadFirstActionLine(TestStep& step, const std::string& line) {
  step.mouseAction = MouseAction::Move;
  trace::Printf("[%s] %s [%s]\n", line.c_str(), line == "CLK" ? "==" : "!=", "CLK");
  if (line == "CLK")
    step.mouseAction = MouseAction::Click;
  else if (line == "RCLICK")
    step.mouseAction = MouseAction::RightClick;
  else if (line == "DRAG")
    step.mouseAction = MouseAction::LeftPress;
  else if (line == "DROP")
    step.mouseAction = MouseAction::LeftRelease;
}

// Decides on its own, whatever the first action line held.
void ReadSecondActionLine(TestStep& step, const std::string& line) {
  if (line == "CLK")
    step.mouseAction = MouseAction::DoubleClick;
  else if (line == "RCLICK")
    step.mouseAction = MouseAction::RightDoubleClick;
}

void ReadWait(const std::string& line, std::int32_t& wait) { sjis::ScanNumbers(line, "WAIT %d", {&wait}); }

void ReadCheckLine(TestStep& step, const std::string& line) {
  const std::string word = Word(line);
  const std::string rest = Rest(line);
  if (word == "CHK_IMG" || word == "CHK_NOIMG") {
    step.checkKind = CheckKind::Image;
    step.checkShown = word == "CHK_IMG" ? 1 : 0;
    step.checkText = BeforeComma(rest);
  } else if (word == "CHK_WIND" || word == "CHK_NOWIND") {
    step.checkKind = CheckKind::Title;
    step.checkShown = word == "CHK_WIND" ? 1 : 0;
    step.checkText = rest;
  } else {
    step.checkKind = CheckKind::None;
    step.checkShown = 0;
    step.checkText = BeforeComma(rest);
  }
}

}  // namespace

int WriteStep(const TestStep& step, std::string& text) {
  WriteEventLines(step, text);
  AppendLine(text, Printed("WAIT %d", step.wait1));
  WriteCheckLine(step, text);
  AppendLine(text, Printed("WAIT %d", step.wait2));
  AppendLine(text, "; " + step.memo);
  trace::Write(text);
  return 1;
}

int ReadStep(TestStep& step, const std::string& block) {
  trace::Printf("string :\n[%s]\n", block.c_str());
  LineTaker taker(block);
  ReadEventLine(step, TakeTraced(taker));
  ReadFirstActionLine(step, TakeTraced(taker));
  ReadSecondActionLine(step, TakeTraced(taker));
  ReadWait(TakeTraced(taker), step.wait1);
  ReadCheckLine(step, TakeTraced(taker));
  ReadWait(TakeTraced(taker), step.wait2);
  const std::string line7 = taker.Take();
  step.memo = Rest(line7);
  return 1;
}

namespace {

// The file's lines, each keeping its line feed; the last one has none when the
// file does not end with one.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    const std::size_t length = lf == std::string_view::npos ? text.size() : lf + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

}  // namespace

bool SaveStepFile(const std::string& path, const StepList& steps, std::string* reason) {
  ReplacementFile file(path);
  const auto fail = [reason, &file]() {
    if (reason) *reason = file.Error();
    return false;
  };
  if (!file.Create()) return fail();
  int number = 0;
  for (const TestStep& step : steps) {
    trace::Printf("com[%d]:\n", number++);
    std::string block;
    WriteStep(step, block);
    if (!file.Write(block)) return fail();
  }
  if (!file.Commit()) return fail();
  return true;
}

bool LoadStepFile(const std::string& path, StepList& steps) {
  std::string text;
  if (!sjis::ReadTextFile(path, text)) return false;
  steps.Clear();
  const std::vector<std::string_view> lines = SplitLines(text);
  for (std::size_t first = 0; first + kLinesPerStep <= lines.size(); first += kLinesPerStep) {
    std::string block;
    for (std::size_t i = first; i < first + kLinesPerStep; ++i) block.append(lines[i]);
    TestStep step;
    ReadStep(step, block);
    steps.Append(step);
  }
  return true;
}

}  // namespace plotwick
