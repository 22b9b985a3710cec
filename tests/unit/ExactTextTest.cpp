// TXT: the text as written reaches the desktop's text input, character by character,
// with its run-log line; text that is no CP932 fails the line before anything is typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestUtil.h"
#include "sjis/Cp932Literals.h"
#include "sjis/Trace.h"

namespace {

struct TxtCase {
  const char* line;
  int result;
  std::u32string typed;
  const char* runLog;
  const char* errorText;
};

class ExactText : public EngineFixture, public ::testing::WithParamInterface<TxtCase> {};

TEST_P(ExactText, TypesTheCharactersAsWritten) {
  const TxtCase& c = GetParam();
  EXPECT_EQ(Run(c.line), c.result);
  EXPECT_EQ(desk.TypedText(), c.typed);
  EXPECT_TRUE(Keys().empty()) << "TXT presses no virtual keys";
  EXPECT_EQ(engine.m_runLog, c.runLog);
  EXPECT_EQ(engine.m_errorText, c.errorText);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExactText,
    ::testing::Values(
        TxtCase{"TXT Hello, World! @;:[]", 0, U"Hello, World! @;:[]", "文字列入力(そのまま):Hello, World! @;:[]\n", ""},
        TxtCase{
            R"(TXT  !"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_`abcdefghijklmnopqrstuvwxyz{|}~)", 0,
            UR"( !"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_`abcdefghijklmnopqrstuvwxyz{|}~)",
            R"(文字列入力(そのまま): !"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_`abcdefghijklmnopqrstuvwxyz{|}~)"
            "\n",
            ""},
        TxtCase{"TXT 山田太郎", 0, U"山田太郎", "文字列入力(そのまま):山田太郎\n", ""},
        // ス is 0x83 0x58: its trail byte is one character with its lead byte, not an X.
        TxtCase{"TXT テストXｱｲｳ", 0, U"テストXｱｲｳ", "文字列入力(そのまま):テストXｱｲｳ\n", ""},
        // Nothing after the keyword types nothing and succeeds, as STR does; spaces are
        // text like any other and are all typed.
        TxtCase{"TXT", 0, U"", "文字列入力(そのまま):\n", ""}, TxtCase{"TXT ", 0, U"", "文字列入力(そのまま):\n", ""},
        TxtCase{"TXT    ", 0, U"   ", "文字列入力(そのまま):   \n", ""},
        // A line from a CR LF file keeps its CR; a control character is never typed.
        TxtCase{"TXT ab\r", 0, U"ab", "文字列入力(そのまま):ab\r\n", ""},
        TxtCase{"TXT a\tb", 0, U"ab", "文字列入力(そのまま):a\tb\n", ""},
        // A "?" is typed; a byte the converter can only show as "?" fails the line.
        TxtCase{"TXT ?", 0, U"?", "文字列入力(そのまま):?\n", ""},
        TxtCase{"TXT 山田\x82", -1, U"", "", "STRING's ARG ERROR : TXT 山田\x82"},
        TxtCase{"TXT \x82 A", -1, U"", "", "STRING's ARG ERROR : TXT \x82 A"},
        TxtCase{"TXT A\x85\x40", -1, U"", "", "STRING's ARG ERROR : TXT A\x85\x40"},
        TxtCase{"TXT \x80", -1, U"", "", "STRING's ARG ERROR : TXT \x80"},
        TxtCase{"TXT \xA0", -1, U"", "", "STRING's ARG ERROR : TXT \xA0"},
        TxtCase{"TXT \xFD", -1, U"", "", "STRING's ARG ERROR : TXT \xFD"},
        // The keyword alone is the command: TXTX is no command at all.
        TxtCase{"TXTX abc", -1, U"", "", ""}));

TEST_F(EngineFixture, TxtInputKeepsItsPlaceAmongOtherInput) {
  Run("OPE_ON CTRL");
  Run("TXT aB");
  Run("OPE_OFF CTRL");
  Run("STR Ab");
  using E = desktop::RecordedEvent;
  EXPECT_EQ(desk.Events(), (std::vector<E>{KeyDown(0x11), E{E::Char, U'a', 0, 0, false}, E{E::Char, U'B', 0, 0, false},
                                           KeyUp(0x11), KeyDown('A'), KeyUp('A')}));
}

TEST_F(EngineFixture, StopBetweenCharactersEndsTypingAndTheRun) {
  trace::Capture traces;
  desk.AbortAfterChars(2, 15);
  engine.m_commands = {"TXT abcd", "CLK"};
  EXPECT_EQ(engine.RunScript(), -1);
  EXPECT_EQ(desk.TypedText(), U"ab");
  EXPECT_EQ(desk.Events().size(), 2u) << "nothing after the stop";
  EXPECT_EQ(engine.m_errorText, "Stopped by signal 15");
}

}  // namespace
