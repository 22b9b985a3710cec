// tovamo.exe: the script runner's window.
#include <cstdio>
#include <memory>
#include <string>

// The platform-free headers before any that includes <windows.h>, whose macros would
// rewrite the names they declare (IDOK, VK_RETURN, SM_CXSCREEN).
#include "desktop/DesktopLoader.h"
#include "desktop/TemplateMatcher.h"
#include "TovamoDlg.h"
#include "gui/win32/WinGui.h"

namespace {

// The working folder as CP932; an unreadable one is empty, which lists no scripts.
std::string CurrentDirectory() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0) return std::string();
  std::wstring folder(length, L'\0');
  folder.resize(GetCurrentDirectoryW(length, folder.data()));
  return gui::win::Narrow(folder);
}

}  // namespace

int main() {
  gui::win::InitCommonControls95();
  std::string error;
  const std::unique_ptr<desktop::Desktop> desktop = desktop::OpenDesktop(error);
  if (!desktop) {
    std::fprintf(stderr, "tovamo: %s\n", error.c_str());
    return 1;
  }
  // One matcher for every run of the session, so that its work memory stays warm.
  desktop::TemplateMatcher matcher;
  CTovamoDlg dialog(*desktop, CurrentDirectory(), matcher);
  dialog.DoModal();
  return 0;
}
