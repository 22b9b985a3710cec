#include "sjis/Sjis.h"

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

}  // namespace sjis
