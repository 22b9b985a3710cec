#include "StepFileSystem.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "sjis/Sjis.h"
#include "sjis/WideFileName.h"

namespace plotwick {
namespace {

// The system's text for an error, without the line end it comes with.
std::string ErrorText(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return "error " + std::to_string(error);
  std::u16string message(reinterpret_cast<const char16_t*>(text), length);
  LocalFree(text);
  while (!message.empty() && (message.back() == u'\r' || message.back() == u'\n' || message.back() == u' '))
    message.pop_back();
  return sjis::FromUtf16(message);
}

}  // namespace

struct ReplacementFile::Impl {
  std::wstring target;
  std::wstring tempPath;
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD error = 0;

  bool Fail() {
    error = GetLastError();
    return false;
  }
};

ReplacementFile::ReplacementFile(const std::string& path) : impl_(std::make_unique<Impl>()) {
  impl_->target = sjis::WideFileName(path);
}

ReplacementFile::~ReplacementFile() {
  if (impl_->file != INVALID_HANDLE_VALUE) CloseHandle(impl_->file);
  if (!impl_->tempPath.empty()) DeleteFileW(impl_->tempPath.c_str());
}

bool ReplacementFile::Create() {
  const std::size_t slash = impl_->target.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? std::wstring(L".") : impl_->target.substr(0, slash + 1);
  // Creates an empty file with a name of its own in the target's folder.
  wchar_t temp[MAX_PATH + 16];
  if (GetTempFileNameW(folder.c_str(), L"pw", 0, temp) == 0) return impl_->Fail();
  impl_->tempPath = temp;
  impl_->file = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return impl_->file != INVALID_HANDLE_VALUE || impl_->Fail();
}

bool ReplacementFile::Write(std::string_view data) {
  while (!data.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
    if (!WriteFile(impl_->file, data.data(), chunk, &written, nullptr)) return impl_->Fail();
    data.remove_prefix(written);
  }
  return true;
}

bool ReplacementFile::Commit() {
  if (!FlushFileBuffers(impl_->file)) return impl_->Fail();
  const HANDLE file = std::exchange(impl_->file, INVALID_HANDLE_VALUE);
  if (!CloseHandle(file)) return impl_->Fail();
  if (!MoveFileExW(impl_->tempPath.c_str(), impl_->target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return impl_->Fail();
  impl_->tempPath.clear();
  return true;
}

std::string ReplacementFile::Error() const { return ErrorText(impl_->error); }

}  // namespace plotwick
