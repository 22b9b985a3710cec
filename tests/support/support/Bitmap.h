// 24-bit bitmap files, the kind the template images are: a 40-byte header, the bottom
// row first, each row padded to four bytes. Standard C++ only, so that the fuzz
// targets (built without the test framework) and the Windows tier use it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace test {

// The file's bytes; rgb(x, y) gives the colour at x, y (y counted from the top) as
// 0xRRGGBB.
template <typename Rgb>
std::string Bitmap24(int width, int height, Rgb&& rgb) {
  const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
  const std::uint32_t imageBytes = stride * static_cast<std::uint32_t>(height);
  std::string out;
  out.reserve(54 + imageBytes);
  const auto put = [&out](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  out += "BM";
  put(54 + imageBytes, 4);  // file size
  put(0, 4);
  put(54, 4);  // where the pixels start
  put(40, 4);  // header size
  put(static_cast<std::uint32_t>(width), 4);
  put(static_cast<std::uint32_t>(height), 4);  // positive: bottom row first
  put(1, 2);                                   // planes
  put(24, 2);                                  // bits per pixel
  put(0, 4);                                   // not compressed
  put(imageBytes, 4);
  put(0, 4);  // no scale given: the pixels are meant as they are
  put(0, 4);
  put(0, 4);  // no palette
  put(0, 4);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t colour = static_cast<std::uint32_t>(rgb(x, y));
      put(colour & 0xFF, 1);
      put((colour >> 8) & 0xFF, 1);
      put((colour >> 16) & 0xFF, 1);
    }
    out.append(stride - static_cast<std::uint32_t>(width) * 3, '\0');
  }
  return out;
}

// The file of an image that holds BGR rows (Row(y), top row first), as captures do.
template <typename Image>
std::string Bitmap24Of(const Image& image) {
  return Bitmap24(image.width, image.height, [&image](int x, int y) {
    const auto* p = image.Row(y) + static_cast<std::size_t>(x) * 3;
    return (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
  });
}

}  // namespace test
