// File names on Windows: the system keeps them as UTF-8 bytes, and hands them to the wide
// (UTF-16) API, whatever the system's ANSI code page.
#pragma once

#include <string>
#include <string_view>

namespace sjis {

std::wstring WideFileName(std::string_view utf8);
std::string FileNameFromWide(std::wstring_view wide);

}  // namespace sjis
