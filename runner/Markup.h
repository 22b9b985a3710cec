// Text for XML and HTML files: escaped, and valid UTF-8 with only the characters that
// XML 1.0 allows.
#pragma once

#include <string>
#include <string_view>

namespace runner {

// Escapes & < > " ' and replaces what XML cannot hold (control characters other than
// tab, line feed and carriage return; broken UTF-8; U+FFFE, U+FFFF) with U+FFFD.
std::string EscapeMarkup(std::string_view utf8);

}  // namespace runner
