// Conversion at the edges on Windows, through the platform's code page 932 tables
// (MultiByteToWideChar / WideCharToMultiByte). Code page 932 is named explicitly, so
// the result does not depend on the system's ANSI code page.
#include <windows.h>

#include <cstring>
#include <string>
#include <string_view>

#include "Utf8Sequence.h"
#include "sjis/Sjis.h"

namespace sjis {
namespace {

constexpr UINT kCp932 = 932;

// Decodes text of code page cp into UTF-16; false when some sequence is invalid.
bool Decode(UINT cp, std::string_view text, std::u16string& out) {
  out.clear();
  if (text.empty()) return true;
  const int inLength = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, text.data(), inLength, nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<std::size_t>(n));
  MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, text.data(), inLength, reinterpret_cast<wchar_t*>(out.data()), n);
  return true;
}

// Decodes text, turning each sequence that does not decode into "?": whole text first,
// and only on failure piece by piece.
template <typename LengthFn>
std::u16string DecodeLenient(UINT cp, std::string_view text, LengthFn length) {
  std::u16string out;
  if (Decode(cp, text, out)) return out;
  out.clear();
  std::u16string piece;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t n = length(text.substr(pos));
    if (Decode(cp, text.substr(pos, n), piece))
      out += piece;
    else
      out.push_back(u'?');
    pos += n;
  }
  return out;
}

// Encodes UTF-16 into code page cp; characters the code page lacks become "?" (no
// "best fit" look-alikes: é must not turn into e).
std::string Encode(UINT cp, std::u16string_view text) {
  if (text.empty()) return {};
  const auto* in = reinterpret_cast<const wchar_t*>(text.data());
  const int inLength = static_cast<int>(text.size());
  const DWORD flags = cp == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* defaultChar = cp == CP_UTF8 ? nullptr : "?";
  const int n = WideCharToMultiByte(cp, flags, in, inLength, nullptr, 0, defaultChar, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(cp, flags, in, inLength, out.data(), n, defaultChar, nullptr);
  return out;
}

std::u16string FromCp932(std::string_view cp932) {
  return DecodeLenient(kCp932, cp932, [](std::string_view s) { return CharLength(s, 0); });
}

// Lone surrogates cannot be encoded; they become "?" like any other missing character.
std::u16string WithoutLoneSurrogates(std::u16string_view text) {
  std::u16string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char16_t c = out[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const bool low = c >= 0xDC00 && c <= 0xDFFF;
    if (high && i + 1 < out.size() && out[i + 1] >= 0xDC00 && out[i + 1] <= 0xDFFF) {
      ++i;
    } else if (high || low) {
      out[i] = u'?';
    }
  }
  return out;
}

UINT CodePageOf(const char* encoding) {
  const struct {
    const char* name;
    UINT codePage;
  } known[] = {{"UTF-8", CP_UTF8},    {"ISO-8859-1", 28591},     {"CP932", kCp932},
               {"SHIFT_JIS", kCp932}, {"ANSI_X3.4-1968", 20127}, {"US-ASCII", 20127}};
  for (const auto& k : known)
    if (_stricmp(k.name, encoding) == 0) return k.codePage;
  return 0;
}

}  // namespace

std::string ToUtf8(std::string_view cp932) { return Encode(CP_UTF8, FromCp932(cp932)); }

std::string FromUtf8(std::string_view utf8) { return Encode(kCp932, DecodeLenient(CP_UTF8, utf8, Utf8SequenceLength)); }

std::u16string ToUtf16(std::string_view cp932) { return FromCp932(cp932); }

std::string FromUtf16(std::u16string_view utf16) { return Encode(kCp932, WithoutLoneSurrogates(utf16)); }

std::string FromEncoding(std::string_view text, const char* encoding) {
  const UINT cp = CodePageOf(encoding);
  if (cp == 0) return std::string(text);
  return Encode(kCp932, DecodeLenient(cp, text, [](std::string_view) { return std::size_t{1}; }));
}

}  // namespace sjis
