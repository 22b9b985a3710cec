#include "TemplateFile.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "sjis/TextFile.h"

// One implementation of the header-only decoder, with only the formats a template
// comes in, and without its own file handling: the file is read here.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#include <stb/stb_image.h>

namespace desktop::match {
namespace {

// Through the reader of user files: a FIFO or a device named like a template must not
// hang or exhaust the program.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& bytes) {
  std::string data;
  if (!sjis::ReadFileBytes(path, sjis::kMaxImageFileBytes, data)) return false;
  bytes.assign(data.begin(), data.end());
  return true;
}

std::uint32_t Le(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes; i-- > 0;) v = v << 8 | b[at + static_cast<std::size_t>(i)];
  return v;
}

// The decoder reads missing pixel bytes of an uncompressed BMP as zeros; a file cut
// short is rather refused, as a broken file.
bool BmpCutShort(const std::vector<unsigned char>& b) {
  if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return false;
  const std::uint32_t headerSize = Le(b, 14, 4);
  const bool core = headerSize == 12;  // the oldest header: 16-bit sizes
  if (!core && b.size() < 34) return true;
  const std::uint64_t width = core ? Le(b, 18, 2) : Le(b, 18, 4);
  const std::int64_t height = core ? static_cast<std::int16_t>(Le(b, 20, 2)) : static_cast<std::int32_t>(Le(b, 22, 4));
  const std::uint64_t bits = core ? Le(b, 24, 2) : Le(b, 28, 2);
  const std::uint32_t compression = core ? 0 : Le(b, 30, 4);
  if (compression != 0 && compression != 3) return false;  // compressed: the decoder judges
  const std::uint64_t rowBytes = (width * bits + 31) / 32 * 4;
  const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
  if (rowBytes != 0 && rows > b.size() / rowBytes) return true;  // and no overflow below
  return Le(b, 10, 4) + rowBytes * rows > b.size();
}

}  // namespace

bool ReadTemplateFile(const std::string& path, Image& out) {
  out.Resize(0, 0);
  try {
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(path, bytes) || bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX))
      return false;
    if (BmpCutShort(bytes)) return false;
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> rgb(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 3),
        &stbi_image_free);
    if (!rgb || width <= 0 || height <= 0) return false;
    out.Resize(width, height);
    const unsigned char* from = rgb.get();
    std::uint8_t* to = out.pixels.data();
    for (std::size_t i = 0; i < out.pixels.size(); i += 3) {  // RGB to BGR
      to[i] = from[i + 2];
      to[i + 1] = from[i + 1];
      to[i + 2] = from[i];
    }
    return true;
  } catch (const std::bad_alloc&) {
    out = Image{};
    return false;
  }
}

}  // namespace desktop::match
