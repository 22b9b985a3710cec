#include <gtest/gtest.h>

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

TEST(Trace, CaptureCollectsCp932) {
  trace::Capture capture;
  trace::Printf("%sを読み込み\n", "a.dat");
  trace::Write("end\n");
  EXPECT_EQ(capture.Text(), "a.datを読み込み\nend\n");
}

}  // namespace
