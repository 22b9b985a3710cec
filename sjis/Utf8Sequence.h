// Shared by both platforms' converters.
#pragma once

#include <cstddef>
#include <string_view>

namespace sjis {

// Length of the UTF-8 sequence at the start of s (not empty), never past a byte that
// cannot continue it, so that one broken sequence becomes one "?".
inline std::size_t Utf8SequenceLength(std::string_view s) {
  const auto c = static_cast<unsigned char>(s[0]);
  std::size_t n = 1;
  if (c >= 0xF0)
    n = 4;
  else if (c >= 0xE0)
    n = 3;
  else if (c >= 0xC0)
    n = 2;
  for (std::size_t i = 1; i < n; ++i)
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return i;
  return n;
}

}  // namespace sjis
