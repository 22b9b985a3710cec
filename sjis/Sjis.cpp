#include "sjis/Sjis.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <memory>
#include <utility>
#include <vector>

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

  // Converts text; an input sequence that cannot be converted is replaced by "?",
  // skipping unitBytes(input) bytes of it.
  template <typename SkipFn>
  std::string Convert(std::string_view text, SkipFn skip) {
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
      out.push_back('?');
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

 private:
  iconv_t cd_;
};

std::size_t Utf8SequenceLength(std::string_view s) {
  const auto c = static_cast<unsigned char>(s[0]);
  std::size_t n = 1;
  if (c >= 0xF0) n = 4;
  else if (c >= 0xE0) n = 3;
  else if (c >= 0xC0) n = 2;
  // Never skip past a byte that cannot continue the sequence.
  for (std::size_t i = 1; i < n; ++i)
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return i;
  return n;
}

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
  return Converter("UTF-8", "CP932").Convert(cp932, [](std::string_view s) { return CharLength(s, 0); });
}

std::string FromUtf8(std::string_view utf8) { return Converter("CP932", "UTF-8").Convert(utf8, Utf8SequenceLength); }

std::string FromEncoding(std::string_view text, const char* encoding) {
  Iconv& cv = Converter("CP932", encoding);
  if (!cv.ok()) return std::string(text);
  return cv.Convert(text, [](std::string_view) { return std::size_t{1}; });
}

}  // namespace sjis
