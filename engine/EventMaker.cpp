#include "engine/EventMaker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "desktop/TemplateMatcher.h"
#include "sjis/Sjis.h"
#include "sjis/Trace.h"

using desktop::Desktop;

// One table from keyword to procedure; its order is the comparison order.
struct CommandTable {
  static constexpr CEvent_Maker::Command kCommands[] = {
      {"IMG_CLK_F", &CEvent_Maker::CmdImgClkF},   {"IMG_CLK", &CEvent_Maker::CmdImgClk},
      {"IMG_F", &CEvent_Maker::CmdImgF},          {"IMG", &CEvent_Maker::CmdImg},
      {"WIND_CLK", &CEvent_Maker::CmdWindClk},    {"WIND", &CEvent_Maker::CmdWind},
      {"MOV", &CEvent_Maker::CmdMov},             {"CLK", &CEvent_Maker::CmdClk},
      {"STR", &CEvent_Maker::CmdStr},             {"OPE_ON", &CEvent_Maker::CmdOpeOn},
      {"OPE_OFF", &CEvent_Maker::CmdOpeOff},      {"OPE", &CEvent_Maker::CmdOpe},
      {"WAIT", &CEvent_Maker::CmdWait},           {"DRAG", &CEvent_Maker::CmdDrag},
      {"DROP", &CEvent_Maker::CmdDrop},           {"RCLICK", &CEvent_Maker::CmdRclick},
      {"CHK_IMG", &CEvent_Maker::CmdChkImg},      {"CHK_NOIMG", &CEvent_Maker::CmdChkNoImg},
      {"CHK_WIND", &CEvent_Maker::CmdChkWind},    {"CHK_NOWIND", &CEvent_Maker::CmdChkNoWind},
      {";", &CEvent_Maker::CmdComment},
  };
  // The editor writes MOVE for a fixed position; it runs as MOV does. Looked up only
  // after the keywords above, so it never shadows one of them.
  static constexpr CEvent_Maker::Command kEditorMove = {"MOVE", &CEvent_Maker::CmdMove};

  static constexpr std::array<const char*, 21> Keywords() {
    std::array<const char*, 21> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = kCommands[i].keyword;
    return out;
  }
};
static_assert(std::size(CommandTable::kCommands) == 21);

const std::array<const char*, 21> COMMAND_KEYWORDS = CommandTable::Keywords();
const std::array<const char*, 12> KEY_NAMES = {"UP",  "DOWN", "RIGHT", "LEFT", "BS",      "RET",
                                               "WIN", "CTRL", "ALT",   "DEL",  "PRT_SCR", "ESC"};
const std::array<std::uint8_t, 12> KEY_CODES = {0x26, 0x28, 0x27, 0x25, 0x08, 0x0D,
                                                0x5B, 0x11, 0x12, 0x2E, 0x2C, 0x1B};

namespace {

// Keyword indices, in COMMAND_KEYWORDS order.
enum : int { kImgClkF, kImgClk, kImgF, kImg, kWindClk, kWind, kChkImg = 16, kChkNoImg, kChkWind, kChkNoWind };

desktop::TemplateMatcher& SharedMatcher() {
  // Kept for the whole process so that its work memory stays warm between searches.
  static desktop::TemplateMatcher matcher;
  return matcher;
}

// Reads a whole file and turns CR LF pairs into LF, as text mode does.
bool ReadTextFile(const char* fileName, std::string& out) {
  // Names inside the system are CP932; the file system's are UTF-8.
  std::FILE* f = std::fopen(sjis::ToUtf8(fileName).c_str(), "rb");
  if (!f) return false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(f, &std::fclose);
  std::string raw;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) raw.append(buffer, n);
  out.clear();
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    out.push_back(raw[i]);
  }
  return true;
}

}  // namespace

desktop::Desktop* ProcessDesktop(std::string* error) {
  static std::string openError;
  static std::unique_ptr<Desktop> desktop = desktop::OpenX11Desktop(openError);
  if (!desktop && error) *error = openError;
  return desktop.get();
}

CEvent_Maker::CEvent_Maker() : desktop_(ProcessDesktop()), matcher_(&SharedMatcher()) {}

CEvent_Maker::CEvent_Maker(Desktop& desktop, desktop::TemplateMatcher* matcher)
    : desktop_(&desktop), matcher_(matcher ? matcher : &SharedMatcher()) {}

CEvent_Maker::~CEvent_Maker() = default;

bool CEvent_Maker::LoadScript(const char* fileName) {
  std::string text;
  if (!ReadTextFile(fileName, text)) return false;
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
  if (!desktop_) {
    std::string error;
    ProcessDesktop(&error);
    m_errorText = error;
    return -1;
  }
  for (const std::string& line : m_commands) {
    if (desktop_->IsKeyDown(desktop::VK_RCONTROL)) return 1;
    trace::Printf("COMLIST: [%s]\n", line.c_str());
    const int result = ExecuteLine(line);
    if (result < 0) return result;
  }
  return 0;
}

