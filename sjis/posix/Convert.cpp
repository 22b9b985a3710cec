// Conversion at the edges on Linux and other POSIX systems, through iconv.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Utf8Sequence.h"
#include "sjis/Sjis.h"

namespace sjis {

namespace {

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts text; an input sequence that cannot be converted is replaced by "?" (in
  // the target's bytes: replacement), skipping skip(input) bytes of it.
  template <typename SkipFn>
  std::string Convert(std::string_view text, SkipFn skip, std::string_view replacement = "?") {
    std::string out;
    if (!ok()) return out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> buffer(text.size() * 4 + 16);
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    while (inLeft > 0) {
      char* outPtr = buffer.data();
      std::size_t outLeft = buffer.size();
      const std::size_t r = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
      out.append(buffer.data(), static_cast<std::size_t>(outPtr - buffer.data()));
      if (r != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: an unconvertible or truncated sequence.
      const std::size_t n = std::min(inLeft, skip(std::string_view(in, inLeft)));
      in += n;
      inLeft -= n;
      out.append(replacement);
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

 private:
  iconv_t cd_;
};

// The converter from one encoding to another, opened once per thread: opening one
// costs far more than converting a line.
Iconv& Converter(const char* to, const char* from) {
  thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<Iconv>> open;
  std::unique_ptr<Iconv>& cv = open[{to, from}];
  if (!cv) cv = std::make_unique<Iconv>(to, from);
  return *cv;
}

}  // namespace

std::string ToUtf8(std::string_view cp932) {
  Iconv& cv = Converter("UTF-8", "CP932");
  return cv.Convert(cp932, [](std::string_view s) { return CharLength(s, 0); });
}

std::string FromUtf8(std::string_view utf8) {
  Iconv& cv = Converter("CP932", "UTF-8");
  return cv.Convert(utf8, Utf8SequenceLength);
}

std::u16string ToUtf16(std::string_view cp932) {
  Iconv& cv = Converter("UTF-16LE", "CP932");
  const std::string bytes = cv.Convert(
      cp932, [](std::string_view s) { return CharLength(s, 0); }, std::string_view("?\0", 2));
  std::u16string out(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  return out;
}

std::string FromUtf16(std::u16string_view utf16) {
  std::string bytes;
  bytes.reserve(utf16.size() * 2);
  for (const char16_t unit : utf16) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  Iconv& cv = Converter("CP932", "UTF-16LE");
  // A lone surrogate is skipped as one unit.
  return cv.Convert(bytes, [](std::string_view) { return std::size_t{2}; });
}

std::string FromEncoding(std::string_view text, const char* encoding) {
  Iconv& cv = Converter("CP932", encoding);
  if (!cv.ok()) return std::string(text);
  return cv.Convert(text, [](std::string_view) { return std::size_t{1}; });
}

}  // namespace sjis
