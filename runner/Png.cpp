#include "Png.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace runner {
namespace {

// libpng reports errors by longjmp; nothing with a destructor may live between the
// setjmp and the calls that can jump, so this part holds only plain data.
bool WriteRows(std::FILE* file, int width, int height, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_init_io(png, file);
  // Screens are large and mostly flat: a fast level keeps a full-HD picture well under
  // a second and still small.
  png_set_compression_level(png, 3);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const desktop::Image& image, std::string& error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3) {
    error = "no picture to write to " + path;
    return false;
  }
  // libpng wants RGB; the capture is BGR.
  std::vector<png_byte> rgb(image.pixels.begin(), image.pixels.end());
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) std::swap(rgb[i], rgb[i + 2]);
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y)
    rows[static_cast<std::size_t>(y)] =
        rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 3;

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = WriteRows(file, image.width, image.height, rows.data());
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    error = "cannot write " + path;
    std::remove(path.c_str());
    return false;
  }
  return true;
}

desktop::Image Crop(const desktop::Image& image, int left, int top, int width, int height) {
  desktop::Image out;
  const int x0 = std::max(left, 0);
  const int y0 = std::max(top, 0);
  // In 64 bits: a script's rectangle can sit anywhere in the int range.
  const int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(left) + width, image.width));
  const int y1 = static_cast<int>(std::min<long long>(static_cast<long long>(top) + height, image.height));
  if (x1 <= x0 || y1 <= y0) return out;
  out.Resize(x1 - x0, y1 - y0);
  for (int y = y0; y < y1; ++y)
    std::copy_n(image.Row(y) + static_cast<std::size_t>(x0) * 3, static_cast<std::size_t>(x1 - x0) * 3,
                out.Row(y - y0));
  return out;
}

}  // namespace runner
