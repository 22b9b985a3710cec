// The file-system side of the reader, on Windows: the name (UTF-8 bytes, as the POSIX
// side takes the file system's bytes) is opened through the wide API, so any name the
// file system holds can be read whatever the ANSI code page.
#include <windows.h>

#include <memory>
#include <string>

#include "sjis/Sjis.h"
#include "sjis/TextFile.h"
#include "sjis/WideFileName.h"

namespace sjis {
namespace {

struct HandleCloser {
  void operator()(HANDLE h) const { CloseHandle(h); }
};

bool Fail(FileError* error, FileError why) {
  if (error) *error = why;
  return false;
}

}  // namespace

bool ReadFileBytes(const std::string& fileName, std::size_t maxBytes, std::string& out, FileError* error) {
  const std::wstring name = WideFileName(fileName);
  if (name.empty()) return Fail(error, FileError::Open);
  // FILE_FLAG_BACKUP_SEMANTICS lets a folder open, so that it is told apart from a
  // missing file. Opening never waits: a device or pipe is refused below unread.
  const HANDLE raw = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (raw == INVALID_HANDLE_VALUE) return Fail(error, FileError::Open);
  const std::unique_ptr<void, HandleCloser> file(raw);
  if (GetFileType(raw) != FILE_TYPE_DISK) return Fail(error, FileError::NotRegular);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(raw, &info)) return Fail(error, FileError::Read);
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return Fail(error, FileError::NotRegular);
  const unsigned long long size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (size > maxBytes) return Fail(error, FileError::TooLarge);
  std::string data;
  data.reserve(static_cast<std::size_t>(size));
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(raw, buffer, sizeof buffer, &n, nullptr)) return Fail(error, FileError::Read);
    if (n == 0) break;
    // The file may grow while it is read; the limit holds for what is read.
    if (data.size() + n > maxBytes) return Fail(error, FileError::TooLarge);
    data.append(buffer, n);
  }
  out = std::move(data);
  if (error) *error = FileError::None;
  return true;
}

std::string FileNameForDisplay(std::string_view fileName) { return FromUtf8(fileName); }

}  // namespace sjis
