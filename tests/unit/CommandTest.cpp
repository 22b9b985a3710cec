#include <gtest/gtest.h>

#include <string>

#include "EngineTestUtil.h"
#include "sjis/Cp932Literals.h"
#include "sjis/Trace.h"

namespace {

using desktop::MOUSE_ABSOLUTE;
using desktop::MOUSE_LEFTDOWN;
using desktop::MOUSE_LEFTUP;
using desktop::MOUSE_MOVE;
using desktop::MOUSE_RIGHTDOWN;
using desktop::MOUSE_RIGHTUP;

struct LineCase {
  const char* line;
  int result;
  const char* runLog;
  const char* errorText;
};

class ExecuteLine : public EngineFixture, public ::testing::WithParamInterface<LineCase> {};

// No template files exist in the test's folder, so every image search misses.
TEST_P(ExecuteLine, ResultLogAndErrorText) {
  trace::Capture traces;
  const LineCase& c = GetParam();
  EXPECT_EQ(Run(c.line), c.result) << c.line;
  EXPECT_EQ(engine.m_runLog, c.runLog) << c.line;
  EXPECT_EQ(engine.m_errorText, c.errorText) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Direct, ExecuteLine,
    ::testing::Values(
        LineCase{"MOV 10,20", 0, "(10,20) へ移動\n", ""}, LineCase{"MOV 100, 200", 0, "(100, 200) へ移動\n", ""},
        LineCase{"MOV 100 ,200", -1, "", "STRING's ARG ERROR : MOV 100 ,200"},
        LineCase{"MOV", -1, "", "STRING's ARG ERROR : MOV"}, LineCase{"MOVE 10,20", 0, "(10,20) へ移動\n", ""},
        LineCase{"MOVE 10", -1, "", "STRING's ARG ERROR : MOVE 10"}, LineCase{"CLK", 0, "クリック\n", ""},
        LineCase{"CLK whatever follows", 0, "クリック\n", ""}, LineCase{"STR abc", 0, "文字列入力:abc\n", ""},
        LineCase{"STR  AB", 0, "文字列入力: AB\n", ""}, LineCase{"STR", 0, "文字列入力:\n", ""},
        LineCase{"STR 日本語", 0, "文字列入力:日本語\n", ""}, LineCase{"OPE RET", 0, "コマンド: RET\n", ""},
        LineCase{"OPE HELLO", -1, "コマンド: HELLO\n", ""}, LineCase{"OPE_ON CTRL", 0, "コマンドON: CTRL\n", ""},
        LineCase{"OPE_OFF CTRL", 0, "コマンドOFF: CTRL\n", ""}, LineCase{"OPE_OFF up", -1, "コマンドOFF: up\n", ""},
        LineCase{"WAIT 0", 0, "", ""}, LineCase{"WAIT 0500", 0, "0500ms待つ\n", ""}, LineCase{"WAIT -5", 0, "", ""},
        LineCase{"WAIT", -1, "", "STRING's ARG ERROR : WAIT"},
        LineCase{"WAIT abc", -1, "", "STRING's ARG ERROR : WAIT abc"}, LineCase{"DRAG", 0, "左ボタン押す\n", ""},
        LineCase{"DROP", 0, "左ボタン離す\n", ""}, LineCase{"RCLICK", 0, "右クリック\n", ""}, LineCase{";", 0, "", ""},
        LineCase{"; a comment", 0, "", ""}, LineCase{";comment", -1, "", ""}, LineCase{"clk", -1, "", ""},
        LineCase{"wait 100", -1, "", ""}, LineCase{"   ", -1, "", ""}, LineCase{" CLK", -1, "", ""},
        LineCase{"CLK\t", -1, "", ""}));

INSTANTIATE_TEST_SUITE_P(
    Search, ExecuteLine,
    ::testing::Values(
        LineCase{"IMG 3,0,0", -1, "", "STRING's ARG ERROR : IMG 3,0,0"},
        LineCase{"IMG_F 3,0,0,9999,9999", -1, "", "STRING's ARG ERROR : IMG_F 3,0,0,9999,9999"},
        LineCase{"CHK_IMG 3,0,0", -1, "", ""}, LineCase{"IMG_CLK 3,0,0", -1, "", ""},
        LineCase{"IMG 3, 0, 0, 9999, 9999, 90", 0, "Images\\3.bmpを検索し、移動(マッチしない場合は無視)\n", ""},
        LineCase{"IMG_F 3,0,0,9999,9999,90.0", -1, "Images\\3.bmpを検索し、移動\n", "Can't find Image Images\\3.bmp"},
        LineCase{"IMG_CLK_F 3,0,0,9999,9999,90", -1, "Images\\3.bmpを検索し、クリック\n", ""},
        LineCase{"IMG_CLK 3,0,0,9999,9999,90", 0, "Images\\3.bmpを検索し、クリック(マッチしない場合は無視)\n", ""},
        LineCase{"CHK_IMG -7,0,0,9999,9999,9e1", -1, "Images\\-7.bmpを検索\n", "Can't find like Images\\-7.bmp "},
        LineCase{"CHK_NOIMG 3,0,0,9999,9999,90", 0, "Images\\3.bmpが無いことを検索\n", ""},
        LineCase{"WIND nothing like it", -1, "", "Can't find Window nothing like it"},
        LineCase{"WIND_CLK nothing", -1, "", "Can't find Window nothing"},
        LineCase{"CHK_WIND 設定", -1, "ウィンドウ[設定]を検索\n", "Can't find Window 設定"},
        LineCase{"CHK_NOWIND 設定", 0, "ウィンドウ[設定]が無いことを検索\n", ""}));

TEST_F(EngineFixture, MissedImageSearchMovesNothing) {
  trace::Capture traces;
  EXPECT_EQ(Run("IMG 3,0,0,9999,9999,90"), 0);
  EXPECT_EQ(Run("IMG_CLK 3,0,0,9999,9999,90"), 0);
  EXPECT_TRUE(desk.Events().empty());
  EXPECT_NE(traces.Text().find("画像に移動\nImages\\3.bmpのマッチングを開始\n"), std::string::npos);
  EXPECT_NE(traces.Text().find("失敗(Images\\3.bmpが読み込めません)\n"), std::string::npos);
}

TEST_F(EngineFixture, WaitTraceAndSleep) {
  trace::Capture traces;
  EXPECT_EQ(Run("WAIT x"), -1);
  EXPECT_EQ(traces.Text(), "Wait 秒数取得　失敗");
  Run("WAIT 250");
  Run("WAIT -1");
  Run("WAIT 0");
  EXPECT_EQ(desk.SleptMilliseconds(), 250u);
}

// ---------------------------------------------------------------- mouse

TEST_F(EngineFixture, MovesUseNormalisedCoordinates) {
  Run("MOV 0,0");
  Run("MOV 1919,1079");
  Run("MOV -50,5000");  // off the screen: the nearest screen pixel
  Run("MOVE 960,540");
  const std::uint32_t f = MOUSE_MOVE | MOUSE_ABSOLUTE;
  EXPECT_EQ(desk.Events(), (std::vector<desktop::RecordedEvent>{Mouse(f, 0, 0), Mouse(f, 65500, 65474),
                                                                Mouse(f, 0, 65474), Mouse(f, 32767, 32767)}));
}

TEST_F(EngineFixture, ButtonCommands) {
  Run("CLK");
  Run("DRAG");
  Run("DROP");
  Run("RCLICK");
  EXPECT_EQ(desk.Events(),
            (std::vector<desktop::RecordedEvent>{Mouse(MOUSE_LEFTDOWN), Mouse(MOUSE_LEFTUP), Mouse(MOUSE_LEFTDOWN),
                                                 Mouse(MOUSE_LEFTUP), Mouse(MOUSE_RIGHTDOWN), Mouse(MOUSE_RIGHTUP)}));
}

TEST_F(EngineFixture, InputKindsOutsideTheirRangeDoNothing) {
  EXPECT_EQ(engine.MouseInput(EVENT_KEY_UP), -1);
  EXPECT_EQ(engine.MouseInput(9), -1);
  EXPECT_EQ(engine.KeyInput(EVENT_CLICK, "RET"), 0);
  EXPECT_TRUE(desk.Events().empty());
}

// ---------------------------------------------------------------- keyboard

struct TypeCase {
  const char* text;
  int result;
  std::vector<desktop::RecordedEvent> events;
};

class TypeText : public EngineFixture, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(TypeText, SendsTheKeyStrokesOfEachByte) {
  EXPECT_EQ(engine.KeyInput(EVENT_STRING, GetParam().text), GetParam().result);
  EXPECT_EQ(desk.Events(), GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypeText,
    ::testing::Values(TypeCase{"ABC 123",
                               7,
                               {KeyDown('A'), KeyUp('A'), KeyDown('B'), KeyUp('B'), KeyDown('C'), KeyUp('C'),
                                KeyDown(0x20), KeyUp(0x20), KeyDown('1'), KeyUp('1'), KeyDown('2'), KeyUp('2'),
                                KeyDown('3'), KeyUp('3')}},
                      TypeCase{"abc", 3, {}},
                      TypeCase{"テスト", 6, {}},  // ス is 0x83 0x58: its trail byte is not the letter X
                      TypeCase{"AスB", 4, {KeyDown('A'), KeyUp('A'), KeyDown('B'), KeyUp('B')}}, TypeCase{"", 0, {}},
                      TypeCase{"?", 1, {KeyDown(0x10), KeyDown(0x6F), KeyUp(0x6F), KeyUp(0x10)}},
                      TypeCase{"!", 1, {KeyDown(0x10), KeyDown('1'), KeyUp('1'), KeyUp(0x10)}},
                      TypeCase{"-,./",
                               4,
                               {KeyDown(0x6D), KeyUp(0x6D), KeyDown(0x6C), KeyUp(0x6C), KeyDown(0x6E), KeyUp(0x6E),
                                KeyDown(0x6F), KeyUp(0x6F)}},
                      TypeCase{"Z9\t@", 4, {KeyDown('Z'), KeyUp('Z'), KeyDown('9'), KeyUp('9')}}));

struct KeyNameCase {
  const char* argument;
  int kind;
  int result;
  std::vector<desktop::RecordedEvent> events;
};

class NamedKey : public EngineFixture, public ::testing::WithParamInterface<KeyNameCase> {};

TEST_P(NamedKey, FirstNameInTableOrderWins) {
  EXPECT_EQ(engine.KeyInput(GetParam().kind, GetParam().argument), GetParam().result);
  EXPECT_EQ(desk.Events(), GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(Cases, NamedKey,
                         ::testing::Values(KeyNameCase{"ESC UP", EVENT_KEY, 1, {KeyDown(0x26), KeyUp(0x26)}},
                                           KeyNameCase{"DELETE", EVENT_KEY, 1, {KeyDown(0x2E), KeyUp(0x2E)}},
                                           KeyNameCase{"CTRL+ESC", EVENT_KEY_DOWN, 1, {KeyDown(0x11)}},
                                           KeyNameCase{"CTRL", EVENT_KEY_UP, 1, {KeyUp(0x11)}},
                                           KeyNameCase{"PRT_SCR", EVENT_KEY, 1, {KeyDown(0x2C), KeyUp(0x2C)}},
                                           KeyNameCase{"WIN", EVENT_KEY, 1, {KeyDown(0x5B), KeyUp(0x5B)}},
                                           KeyNameCase{"up", EVENT_KEY, -1, {}}, KeyNameCase{"", EVENT_KEY, -1, {}}));

TEST_F(EngineFixture, CtrlHeldAroundTypedText) {
  Run("OPE_ON CTRL");
  Run("STR A");
  Run("OPE_OFF CTRL");
  EXPECT_EQ(desk.Events(), (std::vector<desktop::RecordedEvent>{KeyDown(0x11), KeyDown('A'), KeyUp('A'), KeyUp(0x11)}));
}

TEST_F(EngineFixture, ReleaseHeldFreesWhatTheRunLeftPressed) {
  Run("OPE_ON CTRL");
  Run("OPE_ON ALT");
  Run("DRAG");
  desk.ClearEvents();
  EXPECT_EQ(desk.ReleaseHeld(), 3);
  EXPECT_EQ(desk.Events(), (std::vector<desktop::RecordedEvent>{KeyUp(0x12), KeyUp(0x11), Mouse(MOUSE_LEFTUP)}));
  EXPECT_EQ(desk.ReleaseHeld(), 0);
}

}  // namespace
