// The script engine on a real X display: what its commands make the server deliver to
// a window (read back through the probe window) and where the pointer ends up.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "X11TestUtil.h"
#include "desktop/X11Desktop.h"
#include "engine/EventMaker.h"
#include "sjis/Sjis.h"
#include "sjis/Trace.h"

namespace {

using x11test::Only;
using x11test::Probe;
using x11test::TestDisplay;

struct Outcome {
  int result = 0;
  std::string log;  // UTF-8
};

// Runs the lines (UTF-8 text, CP932 inside) with a fresh engine, as one script run.
Outcome RunLines(desktop::Desktop& desk, const std::vector<std::string>& lines) {
  trace::Capture quiet;
  CEvent_Maker engine(desk);
  for (const std::string& l : lines) engine.m_commands.push_back(sjis::FromUtf8(l));
  Outcome out;
  out.result = engine.RunScript();
  out.log = sjis::ToUtf8(engine.m_runLog);
  return out;
}

std::string Key(const char* type, const char* keysym, unsigned state) {
  char text[96];
  std::snprintf(text, sizeof text, "%s %s 0x%x", type, keysym, state);
  return text;
}
std::string Press(const char* keysym, unsigned state = 0) { return Key("KeyPress", keysym, state); }
std::string Release(const char* keysym, unsigned state = 0) { return Key("KeyRelease", keysym, state); }
std::string Button(const char* type, int button, int x, int y, unsigned state) {
  char text[96];
  std::snprintf(text, sizeof text, "%s %d %d %d 0x%x", type, button, x, y, state);
  return text;
}
std::string Mov(int x, int y) { return "MOV " + std::to_string(x) + "," + std::to_string(y); }

class DesktopFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display) << "no X display: run through with-xvfb.sh";
    std::string error;
    desk = desktop::OpenX11Desktop(error);
    ASSERT_TRUE(desk) << error;
  }
  void TearDown() override {
    if (desk) desk->ReleaseHeld();
  }

  TestDisplay display;
  std::unique_ptr<desktop::Desktop> desk;
};

class ProbeFixture : public DesktopFixture {
 protected:
  void SetUp() override {
    DesktopFixture::SetUp();
    if (HasFatalFailure()) return;
    probe.emplace(XPROBE_PATH, "600x400+200+150");
    ASSERT_TRUE(probe->WaitReady()) << "the probe window did not get mapped and focused";
  }
  void TearDown() override {
    DesktopFixture::TearDown();
    probe.reset();
  }
  // A point well inside the probe window.
  std::pair<int, int> Inside(int dx, int dy) const { return {probe->Where().x + dx, probe->Where().y + dy}; }

  std::optional<Probe> probe;
};

// ---------------------------------------------------------------- keys

struct KeyCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> expected;  // the probe's key lines, with modifier bits only
};

const KeyCase kKeyCases[] = {
    {"LettersDigitsAndSpaceAsUnshiftedKeys",
     {"STR ABC 123"},
     {Press("a"), Release("a"), Press("b"), Release("b"), Press("c"), Release("c"), Press("space"), Release("space"),
      Press("1"), Release("1"), Press("2"), Release("2"), Press("3"), Release("3")}},
    {"QuestionMarkIsShiftAndKeypadDivide",
     {"STR ?"},
     {Press("Shift_L"), Press("KP_Divide", ShiftMask), Release("KP_Divide", ShiftMask), Release("Shift_L", ShiftMask)}},
    {"ExclamationMarkIsShiftAndOne",
     {"STR !"},
     {Press("Shift_L"), Press("exclam", ShiftMask), Release("exclam", ShiftMask), Release("Shift_L", ShiftMask)}},
    // The separator has no key on the usual keymap and the decimal point sits behind
    // NumLock: both need keys of their own.
    {"PunctuationOnTheKeypad",
     {"STR -,./"},
     {Press("KP_Subtract"), Release("KP_Subtract"), Press("KP_Separator"), Release("KP_Separator"), Press("KP_Decimal"),
      Release("KP_Decimal"), Press("KP_Divide"), Release("KP_Divide")}},
    {"LowerCaseAndJapaneseTypeNothing", {"STR abc日本語"}, {}},
    {"CtrlHeldAroundTypedLetter",
     {"OPE_ON CTRL", "STR A", "OPE_OFF CTRL"},
     {Press("Control_L"), Press("a", ControlMask), Release("a", ControlMask), Release("Control_L", ControlMask)}},
    {"NamedKeys",
     {"OPE UP", "OPE DOWN", "OPE RIGHT", "OPE LEFT", "OPE BS", "OPE RET", "OPE DEL", "OPE ESC"},
     {Press("Up"), Release("Up"), Press("Down"), Release("Down"), Press("Right"), Release("Right"), Press("Left"),
      Release("Left"), Press("BackSpace"), Release("BackSpace"), Press("Return"), Release("Return"), Press("Delete"),
      Release("Delete"), Press("Escape"), Release("Escape")}},
    {"ModifierKeys",
     {"OPE CTRL", "OPE ALT", "OPE WIN"},
     {Press("Control_L"), Release("Control_L", ControlMask), Press("Alt_L"), Release("Alt_L", Mod1Mask),
      Press("Super_L"), Release("Super_L", Mod4Mask)}},
};

