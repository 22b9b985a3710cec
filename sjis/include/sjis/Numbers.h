// Reading numbers out of script and step-file lines as the formatted scan does
// ("MOV %d,%d"), except that a number that does not fit is never read as another one.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <variant>

namespace sjis {

using ScanTarget = std::variant<std::int32_t*, double*>;

// Matches text against format as sscanf does for a format made of %d (into an
// int32_t), %lf (into a double), white space (any amount, none included) and literal
// bytes; each number may be preceded by white space and carry a sign, and %lf reads
// a decimal number with optional fraction and exponent. Returns how many numbers were
// read and stored, in order; the reading stops at the first mismatch. A number outside
// its type's range, and a %lf that is not finite (nan, inf, 1e999), is a mismatch:
// it and the targets after it stay untouched.
int ScanNumbers(std::string_view text, std::string_view format, std::initializer_list<ScanTarget> targets);

}  // namespace sjis