int CEvent_Maker::ExecuteLine(const std::string& line) {
  const std::size_t space = line.find(' ');
  const std::string word = line.substr(0, space);
  const std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
  for (const Command& command : CommandTable::kCommands) {
    if (word == command.keyword) return command.procedure ? (this->*command.procedure)(line, argument) : -1;
  }
  if (word == CommandTable::kEditorMove.keyword) return (this->*CommandTable::kEditorMove.procedure)(line, argument);
  return -1;
}

// ---------------------------------------------------------------- direct commands

int CEvent_Maker::MoveTo(const char* format, const std::string& line, const std::string& argument) {
  int x = 0;
  int y = 0;
  if (std::sscanf(line.c_str(), format, &x, &y) < 2) {
    m_errorText = "STRING's ARG ERROR : " + line;
    return -1;
  }
  m_runLog += "(" + argument + ") へ移動\n";
  MouseInput(EVENT_MOVE, x, y);
  return 0;
}

int CEvent_Maker::CmdMov(const std::string& line, const std::string& argument) {
  return MoveTo("MOV %d,%d", line, argument);
}

int CEvent_Maker::CmdMove(const std::string& line, const std::string& argument) {
  return MoveTo("MOVE %d,%d", line, argument);
}

int CEvent_Maker::CmdClk(const std::string&, const std::string&) {
  m_runLog += "クリック\n";
  MouseInput(EVENT_CLICK);
  return 0;
}

int CEvent_Maker::CmdStr(const std::string& line, const std::string&) {
  const std::string text = line.size() > 4 ? line.substr(4) : std::string();
  m_runLog += "文字列入力:" + text + "\n";
  KeyInput(EVENT_STRING, text.c_str());
  return 0;
}

int CEvent_Maker::CmdOpe(const std::string&, const std::string& argument) {
  m_runLog += "コマンド: " + argument + "\n";
  return KeyInput(EVENT_KEY, argument.c_str()) == 1 ? 0 : -1;
}

int CEvent_Maker::CmdOpeOn(const std::string&, const std::string& argument) {
  m_runLog += "コマンドON: " + argument + "\n";
  return KeyInput(EVENT_KEY_DOWN, argument.c_str()) == 1 ? 0 : -1;
}

int CEvent_Maker::CmdOpeOff(const std::string&, const std::string& argument) {
  m_runLog += "コマンドOFF: " + argument + "\n";
  return KeyInput(EVENT_KEY_UP, argument.c_str()) == 1 ? 0 : -1;
}

int CEvent_Maker::CmdWait(const std::string& line, const std::string& argument) {
  int milliseconds = 0;
  if (std::sscanf(line.c_str(), "WAIT %d", &milliseconds) < 1) {
    trace::Write("Wait 秒数取得　失敗");
    m_errorText = "STRING's ARG ERROR : " + line;
    return -1;
  }
  if (milliseconds > 0) m_runLog += argument + "ms待つ\n";
  Wait(milliseconds);
  return 0;
}

int CEvent_Maker::CmdDrag(const std::string&, const std::string&) {
  m_runLog += "左ボタン押す\n";
  MouseInput(EVENT_LEFT_DOWN);
  return 0;
}

int CEvent_Maker::CmdDrop(const std::string&, const std::string&) {
  m_runLog += "左ボタン離す\n";
  MouseInput(EVENT_LEFT_UP);
  return 0;
}

int CEvent_Maker::CmdRclick(const std::string&, const std::string&) {
  m_runLog += "右クリック\n";
  MouseInput(EVENT_RIGHT_CLICK);
  return 0;
}

int CEvent_Maker::CmdComment(const std::string&, const std::string&) { return 0; }

// ---------------------------------------------------------------- search commands

