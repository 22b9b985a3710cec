// TXT on a real X display: the text reaches the probe window exactly as written, on
// keyboard layouts that have some of its characters on other levels or not at all, and
// the spare keycodes borrowed for it are given back once it is typed.
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "X11TestUtil.h"
#include "desktop/X11Desktop.h"
#include "engine/EventMaker.h"
#include "sjis/Sjis.h"
#include "sjis/Trace.h"
#include "sjis/Utf8.h"
#include "support/Process.h"

namespace {

using x11test::Probe;
using x11test::TestDisplay;

// The server's whole core keymap, as the keysyms of every level of every keycode.
std::vector<KeySym> Keymap(Display* d) {
  int min = 0;
  int max = 0;
  int per = 0;
  XDisplayKeycodes(d, &min, &max);
  KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(min), max - min + 1, &per);
  std::vector<KeySym> out(map, map + (max - min + 1) * per);
  XFree(map);
  return out;
}

// Keycodes without any symbol: what typing can borrow.
int SpareKeycodes(Display* d) {
  int min = 0;
  int max = 0;
  int per = 0;
  XDisplayKeycodes(d, &min, &max);
  KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(min), max - min + 1, &per);
  int spare = 0;
  for (int k = min; k <= max; ++k) {
    bool empty = true;
    for (int level = 0; level < per; ++level) empty = empty && map[(k - min) * per + level] == NoSymbol;
    spare += empty;
  }
  XFree(map);
  return spare;
}

// The keysym names the probe reports for the characters, one per key press: Latin-1
// keysyms by their names, the rest of Unicode as "U" and the code in hex (written here:
// the library allocates those names and never frees them).
std::vector<std::string> KeysymNames(std::u32string_view text) {
  std::vector<std::string> out;
  for (const char32_t c : text) {
    if (c > 0xFF) {
      char name[16];
      std::snprintf(name, sizeof name, "U%04X", static_cast<unsigned>(c));
      out.push_back(name);
      continue;
    }
    const char* name = XKeysymToString(static_cast<KeySym>(c));
    out.push_back(name ? name : "?");
  }
  return out;
}

std::u32string CodePoints(const std::string& utf8) {
  std::u32string out;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const sjis::Utf8Char c = sjis::DecodeUtf8(std::string_view(utf8).substr(pos));
    if (c.length == 0) break;
    out += c.codePoint;
    pos += c.length;
  }
  return out;
}

// The keysyms of the key presses the probe saw, Shift's own presses left out: what the
// window's keymap makes of each key, Shift included.
std::vector<std::string> PressedKeysyms(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : x11test::Only(lines, {"KeyPress "})) {
    const std::string rest = line.substr(9);
    const std::string name = rest.substr(0, rest.find(' '));
    if (name != "Shift_L" && name != "Shift_R") out.push_back(name);
  }
  return out;
}

// Sets the display's keyboard layout while it lives; back to "us" afterwards.
class Layout {
 public:
  explicit Layout(const std::string& name) { ok_ = Set(name); }
  ~Layout() { Set("us"); }
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;
  bool ok() const { return ok_; }

 private:
  static bool Set(const std::string& name) {
    test::Child child({"setxkbmap", name}, {}, test::Sink::Inherit(), test::Sink::Inherit());
    return child.Wait() == 0;
  }
  bool ok_ = false;
};

class ExactText : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display) << "no X display: run through with-xvfb.sh";
    layout.emplace(GetParam());
    ASSERT_TRUE(layout->ok()) << "setxkbmap " << GetParam() << " failed";
    // Opened on the layout: the desktop reads the keymap once.
    std::string error;
    desk = desktop::OpenX11Desktop(error);
    ASSERT_TRUE(desk) << error;
    probe.emplace(XPROBE_PATH, "600x400+200+150");
    ASSERT_TRUE(probe->WaitReady()) << "the probe window did not get mapped and focused";
  }
  void TearDown() override {
    probe.reset();
    desk.reset();
    layout.reset();
  }

  TestDisplay display;
  std::optional<Layout> layout;
  std::unique_ptr<desktop::Desktop> desk;
  std::optional<Probe> probe;
};

TEST_P(ExactText, ArrivesAsWrittenAndTheKeymapIsGivenBack) {
  const std::vector<KeySym> before = Keymap(display.get());
  for (const std::string text : {"Hello, World! @;:[]", "山田太郎", "a~`^\\|{}<>\"'$%&*()_+=#zy"}) {
    SCOPED_TRACE(text);
    trace::Capture quiet;
    CEvent_Maker engine(*desk);
    ASSERT_EQ(engine.ExecuteLine(sjis::FromUtf8("TXT " + text)), 0);
    EXPECT_EQ(sjis::ToUtf8(engine.m_runLog), "文字列入力(そのまま):" + text + "\n");
    EXPECT_EQ(PressedKeysyms(probe->LinesUntilMark(display)), KeysymNames(CodePoints(text)));
    EXPECT_EQ(Keymap(display.get()), before) << "a borrowed keycode was kept after the text";
  }
}

// More distinct characters than there are spare keycodes: the borrowed ones are given
// back and borrowed again midway, and every character still arrives as itself.
TEST_P(ExactText, TextLongerThanTheSpareKeycodesStillArrivesExactly) {
  const std::vector<KeySym> before = Keymap(display.get());
  const int spare = SpareKeycodes(display.get());
  ASSERT_GT(spare, 0);
  std::u32string text;
  for (int i = 0; i < spare + 5; ++i) text += static_cast<char32_t>(0x4E00 + i);
  EXPECT_EQ(desk->TypeText(text), text.size());
  EXPECT_EQ(PressedKeysyms(probe->LinesUntilMark(display)), KeysymNames(text));
  EXPECT_EQ(Keymap(display.get()), before);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ExactText, ::testing::Values("us", "de"),
                         [](const auto& p) { return std::string(p.param); });

}  // namespace
