// A read-only view of an 8-bit BGR picture: bytes blue, green, red, rows top first, any
// row stride. The matcher's core works on these and on nothing platform-specific.
#pragma once

#include <cstddef>
#include <cstdint>

#include "desktop/Image.h"

namespace desktop::match {

struct ImageView {
  const std::uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  std::size_t stride = 0;  // bytes from the start of one row to the next

  static ImageView Of(const Image& image) {
    return {image.pixels.data(), image.width, image.height, static_cast<std::size_t>(image.width) * 3};
  }
  const std::uint8_t* Row(int y) const { return data + static_cast<std::size_t>(y) * stride; }
  // Rows first .. first + count - 1.
  ImageView Rows(int first, int count) const { return {Row(first), width, count, stride}; }
  std::size_t Samples() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3; }
};

}  // namespace desktop::match
