// The strict UTF-8 decoder: every boundary of the encoding, on both sides.
#include <gtest/gtest.h>

#include <string_view>

#include "sjis/Utf8.h"

namespace {

struct Utf8Case {
  std::string_view bytes;
  char32_t codePoint;
  std::size_t length;
};

constexpr Utf8Case kCharacters[] = {
    {"A", U'A', 1},
    {std::string_view("\0", 1), 0, 1},
    {"\x7F", 0x7F, 1},
    {"\xC2\x80", 0x80, 2},  // the least two-byte code point
    {"\xDF\xBF", 0x7FF, 2},
    {"\xE0\xA0\x80", 0x800, 3},   // the least three-byte code point
    {"\xED\x9F\xBF", 0xD7FF, 3},  // just below the surrogates
    {"\xEE\x80\x80", 0xE000, 3},  // just above them
    {"\xEF\xBF\xBF", 0xFFFF, 3},
    {"\xF0\x90\x80\x80", 0x10000, 4},  // the least four-byte code point
    {"\xF0\x9F\x98\x80", 0x1F600, 4},
    {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},  // the last code point
    {"\xC3\xA9Z", 0xE9, 2},             // what follows the character is not taken
    {"\xE3\x81\x82\xE3\x81\x84", 0x3042, 3},
};

constexpr std::string_view kNotCharacters[] = {
    "",
    // overlong forms
    "\xC0\x80",
    "\xC1\xBF",
    "\xE0\x80\x80",
    "\xE0\x9F\xBF",
    "\xF0\x80\x80\x80",
    "\xF0\x8F\xBF\xBF",
    // surrogates
    "\xED\xA0\x80",
    "\xED\xBF\xBF",
    // beyond U+10FFFF
    "\xF4\x90\x80\x80",
    "\xF5\x80\x80\x80",
    "\xF7\xBF\xBF\xBF",
    "\xF8\x88\x80\x80\x80",
    "\xFF",
    // cut short, at the end of the text or by a byte that cannot continue it
    "\xC3",
    "\xE3\x81",
    "\xF0\x9F\x98",
    "\xC3\x41",
    "\xE3\x41\x82",
    "\xE3\x81\xC3\xA9",
    "\xF0\x9F\x98\x41",
    // a continuation byte where a character starts
    "\x80",
    "\xBF\x41",
};

TEST(Utf8, DecodesEveryFormOfACharacterAndTakesOnlyItsBytes) {
  for (const Utf8Case& c : kCharacters) {
    const sjis::Utf8Char got = sjis::DecodeUtf8(c.bytes);
    EXPECT_EQ(got.length, c.length) << testing::PrintToString(c.bytes);
    EXPECT_EQ(got.codePoint, c.codePoint) << testing::PrintToString(c.bytes);
  }
}

TEST(Utf8, RejectsOverlongFormsSurrogatesLargeCodePointsAndBrokenSequences) {
  for (const std::string_view bytes : kNotCharacters)
    EXPECT_EQ(sjis::DecodeUtf8(bytes).length, 0u) << testing::PrintToString(bytes);
}

}  // namespace
