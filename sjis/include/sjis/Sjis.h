// Shift-JIS (code page 932) text helpers. Text inside the system is CP932 bytes in
// std::string; these helpers convert at the edges and search by whole characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sjis {

// True for a byte that starts a double-byte character (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// True for a byte that can end a double-byte character (0x40-0x7E, 0x80-0xFC).
constexpr bool IsTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// Length in bytes of the character starting at text[pos]: 2 for a lead byte followed
// by a trail byte, otherwise 1. A lead byte before any other byte (a line feed, a
// space, the end) stands alone, so the byte after it is never swallowed.
std::size_t CharLength(std::string_view text, std::size_t pos);

// Position of the first occurrence of needle in haystack that starts on a character
// boundary, or npos. An empty needle is found at 0.
std::size_t Find(std::string_view haystack, std::string_view needle);

// Position of the first single-byte character c (c < 0x80) on a character boundary, or npos.
std::size_t FindChar(std::string_view text, char c);

// The longest prefix of at most maxBytes bytes that does not end inside a character.
std::string_view Truncate(std::string_view text, std::size_t maxBytes);

// Upper-cases a to z and the full-width letters (Ａ..Ｚ from ａ..ｚ); other characters
// are kept. The second byte of a double-byte character is never touched.
std::string ToUpper(std::string_view text);

// UTF-8 text as it may go to a terminal: control characters (C0 but tab and line feed,
// DEL, C1 such as the 8-bit CSI) and bytes that are not UTF-8 become "\x1b"-style
// escapes, so that a name cannot move the cursor or clear the screen. Backslashes
// stay as they are: Windows paths would read worse for little gain.
std::string EscapeControls(std::string_view utf8);

// Conversion at the edges. Bytes or characters that the other side cannot hold
// become "?". Each thread keeps its converters open, so a conversion costs the same
// however many came before it.
std::string ToUtf8(std::string_view cp932);
std::string FromUtf8(std::string_view utf8);
// UTF-16, the text of the Windows wide API (little-endian code units).
std::u16string ToUtf16(std::string_view cp932);
std::string FromUtf16(std::u16string_view utf16);
// Converts from another encoding named as iconv names it (for example a text
// property's charset or the C library's message encoding); the text unchanged when
// the encoding is unknown.
std::string FromEncoding(std::string_view text, const char* encoding);

}  // namespace sjis
