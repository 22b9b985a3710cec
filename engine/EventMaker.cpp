#include "engine/EventMaker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

#include "desktop/ImageMatcher.h"
#include "sjis/Cp932Literals.h"
#include "sjis/Numbers.h"
#include "sjis/Sjis.h"
#include "sjis/TextFile.h"
#include "sjis/Trace.h"
#include "sjis/Utf8.h"

using desktop::Desktop;

// What sets a command apart from the others that share its procedure.
enum CommandFlag : unsigned {
  kClick = 1u << 0,     // clicks where it moved to
  kMustFind = 1u << 1,  // a search that finds nothing fails the line
  kCheck = 1u << 2,     // only checks what is on the screen; moves nothing
  kAbsent = 1u << 3,    // with kCheck: succeeds when nothing is found
  kKeyDown = 1u << 4,   // presses the named key
  kKeyUp = 1u << 5,     // releases the named key
};

struct CEvent_Maker::Command {
  const char* keyword;
  Procedure procedure;
  unsigned flags;
};

// Every command of the script language: a line runs the row whose keyword equals its
// first word. A new command is one row here and, when no procedure fits, one function.
struct CommandTable {
  using M = CEvent_Maker;
  static constexpr M::Command kRows[] = {
      {"IMG_CLK_F", &M::CmdImage, kClick | kMustFind},
      {"IMG_CLK", &M::CmdImage, kClick},
      {"IMG_F", &M::CmdImage, kMustFind},
      {"IMG", &M::CmdImage, 0},
      {"WIND_CLK", &M::CmdWindow, kClick},
      {"WIND", &M::CmdWindow, 0},
      {"MOV", &M::CmdMove, 0},
      {"CLK", &M::CmdClk, 0},
      {"STR", &M::CmdStr, 0},
      {"TXT", &M::CmdTxt, 0},
      {"OPE_ON", &M::CmdOpe, kKeyDown},
      {"OPE_OFF", &M::CmdOpe, kKeyUp},
      {"OPE", &M::CmdOpe, kKeyDown | kKeyUp},
      {"WAIT", &M::CmdWait, 0},
      {"DRAG", &M::CmdDrag, 0},
      {"DROP", &M::CmdDrop, 0},
      {"RCLICK", &M::CmdRclick, 0},
      {"CHK_IMG", &M::CmdImage, kCheck},
      {"CHK_NOIMG", &M::CmdImage, kCheck | kAbsent},
      {"CHK_WIND", &M::CmdWindow, kCheck},
      {"CHK_NOWIND", &M::CmdWindow, kCheck | kAbsent},
      {";", &M::CmdComment, 0},
      {"MOVE", &M::CmdMove, 0},  // what the editor writes for a fixed position
  };
};

namespace {

// Key names of OPE, OPE_ON and OPE_OFF in the order they are looked for: the first
// name found anywhere in the argument wins.
struct KeyName {
  const char* name;
  std::uint8_t code;
};
constexpr KeyName kKeyNames[] = {
    {"UP", desktop::VK_UP},      {"DOWN", desktop::VK_DOWN},        {"RIGHT", desktop::VK_RIGHT},
    {"LEFT", desktop::VK_LEFT},  {"BS", desktop::VK_BACK},          {"RET", desktop::VK_RETURN},
    {"WIN", desktop::VK_LWIN},   {"CTRL", desktop::VK_CONTROL},     {"ALT", desktop::VK_MENU},
    {"DEL", desktop::VK_DELETE}, {"PRT_SCR", desktop::VK_SNAPSHOT}, {"ESC", desktop::VK_ESCAPE},
};

// The characters of CP932 text as Unicode code points, control characters left out (a
// line read from a file with CR LF ends in a CR). False when a byte is no CP932
// character: a lead byte without its trail byte, or a code that has no character.
bool CodePoints(std::string_view text, std::u32string& out) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = sjis::CharLength(text, pos);
    const std::string_view one = text.substr(pos, length);
    pos += length;
    const unsigned char first = static_cast<unsigned char>(one[0]);
    if (first < 0x20 || first == 0x7F) continue;
    // A single byte above ASCII is a half-width katakana or nothing: the unused bytes
    // (0x80, 0xA0, 0xFD to 0xFF) are no characters, though Windows converts 0x80 to the
    // control character U+0080.
    if (length == 1 && first >= 0x80 && (first < 0xA1 || first > 0xDF)) return false;
    // The converter writes "?" for what it cannot convert; a "?" written is kept.
    const std::string utf8 = sjis::ToUtf8(one);
    if (utf8 == "?" && one != "?") return false;
    const sjis::Utf8Char c = sjis::DecodeUtf8(utf8);
    if (c.length == 0 || c.length != utf8.size()) return false;
    out += c.codePoint;
  }
  return true;
}

}  // namespace

