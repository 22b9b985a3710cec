// Pieces of pictures for the tests: a template cut from a picture they show. Any image
// type with width, height, Resize and BGR rows (Row(y), top row first) will do, so
// that this stays free of the desktop library.
#pragma once

#include <algorithm>
#include <cstddef>

namespace test {

// The width x height piece whose top left corner is (left, top); it must lie inside.
template <typename Image>
Image Cut(const Image& from, int left, int top, int width, int height) {
  Image out;
  out.Resize(width, height);
  for (int y = 0; y < height; ++y)
    std::copy_n(from.Row(top + y) + static_cast<std::size_t>(left) * 3, static_cast<std::size_t>(width) * 3,
                out.Row(y));
  return out;
}

}  // namespace test
