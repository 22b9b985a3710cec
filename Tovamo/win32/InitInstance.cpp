#include "TovamoApp.h"
#include "TovamoDlg.h"
#include "gui/win32/WinGui.h"

namespace {

// The working folder as file names are kept; an unreadable one is empty, which lists
// no scripts.
std::string CurrentDirectory() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0) return std::string();
  std::wstring folder(length, L'\0');
  folder.resize(GetCurrentDirectoryW(length, folder.data()));
  return gui::win::FileNameFromWide(folder);
}

}  // namespace

void InitInstance(desktop::Desktop& desktop, desktop::ImageMatcher& matcher) {
  gui::win::InitCommonControls95();
  CTovamoDlg dialog(desktop, CurrentDirectory(), matcher);
  dialog.DoModal();
}
