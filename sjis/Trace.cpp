#include "sjis/Trace.h"

#include <cstdarg>
#include <vector>

#include "sjis/Sjis.h"

namespace trace {
namespace {
std::FILE* output = nullptr;  // nullptr means stdout
Capture* active = nullptr;
}  // namespace

void SetOutput(std::FILE* stream) { output = stream; }

void Write(const std::string& cp932) {
  if (active) {
    active->text_ += cp932;
    return;
  }
  std::FILE* out = output ? output : stdout;
  // Traces echo script names and lines, which may hold escape sequences: the terminal
  // sees them escaped, never obeys them. A capture keeps the bytes as they were.
  const std::string utf8 = sjis::EscapeControls(sjis::ToUtf8(cp932));
  std::fwrite(utf8.data(), 1, utf8.size(), out);
  std::fflush(out);
}

void Printf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string text;
  if (n > 0) {
    std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), fmt, args);
    text.assign(buffer.data(), static_cast<std::size_t>(n));
  }
  va_end(args);
  Write(text);
}

Capture::Capture() : previous_(active) { active = this; }
Capture::~Capture() { active = previous_; }

}  // namespace trace
