#include "sjis/Numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace sjis {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void SkipSpace(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
}

bool ReadInt(std::string_view text, std::size_t& pos, std::int32_t& out) {
  std::size_t i = pos;
  SkipSpace(text, i);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t digits = i;
  // Room for the magnitude of the smallest int32_t, which is one more than the largest.
  const std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + (negative ? 1 : 0);
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > limit) return false;
  }
  if (i == digits) return false;
  out = static_cast<std::int32_t>(negative ? -value : value);
  pos = i;
  return true;
}

bool ReadDouble(std::string_view text, std::size_t& pos, double& out) {
  std::size_t i = pos;
  SkipSpace(text, i);
  // from_chars takes no plus sign; it reads the same digits regardless of the locale.
  if (i < text.size() && text[i] == '+' && !(i + 1 < text.size() && text[i + 1] == '-')) ++i;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
  if (error != std::errc() || !std::isfinite(value)) return false;
  out = value;
  pos = static_cast<std::size_t>(end - text.data());
  return true;
}

}  // namespace

int ScanNumbers(std::string_view text, std::string_view format, std::initializer_list<ScanTarget> targets) {
  std::size_t pos = 0;
  int count = 0;
  const ScanTarget* target = targets.begin();
  for (std::size_t f = 0; f < format.size(); ++f) {
    const char c = format[f];
    if (IsSpace(c)) {
      SkipSpace(text, pos);
    } else if (c == '%' && format.substr(f, 2) == "%d") {
      if (target == targets.end() || !std::holds_alternative<std::int32_t*>(*target)) return count;
      if (!ReadInt(text, pos, *std::get<std::int32_t*>(*target))) return count;
      ++target;
      ++count;
      f += 1;
    } else if (c == '%' && format.substr(f, 3) == "%lf") {
      if (target == targets.end() || !std::holds_alternative<double*>(*target)) return count;
      if (!ReadDouble(text, pos, *std::get<double*>(*target))) return count;
      ++target;
      ++count;
      f += 2;
    } else {
      if (pos >= text.size() || text[pos] != c) return count;
      ++pos;
    }
  }
  return count;
}

}  // namespace sjis