CEvent_Maker::CEvent_Maker(Desktop& desktop, desktop::ImageMatcher* matcher) : desktop_(desktop), matcher_(matcher) {}

CEvent_Maker::~CEvent_Maker() = default;

bool CEvent_Maker::LoadScript(const char* fileName) {
  std::string text;
  // The name is the file system's, opened as given; only regular files are read.
  if (!sjis::ReadTextFile(fileName, text)) return false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // One read: at most 1023 bytes, ending after a line feed.
    std::size_t end = pos;
    while (end < text.size() && end - pos < kMaxLineBytes) {
      if (text[end++] == '\n') break;
    }
    const std::string_view piece(text.data() + pos, end - pos);
    pos = end;
    std::string_view line = piece.substr(0, std::min(piece.find('\0'), piece.size()));
    line = line.substr(0, std::min(line.find('\n'), line.size()));
    if (line.empty()) continue;
    trace::Printf("COM: [%.*s]\n", static_cast<int>(line.size()), line.data());
    try {
      m_commands.emplace_back(line);
    } catch (const std::bad_alloc&) {
      trace::Printf("error: %.*s\n", static_cast<int>(piece.size()), piece.data());
      return false;
    } catch (const std::length_error&) {
      trace::Printf("error: %.*s\n", static_cast<int>(piece.size()), piece.data());
      return false;
    }
  }
  for (const std::string& line : m_commands) trace::Printf("COMLIST: [%s]\n", line.c_str());
  return true;
}

int CEvent_Maker::RunScript() {
  for (const std::string& line : m_commands) {
    // The key is asked first: that request is also how a lost display shows itself.
    const bool stopKey = desktop_.IsKeyDown(desktop::VK_RCONTROL);
    if (Aborted()) return -1;
    if (stopKey) return 1;
    trace::Printf("COMLIST: [%s]\n", line.c_str());
    const int result = ExecuteLine(line);
    // A line cut short (a wait ended early, a search on a lost display) does not count.
    if (Aborted()) return -1;
    if (result < 0) return result;
  }
  return 0;
}

bool CEvent_Maker::Aborted() {
  const int reason = desktop_.AbortReason();
  if (reason == desktop::kNotAborted) return false;
  char text[64];
  if (reason == desktop::kDisplayLost)
    std::snprintf(text, sizeof text, "Lost the connection to the display");
  else
    std::snprintf(text, sizeof text, "Stopped by signal %d", reason);
  m_errorText = text;
  trace::Printf("error: %s\n", text);
  return true;
}

int CEvent_Maker::ExecuteLine(const std::string& line) {
  const std::size_t space = line.find(' ');
  const std::string word = line.substr(0, space);
  const std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
  for (const Command& command : CommandTable::kRows) {
    if (word == command.keyword) return (this->*command.procedure)(command, line, argument);
  }
  return -1;
}

// ---------------------------------------------------------------- direct commands