int CEvent_Maker::CmdImage(int index, const std::string& line, const std::string& argument) {
  if (index == kImg) trace::Printf("画像に移動\n");
  int n = 0;
  SearchRect rect;
  double threshold = 0.0;
  if (std::sscanf(argument.c_str(), "%d,%d,%d,%d,%d,%lf", &n, &rect.left, &rect.top, &rect.right, &rect.bottom,
                  &threshold) < 6) {
    if (index == kImg || index == kImgF) m_errorText = "STRING's ARG ERROR : " + line;
    return -1;
  }
  char path[260];
  std::snprintf(path, sizeof path, "Images\\%d.bmp", n);
  if (index == kImg) trace::Printf("%sのマッチングを開始\n", path);

  int x = 0;
  int y = 0;
  double score = 0.0;
  const bool found = FindImageOnScreen(&x, &y, &score, &rect, path);
  static constexpr const char* kLogText[] = {
      "を検索し、クリック\n",
      "を検索し、クリック(マッチしない場合は無視)\n",
      "を検索し、移動\n",
      "を検索し、移動(マッチしない場合は無視)\n",
  };
  if (index == kChkImg) m_runLog += std::string(path) + "を検索\n";
  else if (index == kChkNoImg) m_runLog += std::string(path) + "が無いことを検索\n";
  else m_runLog += std::string(path) + kLogText[index];

  // NaN in either value compares false, so it is no hit.
  const bool hit = found && score * 100.0 > threshold;
  char text[300];
  switch (index) {
    case kImgClkF:
    case kImgClk:
      if (!hit) return index == kImgClk ? 0 : -1;
      MouseInput(EVENT_MOVE, x, y);
      MouseInput(EVENT_CLICK);
      return 0;
    case kImgF:
    case kImg:
      if (!hit) {
        if (index == kImg) return 0;
        m_errorText = std::string("Can't find Image ") + path;
        return -1;
      }
      MouseInput(EVENT_MOVE, x, y);
      return 0;
    case kChkImg:
      if (hit) return 0;
      std::snprintf(text, sizeof text, "Can't find like Images\\%d.bmp ", n);
      m_errorText = text;
      return -1;
    default:  // kChkNoImg
      if (!hit) return 0;
      std::snprintf(text, sizeof text, "Find like Images\\%d.bmp ", n);
      m_errorText = text;
      return -1;
  }
}

int CEvent_Maker::CmdImgClkF(const std::string& l, const std::string& a) { return CmdImage(kImgClkF, l, a); }
int CEvent_Maker::CmdImgClk(const std::string& l, const std::string& a) { return CmdImage(kImgClk, l, a); }
int CEvent_Maker::CmdImgF(const std::string& l, const std::string& a) { return CmdImage(kImgF, l, a); }
int CEvent_Maker::CmdImg(const std::string& l, const std::string& a) { return CmdImage(kImg, l, a); }
int CEvent_Maker::CmdChkImg(const std::string& l, const std::string& a) { return CmdImage(kChkImg, l, a); }
int CEvent_Maker::CmdChkNoImg(const std::string& l, const std::string& a) { return CmdImage(kChkNoImg, l, a); }

int CEvent_Maker::CmdWindow(int index, const std::string& line) {
  const std::size_t cut = std::strlen(COMMAND_KEYWORDS[static_cast<std::size_t>(index)]) + 1;
  const std::string title = line.size() > cut ? line.substr(cut) : std::string();
  // Stays 0 when the window's rectangle cannot be read after it was found.
  int topLeft[2] = {0, 0};
  int bottomRight[2] = {0, 0};
  const bool found = desktop_ && FindWindowByTitle(*desktop_, title.c_str(), topLeft, bottomRight) == 1;
  const int x = (topLeft[0] + bottomRight[0]) / 2;
  const int y = topLeft[1] + 2;
  const std::string logLine = "ウィンドウ[" + title + "]";
  switch (index) {
    case kWind:
    case kWindClk:
      if (!found) {
        m_errorText = "Can't find Window " + title;
        return -1;
      }
      if (index == kWind) {
        m_runLog += logLine + "を検索し、移動\n";
        trace::Printf("%d, %dに移動します\n", x, y);
        MouseInput(EVENT_MOVE, x, y);
      } else {
        trace::Printf("%d, %dをクリックします\n", x, y);
        m_runLog += logLine + "を検索し、クリック\n";
        MouseInput(EVENT_MOVE, x, y);
        MouseInput(EVENT_CLICK);
      }
      return 0;
    case kChkWind:
      m_runLog += logLine + "を検索\n";
      if (found) return 0;
      m_errorText = "Can't find Window " + title;
      return -1;
    default:  // kChkNoWind
      m_runLog += logLine + "が無いことを検索\n";
      if (!found) return 0;
      m_errorText = "Find Window " + title;
      return -1;
  }
}

int CEvent_Maker::CmdWindClk(const std::string& l, const std::string&) { return CmdWindow(kWindClk, l); }
int CEvent_Maker::CmdWind(const std::string& l, const std::string&) { return CmdWindow(kWind, l); }
int CEvent_Maker::CmdChkWind(const std::string& l, const std::string&) { return CmdWindow(kChkWind, l); }
int CEvent_Maker::CmdChkNoWind(const std::string& l, const std::string&) { return CmdWindow(kChkNoWind, l); }

// ---------------------------------------------------------------- input

