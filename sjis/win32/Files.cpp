// Folders, arguments and streams on Windows: always through the wide (UTF-16) API,
// since the "A" API would read names in the system's ANSI code page; the names are kept
// as UTF-8.
// clang-format off
#include <windows.h>
#include <shellapi.h>  // after windows.h, which it needs
// clang-format on
#include "sjis/Files.h"

#include <fcntl.h>
#include <io.h>

#include <memory>

#include "sjis/WideFileName.h"

namespace sjis {
namespace {

struct FindCloser {
  void operator()(HANDLE h) const { FindClose(h); }
};

}  // namespace

std::wstring WideFileName(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string FileNameFromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, out.data(), n, nullptr, nullptr);
  return out;
}

std::vector<std::string> FolderEntries(std::string_view folder) {
  std::vector<std::string> names;
  std::wstring pattern = WideFileName(folder);
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW data;
  const HANDLE first = FindFirstFileW(pattern.c_str(), &data);
  if (first == INVALID_HANDLE_VALUE) return names;
  std::unique_ptr<void, FindCloser> find(first);
  do {
    const std::wstring_view name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(FileNameFromWide(data.cFileName));
  } while (FindNextFileW(first, &data));
  return names;
}

std::vector<std::string> CommandLineArguments(int, char**) {
  // argv holds the arguments in the ANSI code page, which loses Japanese names on a
  // system whose code page is not 932; the wide command line keeps them.
  std::vector<std::string> args;
  int count = 0;
  std::unique_ptr<LPWSTR, decltype(&LocalFree)> argv(CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
  if (!argv) return args;
  for (int i = 1; i < count; ++i) args.push_back(FileNameFromWide(argv.get()[i]));
  return args;
}

void PrepareStandardStreams() {
  // Fails harmlessly when there is no console (output redirected, window program).
  SetConsoleOutputCP(CP_UTF8);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace sjis
