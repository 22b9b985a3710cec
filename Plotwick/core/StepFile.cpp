#include "plotwick/StepFile.h"

#include <langinfo.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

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

// The system's text for an error, which comes in the locale's encoding.
std::string ErrorText(int error) { return sjis::FromEncoding(std::strerror(error), ::nl_langinfo(CODESET)); }

// Saving replaces the file a symbolic link points to, not the link.
std::filesystem::path SaveTarget(const std::string& path) {
  std::error_code error;
  const std::filesystem::path given(path);
  if (std::filesystem::is_symlink(given, error)) {
    const std::filesystem::path target = std::filesystem::canonical(given, error);
    if (!error) return target;
  }
  return given;
}

// While alive, a write beyond the file-size limit fails with EFBIG instead of raising
// SIGXFSZ, whose default action would end the editor with the steps unsaved and the
// new file left behind.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    restore_ = ::sigaction(SIGXFSZ, &ignore, &old_) == 0;
  }
  ~FileSizeSignalIgnored() {
    if (restore_) ::sigaction(SIGXFSZ, &old_, nullptr);
  }
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

 private:
  struct sigaction old_ {};
  bool restore_ = false;
};

// A new file beside the target that becomes the target once it is complete.
class ReplacementFile {
 public:
  explicit ReplacementFile(const std::filesystem::path& target) : target_(target) {}
  ~ReplacementFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  bool Create() {
    const std::filesystem::path folder = target_.parent_path();
    std::string pattern =
        (folder.empty() ? std::string() : folder.string() + "/") + "." + target_.filename().string() + ".XXXXXX";
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) return false;
    tempPath_ = pattern;
    // The replacement keeps the old file's permissions, or gets a new file's.
    struct stat old {};
    mode_t mode;
    if (::stat(target_.c_str(), &old) == 0) {
      mode = old.st_mode & 07777;
    } else {
      mode = ::umask(0);
      ::umask(mode);
      mode = 0666 & ~mode;
    }
    return ::fchmod(fd_, mode) == 0;
  }

  bool Write(std::string_view data) {
    while (!data.empty()) {
      const ssize_t written = ::write(fd_, data.data(), data.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  }

  // Makes the new file the target; until then the old file is untouched.
  bool Commit() {
    if (::fsync(fd_) != 0) return false;
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return false;
    if (::rename(tempPath_.c_str(), target_.c_str()) != 0) return false;
    tempPath_.clear();
    return true;
  }

 private:
  std::filesystem::path target_;
  std::string tempPath_;
  int fd_ = -1;
};

}  // namespace

bool SaveStepFile(const std::string& path, const StepList& steps, std::string* reason) {
  const FileSizeSignalIgnored keepRunning;
  ReplacementFile file(SaveTarget(path));
  const auto fail = [reason]() {
    if (reason) *reason = ErrorText(errno);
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
