#include "gui/win32/WinGui.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "sjis/Sjis.h"

namespace gui::win {

std::wstring Wide(std::string_view cp932) {
  const std::u16string text = sjis::ToUtf16(cp932);
  return std::wstring(text.begin(), text.end());
}

std::string Narrow(std::wstring_view text) {
  return sjis::FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

std::string WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

std::string ItemText(HWND dialog, int id) { return WindowText(GetDlgItem(dialog, id)); }

void SetItemText(HWND dialog, int id, const std::string& cp932) { SetDlgItemTextW(dialog, id, Wide(cp932).c_str()); }

std::string LoadResourceString(int id) {
  // With a zero length the call hands out the read-only text itself.
  const wchar_t* text = nullptr;
  const int length = LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(id), reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || text == nullptr) return std::string();
  return Narrow(std::wstring_view(text, static_cast<std::size_t>(length)));
}

void ShowMessage(HWND owner, const std::string& caption, const std::string& text) {
  MessageBoxW(owner, Wide(text).c_str(), Wide(caption).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

std::string AskFileName(HWND owner, FileDialogMode mode, const std::string& filter,
                        const std::string& defaultExtension) {
  // The dialog wants the filter's parts separated by NULs and ended by two.
  std::wstring wideFilter = Wide(filter);
  for (wchar_t& c : wideFilter)
    if (c == L'|') c = L'\0';
  wideFilter.push_back(L'\0');
  const std::wstring extension =
      Wide(defaultExtension.starts_with('.') ? defaultExtension.substr(1) : defaultExtension);
  std::vector<wchar_t> path(32768, L'\0');
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = wideFilter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = path.data();
  ofn.nMaxFile = static_cast<DWORD>(path.size());
  ofn.lpstrDefExt = extension.c_str();
  // No other flags: an existing file is replaced without a question, and a name that
  // does not exist may be chosen for opening (loading it then changes nothing).
  ofn.Flags = OFN_EXPLORER;
  const BOOL chosen = mode == FileDialogMode::Save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  if (!chosen) return std::string();
  return FileNameFromWide(path.data());
}

void AppendAboutEntry(HWND window, UINT command, int stringId) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (menu == nullptr) return;
  const std::string text = LoadResourceString(stringId);
  if (text.empty()) return;
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, command, Wide(text).c_str());
}

void CentreOverOwner(HWND dialog) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT area = monitor.rcWork;
  HWND owner = GetWindow(dialog, GW_OWNER);
  RECT over = area;
  if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &over);
  RECT rect;
  GetWindowRect(dialog, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  int x = over.left + (over.right - over.left - width) / 2;
  int y = over.top + (over.bottom - over.top - height) / 2;
  // Inside the work area; a dialog larger than it keeps its caption on the screen.
  x = std::max<int>(area.left, std::min<int>(x, area.right - width));
  y = std::max<int>(area.top, std::min<int>(y, area.bottom - height));
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

INT_PTR CALLBACK AboutProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    CentreOverOwner(window);
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(window, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

}  // namespace

void ShowAboutBox(HWND owner, int dialogId) {
  DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(dialogId), owner, &AboutProc, 0);
}

bool PaintIconWhenMinimised(HWND window, HICON icon) {
  if (!IsIconic(window)) return false;
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  SendMessageW(window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  const int iconWidth = GetSystemMetrics(SM_CXICON);
  const int iconHeight = GetSystemMetrics(SM_CYICON);
  RECT client;
  GetClientRect(window, &client);
  DrawIcon(dc, (client.right - client.left - iconWidth + 1) / 2, (client.bottom - client.top - iconHeight + 1) / 2,
           icon);
  EndPaint(window, &paint);
  return true;
}

void LetWindowSystemSettle(DWORD quietMs, DWORD limitMs) {
  const ULONGLONG end = GetTickCount64() + limitMs;
  for (;;) {
    MSG message;
    // Runs what other threads and the window system sent. Posted messages are only
    // looked at, which stops them waking the wait below again; none is taken.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE | PM_QS_POSTMESSAGE);
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return;
    const DWORD wait = static_cast<DWORD>(std::min<ULONGLONG>(quietMs, end - now));
    if (MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_SENDMESSAGE | QS_POSTMESSAGE, 0) == WAIT_TIMEOUT) return;
  }
}

void InitCommonControls95() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);
}

}  // namespace gui::win