int CEvent_Maker::CmdMove(const Command& command, const std::string& line, const std::string& argument) {
  // The keyword, one space, then the numbers: "MOV 100 ,200" stops at the space.
  const std::string format = std::string(command.keyword) + " %d,%d";
  // A number that does not fit is an argument error, never another number.
  std::int32_t x = 0;
  std::int32_t y = 0;
  if (sjis::ScanNumbers(line, format, {&x, &y}) < 2) {
    m_errorText = "STRING's ARG ERROR : " + line;
    return -1;
  }
  m_runLog += "(" + argument + ") へ移動\n";
  MouseInput(EVENT_MOVE, x, y);
  return 0;
}

int CEvent_Maker::CmdClk(const Command&, const std::string&, const std::string&) {
  m_runLog += "クリック\n";
  MouseInput(EVENT_CLICK);
  return 0;
}

int CEvent_Maker::CmdStr(const Command&, const std::string& line, const std::string&) {
  const std::string text = line.size() > 4 ? line.substr(4) : std::string();
  m_runLog += "文字列入力:" + text + "\n";
  KeyInput(EVENT_STRING, text.c_str());
  return 0;
}

int CEvent_Maker::CmdTxt(const Command&, const std::string& line, const std::string&) {
  const std::string text = line.size() > 4 ? line.substr(4) : std::string();
  // Checked whole before anything is typed: text that cannot be typed as written is
  // not typed in part.
  std::u32string chars;
  if (!CodePoints(text, chars)) {
    m_errorText = "STRING's ARG ERROR : " + line;
    return -1;
  }
  m_runLog += "文字列入力(そのまま):" + text + "\n";
  desktop_.TypeText(chars);
  return 0;
}

int CEvent_Maker::CmdOpe(const Command& command, const std::string&, const std::string& argument) {
  const bool down = command.flags & kKeyDown;
  const bool up = command.flags & kKeyUp;
  m_runLog += std::string("コマンド") + (down && up ? "" : down ? "ON" : "OFF") + ": " + argument + "\n";
  const int kind = down && up ? EVENT_KEY : down ? EVENT_KEY_DOWN : EVENT_KEY_UP;
  return KeyInput(kind, argument.c_str()) == 1 ? 0 : -1;
}

int CEvent_Maker::CmdWait(const Command&, const std::string& line, const std::string& argument) {
  std::int32_t milliseconds = 0;
  if (sjis::ScanNumbers(line, "WAIT %d", {&milliseconds}) < 1) {
    trace::Write("Wait 秒数取得　失敗");
    m_errorText = "STRING's ARG ERROR : " + line;
    return -1;
  }
  if (milliseconds > 0) m_runLog += argument + "ms待つ\n";
  Wait(milliseconds);
  return 0;
}

int CEvent_Maker::CmdDrag(const Command&, const std::string&, const std::string&) {
  m_runLog += "左ボタン押す\n";
  MouseInput(EVENT_LEFT_DOWN);
  return 0;
}

int CEvent_Maker::CmdDrop(const Command&, const std::string&, const std::string&) {
  m_runLog += "左ボタン離す\n";
  MouseInput(EVENT_LEFT_UP);
  return 0;
}

int CEvent_Maker::CmdRclick(const Command&, const std::string&, const std::string&) {
  m_runLog += "右クリック\n";
  MouseInput(EVENT_RIGHT_CLICK);
  return 0;
}

int CEvent_Maker::CmdComment(const Command&, const std::string&, const std::string&) { return 0; }

// ---------------------------------------------------------------- search commands

