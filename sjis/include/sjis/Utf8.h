// Reading UTF-8 text one character at a time, strictly: text from outside (reports,
// names, the converters' input) is checked here before anything trusts it.
#pragma once

#include <cstddef>
#include <string_view>

namespace sjis {

struct Utf8Char {
  char32_t codePoint = 0;
  std::size_t length = 0;  // bytes taken; 0 when the text does not start with a character
};

// The character that text starts with. Only the shortest form of a code point is a
// character: overlong forms, surrogates (U+D800 to U+DFFF), code points beyond U+10FFFF,
// a sequence cut short and a stray continuation byte all give length 0, as does empty
// text.
Utf8Char DecodeUtf8(std::string_view text);

}  // namespace sjis
