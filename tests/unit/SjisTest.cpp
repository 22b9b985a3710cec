#include <gtest/gtest.h>

#include <string>

#include "sjis/Cp932Literals.h"
#include "sjis/Sjis.h"
#include "sjis/Trace.h"

namespace {

// Texts here are CP932 bytes (this test is compiled with a CP932 execution charset).

TEST(Sjis, FindStartsOnlyOnCharacterBoundaries) {
  const struct {
    const char* haystack;
    const char* needle;
    std::size_t expected;
  } cases[] = {
      {"ア", "A", std::string::npos},  // ア is 0x83 0x41: its second byte is the letter A
      {"ア", "ア", 0},
      {"xアAx", "A", 3},
      {"xabcx", "abc", 1},
      {"", "", 0},
      {"abc", "", 0},
      {"ab", "abc", std::string::npos},
      {"表示", "\\", std::string::npos},  // 表 is 0x95 0x5C
  };
  for (const auto& c : cases) EXPECT_EQ(sjis::Find(c.haystack, c.needle), c.expected) << c.haystack;
}

TEST(Sjis, FindCharSkipsTrailBytes) {
  EXPECT_EQ(sjis::FindChar("表,x", ','), 2u);
  EXPECT_EQ(sjis::FindChar("表", '\\'), std::string::npos);
}

TEST(Sjis, TruncateNeverSplitsACharacter) {
  EXPECT_EQ(sjis::Truncate("abアイ", 3), "ab");
  EXPECT_EQ(sjis::Truncate("abアイ", 4), "abア");
  EXPECT_EQ(sjis::Truncate("abc", 10), "abc");
}

TEST(Sjis, ToUpperIncludesFullWidthLetters) {
  EXPECT_EQ(sjis::ToUpper("abcXYZ 1?ａｚＡ日本"), "ABCXYZ 1?ＡＺＡ日本");
  // A trail byte in the range of a..z (ぁ is 0x82 0x9F; ム is 0x83 0x80; 機 0x8B 0x40) stays.
  EXPECT_EQ(sjis::ToUpper("ぁ機ム"), "ぁ機ム");
}

TEST(Sjis, ConvertsAtTheEdges) {
  EXPECT_EQ(sjis::ToUtf8("設定"), "\xE8\xA8\xAD\xE5\xAE\x9A");
  EXPECT_EQ(sjis::FromUtf8("\xE8\xA8\xAD\xE5\xAE\x9A"), "設定");
  // A character CP932 lacks (U+00E9) becomes "?"; so does a broken UTF-8 sequence.
  EXPECT_EQ(sjis::FromUtf8("caf\xC3\xA9!"), "caf?!");
  EXPECT_EQ(sjis::FromUtf8("a\xE8\xA8z"), "a?z");
  // A lone lead byte at the end of CP932 text becomes "?".
  EXPECT_EQ(sjis::ToUtf8("ab\x83"), "ab?");
  EXPECT_EQ(sjis::FromEncoding("caf\xE9", "ISO-8859-1"), "caf?");
}

// A lead byte pairs only with a trail byte; before anything else it stands alone and
// the byte after it keeps its meaning (a line feed stays a line break).
TEST(Sjis, LeadByteWithoutTrailStandsAlone) {
  const struct {
    std::string text;
    std::size_t length;  // of the character at 0
  } lengths[] = {
      {"\x81\n", 1},
      {"\x81 ", 1},
      {"\x81-", 1},
      {"\x81\x7F", 1},
      {"\x81\xFD", 1},
      {"\x81", 1},
      {std::string("\x81\0", 2), 1},
      {"\x81\x40", 2},
      {"\x81\x7E", 2},
      {"\x81\x80", 2},
      {"\xFC\xFC", 2},
  };
  for (const auto& c : lengths) EXPECT_EQ(sjis::CharLength(c.text, 0), c.length) << testing::PrintToString(c.text);

  const struct {
    const char* cp932;
    const char* utf8;
  } conversions[] = {
      {"文字列入力:A\x81\n(21,22) へ移動\n",
       "\xE6\x96\x87\xE5\xAD\x97\xE5\x88\x97\xE5\x85\xA5\xE5\x8A\x9B:A?\n(21,22) "
       "\xE3\x81\xB8\xE7\xA7\xBB\xE5\x8B\x95\n"},
      {"A\x81\n-----", "A?\n-----"},
      {"\x81-----", "?-----"},
      {"\xE0 x", "? x"},
  };
  for (const auto& c : conversions) EXPECT_EQ(sjis::ToUtf8(c.cp932), c.utf8) << c.cp932;

  EXPECT_EQ(sjis::FindChar("a\x81\nb", '\n'), 2u);
  EXPECT_EQ(sjis::Find("a\x81,b", ","), 2u);
  EXPECT_EQ(sjis::Truncate("ab\x81\n", 3), "ab\x81");
}

TEST(Trace, CaptureCollectsCp932) {
  trace::Capture capture;
  trace::Printf("%sを読み込み\n", "a.dat");
  trace::Write("end\n");
  EXPECT_EQ(capture.Text(), "a.datを読み込み\nend\n");
}

}  // namespace