int CEvent_Maker::CmdImage(const Command& command, const std::string& line, const std::string& argument) {
  const bool click = command.flags & kClick;
  const bool mustFind = command.flags & kMustFind;
  const bool check = command.flags & kCheck;
  const bool absent = command.flags & kAbsent;
  // Only the plain IMG traces its search; only IMG and IMG_F report a bad argument.
  const bool plain = !click && !mustFind && !check;
  if (plain) trace::Printf("画像に移動\n");
  std::int32_t n = 0;
  SearchRect rect;
  double threshold = 0.0;
  // A number that does not fit, and a threshold that is not a finite number (nan, inf),
  // are argument errors: a NaN threshold would make every search a miss.
  if (sjis::ScanNumbers(argument, "%d,%d,%d,%d,%d,%lf",
                        {&n, &rect.left, &rect.top, &rect.right, &rect.bottom, &threshold}) < 6) {
    if (!click && !check) m_errorText = "STRING's ARG ERROR : " + line;
    return -1;
  }
  char path[260];
  std::snprintf(path, sizeof path, "Images\\%d.bmp", n);
  if (plain) trace::Printf("%sのマッチングを開始\n", path);

  int x = 0;
  int y = 0;
  double score = 0.0;
  const bool found = FindImageOnScreen(&x, &y, &score, &rect, path);
  const char* logText = check ? (absent ? "が無いことを検索\n" : "を検索\n")
                        : click ? (mustFind ? "を検索し、クリック\n" : "を検索し、クリック(マッチしない場合は無視)\n")
                                : (mustFind ? "を検索し、移動\n" : "を検索し、移動(マッチしない場合は無視)\n");
  m_runLog += std::string(path) + logText;
  // The search asked nothing of the desktop for a while: whether it is still there is
  // asked now. A run that must end acts on nothing it found.
  desktop_.CheckConnection();
  if (desktop_.AbortReason() != desktop::kNotAborted) return -1;

  // Decided on the search's integers: score x 100 strictly above the threshold; a NaN
  // threshold is no hit.
  const bool hit = found && lastScore_.TimesHundredAbove(threshold);
  // IMG and IMG_CLK go on when nothing is found; the others end the script on a miss,
  // CHK_NOIMG on a hit.
  if (observer_) ReportImageSearch(path, rect, threshold, hit, (check || mustFind) && hit == absent);
  if (check) {
    if (hit != absent) return 0;
    char text[300];
    std::snprintf(text, sizeof text, absent ? "Find like Images\\%d.bmp " : "Can't find like Images\\%d.bmp ", n);
    m_errorText = text;
    return -1;
  }
  if (!hit) {
    if (!mustFind) return 0;
    // IMG_CLK_F fails without an error text.
    if (!click) m_errorText = std::string("Can't find Image ") + path;
    return -1;
  }
  MouseInput(EVENT_MOVE, x, y);
  if (click) MouseInput(EVENT_CLICK);
  return 0;
}

int CEvent_Maker::CmdWindow(const Command& command, const std::string& line, const std::string&) {
  const bool click = command.flags & kClick;
  const bool check = command.flags & kCheck;
  const bool absent = command.flags & kAbsent;
  const std::size_t cut = std::strlen(command.keyword) + 1;
  const std::string title = line.size() > cut ? line.substr(cut) : std::string();
  // Stays 0 when the window's rectangle cannot be read after it was found.
  int topLeft[2] = {0, 0};
  int bottomRight[2] = {0, 0};
  const bool found = FindWindowByTitle(desktop_, title.c_str(), topLeft, bottomRight) == 1;
  const std::string logLine = "ウィンドウ[" + title + "]";
  if (check) {
    m_runLog += logLine + (absent ? "が無いことを検索\n" : "を検索\n");
    if (found != absent) return 0;
    m_errorText = (absent ? "Find Window " : "Can't find Window ") + title;
    return -1;
  }
  if (!found) {
    m_errorText = "Can't find Window " + title;
    return -1;
  }
  const int x = (topLeft[0] + bottomRight[0]) / 2;
  const int y = topLeft[1] + 2;
  m_runLog += logLine + (click ? "を検索し、クリック\n" : "を検索し、移動\n");
  trace::Printf(click ? "%d, %dをクリックします\n" : "%d, %dに移動します\n", x, y);
  MouseInput(EVENT_MOVE, x, y);
  if (click) MouseInput(EVENT_CLICK);
  return 0;
}

// ---------------------------------------------------------------- input