// Leaves NumLock off after each test, whatever the test did with it.
class LockFixture : public ProbeFixture {
 protected:
  void TearDown() override {
    if (display && (display.Pointer().mask & Mod2Mask)) SetNumLock(false);
    ProbeFixture::TearDown();
  }
  void SetNumLock(bool on) {
    display.Tap(XK_Num_Lock);
    ASSERT_EQ((display.Pointer().mask & Mod2Mask) != 0, on) << "NumLock did not toggle";
    // The probe saw the toggle; take it out of its output.
    if (probe) {
      ASSERT_TRUE(probe->WaitFor([](const std::string& l) { return l.rfind("KeyRelease Num_Lock", 0) == 0; }));
    }
  }
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class TypedKeys : public LockFixture, public ::testing::WithParamInterface<std::tuple<KeyCase, bool>> {
 protected:
  void SetUp() override {
    LockFixture::SetUp();
    if (HasFatalFailure() || !std::get<1>(GetParam())) return;
    SetNumLock(true);
  }
};

TEST_P(TypedKeys, ArriveAsTheKeysMeant) {
  const KeyCase& c = std::get<0>(GetParam());
  EXPECT_GE(RunLines(*desk, c.lines).result, 0);
  EXPECT_EQ(Only(probe->LinesUntilMark(display), {"Key"}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(NumLockOffAndOn, TypedKeys,
                         ::testing::Combine(::testing::ValuesIn(kKeyCases), ::testing::Values(false, true)),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).name) +
                                  (std::get<1>(p.param) ? "_NumLockOn" : "_NumLockOff");
                         });

// On keymaps whose only decimal point is the keypad Delete key's second level, behind
// NumLock, the point still arrives as the point with NumLock off and on.
class DecimalPointBehindNumLock : public LockFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(DecimalPointBehindNumLock, ArrivesAsKeypadDecimal) {
  const x11test::HiddenKeysym hidden(display, XK_KP_Decimal);
  ASSERT_TRUE(display.KeycodesOf(XK_KP_Decimal).empty());
  std::string error;
  desk = desktop::OpenX11Desktop(error);  // a desktop that has never seen the old keymap
  ASSERT_TRUE(desk) << error;
  if (GetParam()) SetNumLock(true);
  EXPECT_EQ(RunLines(*desk, {"STR ."}).result, 0);
  const std::vector<std::string> expected = {Press("KP_Decimal"), Release("KP_Decimal")};
  EXPECT_EQ(Only(probe->LinesUntilMark(display), {"Key"}), expected);
  desk.reset();  // gives the spare keycode back before the keymap is restored
}

INSTANTIATE_TEST_SUITE_P(NumLock, DecimalPointBehindNumLock, ::testing::Values(false, true),
                         [](const auto& p) { return std::string(p.param ? "On" : "Off"); });

TEST_F(DesktopFixture, SpareKeycodeBindingsAreUndoneWhenTheDesktopCloses) {
  ASSERT_TRUE(display.KeycodesOf(XK_KP_Separator).empty()) << "this keymap has a separator key already";
  desk->KeyEvent(desktop::VK_SEPARATOR, false);
  desk->KeyEvent(desktop::VK_SEPARATOR, true);
  EXPECT_EQ(display.KeycodesOf(XK_KP_Separator).size(), 1u);
  desk.reset();
  EXPECT_TRUE(display.KeycodesOf(XK_KP_Separator).empty());
}

TEST_F(DesktopFixture, KeyStateFollowsTheServersKeyMap) {
  struct {
    KeySym held;
    std::uint8_t vk;
    bool down;
  } const cases[] = {
      {XK_Control_R, desktop::VK_RCONTROL, true},
      {XK_Control_L, desktop::VK_RCONTROL, false},  // only the right Ctrl key stops a run
      {XK_Control_R, desktop::VK_CONTROL, false},
      {XK_a, 'A', true},
      {XK_KP_Divide, desktop::VK_DIVIDE, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(XKeysymToString(c.held));
    EXPECT_FALSE(desk->IsKeyDown(c.vk));
    display.FakeKey(c.held, true);
    EXPECT_EQ(desk->IsKeyDown(c.vk), c.down);
    display.FakeKey(c.held, false);
    EXPECT_FALSE(desk->IsKeyDown(c.vk));
  }
}

TEST_F(ProbeFixture, ReleaseHeldLetsGoOfKeysAndButtonsLeftDown) {
  const auto [x, y] = Inside(50, 50);
  ASSERT_EQ(RunLines(*desk, {Mov(x, y), "OPE_ON CTRL", "DRAG", "OPE_ON DEL"}).result, 0);
  EXPECT_TRUE(display.IsDown(XK_Control_L));
  EXPECT_TRUE(display.IsDown(XK_Delete));
  EXPECT_TRUE(display.Pointer().mask & Button1Mask);

  EXPECT_EQ(desk->ReleaseHeld(), 3);
  EXPECT_FALSE(display.IsDown(XK_Control_L));
  EXPECT_FALSE(display.IsDown(XK_Delete));
  EXPECT_FALSE(display.Pointer().mask & Button1Mask);
  const std::vector<std::string> lines = probe->LinesUntilMark(display, true);
  // Keys in the reverse order of pressing.
  const std::vector<std::string> keys = {Release("Delete", ControlMask), Release("Control_L", ControlMask)};
  EXPECT_EQ(Only(lines, {"KeyRelease"}), keys);
  EXPECT_EQ(Only(lines, {"ButtonRelease"}), std::vector<std::string>{Button("ButtonRelease", 1, x, y, Button1Mask)});
}

// ---------------------------------------------------------------- the stop key

struct StopCase {
  const char* name;
  bool releasedDuringWait;  // pressed and let go while the WAIT line runs
  int result;
  const char* tailOfLog;
  bool rightClicked;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopKey : public ProbeFixture, public ::testing::WithParamInterface<StopCase> {
 protected:
  void TearDown() override {
    if (display.IsDown(XK_Control_R)) display.FakeKey(XK_Control_R, false);
    ProbeFixture::TearDown();
  }
};

TEST_P(StopKey, RightCtrlFromAnotherClientIsSeenBeforeTheNextLine) {
  const StopCase& c = GetParam();
  const auto [x, y] = Inside(100, 80);
  // Another client presses the right Ctrl key well inside the WAIT line: a while
  // after the click has arrived, and long before the wait is over.
  std::thread other([&] {
    TestDisplay keyboard;
    if (!probe->WaitFor([](const std::string& l) { return l.rfind("ButtonRelease 1", 0) == 0; })) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    keyboard.FakeKey(XK_Control_R, true);
    if (!c.releasedDuringWait) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    keyboard.FakeKey(XK_Control_R, false);
  });
  const Outcome run = RunLines(*desk, {Mov(x, y), "CLK", "WAIT 1500", "RCLICK"});
  other.join();
  EXPECT_EQ(run.result, c.result);
  EXPECT_EQ(run.log,
            "(" + std::to_string(x) + "," + std::to_string(y) + ") へ移動\nクリック\n1500ms待つ\n" + c.tailOfLog);
  if (display.IsDown(XK_Control_R)) display.FakeKey(XK_Control_R, false);
  const std::vector<std::string> buttons = Only(probe->LinesUntilMark(display, true), {"Button"});
  if (c.rightClicked) {
    const std::vector<std::string> expected = {Button("ButtonPress", 3, x, y, 0),
                                               Button("ButtonRelease", 3, x, y, Button3Mask)};
    EXPECT_EQ(buttons, expected);
  } else {
    EXPECT_TRUE(buttons.empty()) << buttons.front();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StopKey,
                         ::testing::Values(StopCase{"HeldStopsTheRun", false, 1, "", false},
                                           StopCase{"LetGoDuringTheWaitGoesOn", true, 0, "右クリック\n", true}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- the pointer

class Pointer : public DesktopFixture {
 protected:
  void SetUp() override {
    DesktopFixture::SetUp();
    if (HasFatalFailure()) return;
    width = desk->GetSystemMetrics(desktop::SM_CXSCREEN);
    height = desk->GetSystemMetrics(desktop::SM_CYSCREEN);
  }
  int width = 0;
  int height = 0;
};

// The registration tells which screen size it started the server with, so that a
// server of another size cannot pass unnoticed.
TEST_F(Pointer, ScreenSizeIsTheServers) {
  const char* expected = std::getenv("TOVAMO_EXPECT_SCREEN");
  ASSERT_NE(expected, nullptr) << "set TOVAMO_EXPECT_SCREEN=WxH";
  EXPECT_EQ(std::to_string(width) + "x" + std::to_string(height), expected);
  EXPECT_EQ(width, DisplayWidth(display.get(), DefaultScreen(display.get())));
  EXPECT_EQ(desk->GetSystemMetrics(2), 0);
}

TEST_F(Pointer, MovLandsOnTheExactPixelAndOffScreenPointsAreClamped) {
  const struct {
    int x, y, expectX, expectY;
  } cases[] = {
      {0, 0, 0, 0},
      {1, 1, 1, 1},
      {width / 2, height / 2, width / 2, height / 2},
      {width - 1, height - 1, width - 1, height - 1},
      {width - 1, 0, width - 1, 0},
      {0, height - 1, 0, height - 1},
      {width, height, width - 1, height - 1},
      {-1, -1, 0, 0},
      {-100000, 5, 0, 5},
      {7, 100000, 7, height - 1},
      {70000, -70000, width - 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Mov(c.x, c.y));
    const Outcome run = RunLines(*desk, {Mov(c.x, c.y)});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.log, "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ") へ移動\n");
    const auto p = display.Pointer();
    EXPECT_EQ(p.x, c.expectX);
    EXPECT_EQ(p.y, c.expectY);
  }
}

// A move without MOUSE_ABSOLUTE carries signed pixel offsets.
TEST_F(Pointer, RelativeMoveShiftsThePointerByPixels) {
  CEvent_Maker engine(*desk);
  engine.MouseInput(EVENT_MOVE, 500, 400);
  desk->MouseEvent(desktop::MOUSE_MOVE, static_cast<std::uint32_t>(-7), 3);
  EXPECT_EQ(display.Pointer().x, 493);
  EXPECT_EQ(display.Pointer().y, 403);
}

// ---------------------------------------------------------------- buttons

TEST_F(ProbeFixture, ClickAfterMovClicksThere) {
  const Probe::Geometry g = probe->Where();
  const std::pair<int, int> points[] = {{g.x, g.y}, {g.x + g.width - 1, g.y + g.height - 1}, {g.x + 301, g.y + 123}};
  for (const auto& [x, y] : points) {
    SCOPED_TRACE(Mov(x, y));
    const Outcome run = RunLines(*desk, {Mov(x, y), "CLK"});
    EXPECT_EQ(run.log, "(" + std::to_string(x) + "," + std::to_string(y) + ") へ移動\nクリック\n");
    const std::vector<std::string> expected = {Button("ButtonPress", 1, x, y, 0),
                                               Button("ButtonRelease", 1, x, y, Button1Mask)};
    EXPECT_EQ(Only(probe->LinesUntilMark(display, true), {"Button"}), expected);
  }
}

TEST_F(ProbeFixture, DragMovesWithTheLeftButtonDownAndDropsWhereThePointerIs) {
  const auto [x1, y1] = Inside(40, 60);
  const auto [x2, y2] = Inside(420, 333);
  const Outcome run = RunLines(*desk, {Mov(x1, y1), "DRAG", Mov(x2, y2), "DROP"});
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.log, "(" + std::to_string(x1) + "," + std::to_string(y1) + ") へ移動\n左ボタン押す\n(" +
                         std::to_string(x2) + "," + std::to_string(y2) + ") へ移動\n左ボタン離す\n");
  const std::vector<std::string> expected = {Button("ButtonPress", 1, x1, y1, 0),
                                             "Motion " + std::to_string(x2) + " " + std::to_string(y2),
                                             Button("ButtonRelease", 1, x2, y2, Button1Mask)};
  // From the press on: the move to the first point came before it.
  std::vector<std::string> seen = Only(probe->LinesUntilMark(display, true), {"Button", "Motion"});
  seen.erase(seen.begin(), std::find_if(seen.begin(), seen.end(),
                                        [](const std::string& l) { return l.rfind("ButtonPress", 0) == 0; }));
  EXPECT_EQ(seen, expected);
}

TEST_F(ProbeFixture, RightClickClicksTheRightButtonWhereThePointerIs) {
  const auto [x, y] = Inside(222, 111);
  const Outcome run = RunLines(*desk, {Mov(x, y), "RCLICK"});
  EXPECT_EQ(run.log, "(" + std::to_string(x) + "," + std::to_string(y) + ") へ移動\n右クリック\n");
  const std::vector<std::string> expected = {Button("ButtonPress", 3, x, y, 0),
                                             Button("ButtonRelease", 3, x, y, Button3Mask)};
  EXPECT_EQ(Only(probe->LinesUntilMark(display, true), {"Button"}), expected);
}

}  // namespace