int CEvent_Maker::MouseInput(int kind, int x, int y) {
  using namespace desktop;
  switch (kind) {
    case EVENT_MOVE: {
      const int width = desktop_->GetSystemMetrics(SM_CXSCREEN);
      const int height = desktop_->GetSystemMetrics(SM_CYSCREEN);
      // A point off the screen goes to the nearest screen pixel.
      const auto normalise = [](int v, int size) -> std::uint32_t {
        if (size <= 0) return 0;
        v = std::clamp(v, 0, size - 1);
        return static_cast<std::uint32_t>(v) * kNormalisedMax / static_cast<std::uint32_t>(size);
      };
      desktop_->MouseEvent(MOUSE_MOVE | MOUSE_ABSOLUTE, normalise(x, width), normalise(y, height));
      return 0;
    }
    case EVENT_CLICK:
      desktop_->MouseEvent(MOUSE_LEFTDOWN, 0, 0);
      desktop_->MouseEvent(MOUSE_LEFTUP, 0, 0);
      return 0;
    case EVENT_LEFT_DOWN:
      desktop_->MouseEvent(MOUSE_LEFTDOWN, 0, 0);
      return 0;
    case EVENT_LEFT_UP:
      desktop_->MouseEvent(MOUSE_LEFTUP, 0, 0);
      return 0;
    case EVENT_RIGHT_CLICK:
      desktop_->MouseEvent(MOUSE_RIGHTDOWN, 0, 0);
      desktop_->MouseEvent(MOUSE_RIGHTUP, 0, 0);
      return 0;
    default:
      return -1;
  }
}

int CEvent_Maker::KeyInput(int kind, const char* text) {
  using namespace desktop;
  if (kind == EVENT_STRING) {
    const auto press = [this](std::uint8_t vk) {
      desktop_->KeyEvent(vk, false);
      desktop_->KeyEvent(vk, true);
    };
    int count = 0;
    for (const char* p = text; *p; ++p, ++count) {
      const char c = *p;
      // Both bytes of a double-byte character are skipped: a trail byte can have the
      // value of a letter (ス is 0x83 0x58, "X") and must not type it.
      if (sjis::IsLeadByte(static_cast<unsigned char>(c)) && p[1] != '\0') {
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
        desktop_->KeyEvent(VK_SHIFT, false);
        press(c == '?' ? std::uint8_t{VK_DIVIDE} : std::uint8_t{'1'});
        desktop_->KeyEvent(VK_SHIFT, true);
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
  for (std::size_t i = 0; i < KEY_NAMES.size(); ++i) {
    if (!std::strstr(text, KEY_NAMES[i])) continue;
    if (kind != EVENT_KEY_UP) desktop_->KeyEvent(KEY_CODES[i], false);
    if (kind != EVENT_KEY_DOWN) desktop_->KeyEvent(KEY_CODES[i], true);
    return 1;
  }
  return -1;
}

int CEvent_Maker::Wait(int milliseconds) {
  // A negative count waits no time: the count must never become an endless wait.
  if (milliseconds > 0) desktop_->Sleep(static_cast<std::uint32_t>(milliseconds));
  return 0;
}

// ---------------------------------------------------------------- screen

bool CEvent_Maker::CaptureScreenRect(desktop::Image& out, const SearchRect& rect) {
  const int screenWidth = desktop_->GetSystemMetrics(desktop::SM_CXSCREEN);
  const int screenHeight = desktop_->GetSystemMetrics(desktop::SM_CYSCREEN);
  // Only the size is limited; the origin stays where the script put it. Computed in
  // 64 bits so that extreme coordinates cannot overflow.
  const int w = static_cast<int>(std::min<long long>(screenWidth, static_cast<long long>(rect.right) - rect.left));
  const int h = static_cast<int>(std::min<long long>(screenHeight, static_cast<long long>(rect.bottom) - rect.top));
  trace::Printf("画像サイズ: %d, %d\n", w, h);
  return desktop_->CaptureScreen(rect.left, rect.top, w, h, out);
}

bool CEvent_Maker::FindImageOnScreen(int* x, int* y, double* score, const SearchRect* rect, const char* file) {
  thread_local desktop::Image screen;  // kept between searches: its memory stays warm
  if (!CaptureScreenRect(screen, *rect)) {
    trace::Printf("失敗(%sが読み込めません)\n", "デスクトップイメージ");
    return false;
  }
  // Script texts name the template with a backslash; the file system wants "/".
  std::string path(file);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (!matcher_->LoadTemplate(path) || matcher_->TemplateWidth() > screen.width ||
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
  trace::Printf("template pos is (%d, %d)\n", best.x, best.y);
  *x = matcher_->TemplateWidth() / 2 + best.x + rect->left;
  *y = matcher_->TemplateHeight() / 2 + best.y + rect->top;
  trace::Printf("center   pos is (%d, %d)\n", *x, *y);
  trace::Printf("val is %lf\n", best.score);
  *score = best.score;
  return true;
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