int CEvent_Maker::MouseInput(int kind, int x, int y) {
  using namespace desktop;
  switch (kind) {
    case EVENT_MOVE: {
      const int width = desktop_.GetSystemMetrics(SM_CXSCREEN);
      const int height = desktop_.GetSystemMetrics(SM_CYSCREEN);
      desktop_.MouseEvent(MOUSE_MOVE | MOUSE_ABSOLUTE, NormalisedFromPixel(x, width), NormalisedFromPixel(y, height));
      return 0;
    }
    case EVENT_CLICK:
      desktop_.MouseEvent(MOUSE_LEFTDOWN, 0, 0);
      desktop_.MouseEvent(MOUSE_LEFTUP, 0, 0);
      return 0;
    case EVENT_LEFT_DOWN:
      desktop_.MouseEvent(MOUSE_LEFTDOWN, 0, 0);
      return 0;
    case EVENT_LEFT_UP:
      desktop_.MouseEvent(MOUSE_LEFTUP, 0, 0);
      return 0;
    case EVENT_RIGHT_CLICK:
      desktop_.MouseEvent(MOUSE_RIGHTDOWN, 0, 0);
      desktop_.MouseEvent(MOUSE_RIGHTUP, 0, 0);
      return 0;
    default:
      return -1;
  }
}

int CEvent_Maker::KeyInput(int kind, const char* text) {
  using namespace desktop;
  if (kind == EVENT_STRING) {
    const auto press = [this](std::uint8_t vk) {
      desktop_.KeyEvent(vk, false);
      desktop_.KeyEvent(vk, true);
    };
    int count = 0;
    for (const char* p = text; *p; ++p, ++count) {
      const char c = *p;
      // Both bytes of a double-byte character are skipped: a trail byte can have the
      // value of a letter (ス is 0x83 0x58, "X") and must not type it.
      if (sjis::IsLeadByte(static_cast<unsigned char>(c)) && sjis::IsTrailByte(static_cast<unsigned char>(p[1]))) {
        ++p;
        ++count;
        continue;
      }
      if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        press(static_cast<std::uint8_t>(c));
      } else if (c == ' ') {
        if (m_typeSpaces) press(VK_SPACE);
      } else if (c == '-') {
        press(VK_SUBTRACT);
      } else if (c == '?' || c == '!') {
        desktop_.KeyEvent(VK_SHIFT, false);
        press(c == '?' ? std::uint8_t{VK_DIVIDE} : std::uint8_t{'1'});
        desktop_.KeyEvent(VK_SHIFT, true);
      } else if (c == ',') {
        press(VK_SEPARATOR);
      } else if (c == '.') {
        press(VK_DECIMAL);
      } else if (c == '/') {
        press(VK_DIVIDE);
      }
    }
    return count;
  }
  if (kind < EVENT_KEY || kind > EVENT_KEY_UP) return 0;
  for (const KeyName& key : kKeyNames) {
    if (!std::strstr(text, key.name)) continue;
    if (kind != EVENT_KEY_UP) desktop_.KeyEvent(key.code, false);
    if (kind != EVENT_KEY_DOWN) desktop_.KeyEvent(key.code, true);
    return 1;
  }
  return -1;
}

int CEvent_Maker::Wait(int milliseconds) {
  // A negative count waits no time: the count must never become an endless wait.
  if (milliseconds > 0) desktop_.Sleep(static_cast<std::uint32_t>(milliseconds));
  return 0;
}

// ---------------------------------------------------------------- screen

bool CEvent_Maker::CaptureScreenRect(desktop::Image& out, const SearchRect& rect) {
  const int screenWidth = desktop_.GetSystemMetrics(desktop::SM_CXSCREEN);
  const int screenHeight = desktop_.GetSystemMetrics(desktop::SM_CYSCREEN);
  // Only the size is limited; the origin stays where the script put it. Computed in
  // 64 bits, so that extreme coordinates never wrap into a huge size; the trace shows
  // the size as computed (an empty or inverted rectangle's is 0 or less, which
  // captures nothing).
  const auto size = [](int from, int to, int screen) {
    const long long n = std::min<long long>(screen, static_cast<long long>(to) - from);
    return static_cast<int>(std::max<long long>(n, std::numeric_limits<int>::min()));
  };
  const int w = size(rect.left, rect.right, screenWidth);
  const int h = size(rect.top, rect.bottom, screenHeight);
  trace::Printf("画像サイズ: %d, %d\n", w, h);
  return desktop_.CaptureScreen(rect.left, rect.top, w, h, out);
}

