#include "sjis/Sjis.h"

#include "sjis/Utf8.h"

namespace sjis {

std::size_t CharLength(std::string_view text, std::size_t pos) {
  if (pos + 1 < text.size() && IsLeadByte(static_cast<unsigned char>(text[pos])) &&
      IsTrailByte(static_cast<unsigned char>(text[pos + 1])))
    return 2;
  return 1;
}

std::size_t Find(std::string_view haystack, std::string_view needle) {
  // Stops once the needle no longer fits, which also ends the walk at the last byte.
  for (std::size_t pos = 0;; pos += CharLength(haystack, pos)) {
    if (haystack.size() - pos < needle.size()) return std::string_view::npos;
    if (haystack.compare(pos, needle.size(), needle) == 0) return pos;
  }
}

std::size_t FindChar(std::string_view text, char c) {
  for (std::size_t pos = 0; pos < text.size(); pos += CharLength(text, pos))
    if (text[pos] == c) return pos;
  return std::string_view::npos;
}

std::string_view Truncate(std::string_view text, std::size_t maxBytes) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t len = CharLength(text, pos);
    if (pos + len > maxBytes) break;
    pos += len;
  }
  return text.substr(0, pos);
}

std::string ToUpper(std::string_view text) {
  std::string out(text);
  for (std::size_t pos = 0; pos < out.size();) {
    const auto c = static_cast<unsigned char>(out[pos]);
    const std::size_t len = CharLength(out, pos);
    if (len == 1) {
      if (c >= 'a' && c <= 'z') out[pos] = static_cast<char>(c - 'a' + 'A');
    } else if (c == 0x82) {
      // Full-width ａ..ｚ are 0x8281..0x829A; Ａ..Ｚ are 0x8260..0x8279.
      const auto t = static_cast<unsigned char>(out[pos + 1]);
      if (t >= 0x81 && t <= 0x9A) out[pos + 1] = static_cast<char>(t - 0x21);
    }
    pos += len;
  }
  return out;
}

std::string EscapeControls(std::string_view utf8) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(utf8.size());
  const auto escape = [&](unsigned value) {
    out += "\\x";
    out += kHex[value >> 4];
    out += kHex[value & 0xF];
  };
  for (std::size_t pos = 0; pos < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[pos]);
    if (c < 0x80) {
      if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F)
        escape(c);
      else
        out += static_cast<char>(c);
      ++pos;
      continue;
    }
    // A stray continuation byte, a cut sequence, an overlong form: a terminal in another
    // mode might still read such a byte as a control, so it shows as a number.
    const Utf8Char ch = DecodeUtf8(utf8.substr(pos));
    if (ch.length == 0) {
      escape(c);
      ++pos;
      continue;
    }
    if (ch.codePoint < 0xA0)
      escape(static_cast<unsigned>(ch.codePoint));  // U+0080..U+009F, shown by its number
    else
      out.append(utf8, pos, ch.length);
    pos += ch.length;
  }
  return out;
}

}  // namespace sjis
