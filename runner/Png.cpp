#include "Png.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <new>
#include <vector>

#include "OutputFile.h"

namespace runner {
namespace {

struct Encoded {
  std::string bytes;
  bool full = false;  // memory ran out: no exception may cross libpng's C frames
};

void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Encoded*>(png_get_io_ptr(png));
  if (out->full) return;
  try {
    out->bytes.append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    out->full = true;
  }
}

void Flush(png_structp) {}

// libpng reports errors by longjmp; nothing with a destructor may live between the
// setjmp and the calls that can jump, so this part holds only plain data.
bool WriteRows(Encoded* encoded, int width, int height, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, encoded, Append, Flush);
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

  // Encoded in memory and then written as a new file: a planted link or FIFO of the
  // picture's name is replaced, never followed.
  Encoded encoded;
  if (!WriteRows(&encoded, image.width, image.height, rows.data()) || encoded.full) {
    error = "cannot encode the picture " + path;
    return false;
  }
  return WriteNewFile(path, encoded.bytes, error);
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