bool CEvent_Maker::FindImageOnScreen(int* x, int* y, double* score, const SearchRect* rect, const char* file) {
  thread_local desktop::Image screen;  // kept between searches: its memory stays warm
  lastCapture_ = nullptr;
  lastScored_ = false;
  if (!CaptureScreenRect(screen, *rect)) {
    trace::Printf("失敗(%sが読み込めません)\n", "デスクトップイメージ");
    return false;
  }
  // A run that must end searches nothing more.
  if (desktop_.AbortReason() != desktop::kNotAborted) return false;
  // Script texts name the template with a backslash; the file system wants "/".
  std::string path(file);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (!matcher_ || !matcher_->LoadTemplate(path) || matcher_->TemplateWidth() > screen.width ||
      matcher_->TemplateHeight() > screen.height) {
    trace::Printf("失敗(%sが読み込めません)\n", file);
    return false;
  }
  trace::Write("matching..");
  desktop::MatchResult best;
  if (!matcher_->Match(screen, best)) {
    trace::Printf("失敗(%sが読み込めません)\n", file);
    return false;
  }
  trace::Printf("end\n");
  lastCapture_ = &screen;
  lastScored_ = true;
  lastX_ = best.x;
  lastY_ = best.y;
  lastScoreValue_ = best.score;
  trace::Printf("template pos is (%d, %d)\n", best.x, best.y);
  *x = matcher_->TemplateWidth() / 2 + best.x + rect->left;
  *y = matcher_->TemplateHeight() / 2 + best.y + rect->top;
  trace::Printf("center   pos is (%d, %d)\n", *x, *y);
  trace::Printf("val is %lf\n", best.score);
  *score = best.score;
  lastScore_ = best.exact;
  return true;
}

void CEvent_Maker::ReportImageSearch(const char* path, const SearchRect& area, double threshold, bool hit,
                                     bool failsLine) {
  ImageSearchView view;
  view.templatePath = path;
  view.area = area;
  view.threshold = threshold;
  view.hit = hit;
  view.failsLine = failsLine;
  desktop::Image templ;
  if (lastScored_ && lastCapture_ && matcher_ && matcher_->CopyTemplate(templ)) {
    view.scored = true;
    view.left = area.left + lastX_;
    view.top = area.top + lastY_;
    view.score = lastScoreValue_;
    view.captured = lastCapture_;
    view.templ = &templ;
  }
  observer_->OnImageSearch(view);
}

// ---------------------------------------------------------------- window finder

bool EnumWindowsByTitleProc(const desktop::TopLevelWindow& window, WindowSearch* search) {
  if (sjis::Find(sjis::Truncate(window.title, 99), search->title) != std::string_view::npos) search->found = window.id;
  return true;
}

int FindWindowByTitle(Desktop& desktop, const char* title, int top_left[2], int bottom_right[2]) {
  WindowSearch search;
  search.title = title;
  for (const desktop::TopLevelWindow& window : desktop.EnumTopLevelWindows())
    if (!EnumWindowsByTitleProc(window, &search)) break;
  if (!search.found) return 0;
  trace::Write(desktop.IsIconic(search.found) ? "最小化中です" : "普通です");
  desktop::Rect rect;
  if (!desktop.GetWindowRect(search.found, rect)) {
    trace::Write("WINDOW位置の取得に失敗");
    return 1;
  }
  top_left[0] = rect.left;
  top_left[1] = rect.top;
  bottom_right[0] = rect.right;
  bottom_right[1] = rect.bottom;
  return 1;
}
