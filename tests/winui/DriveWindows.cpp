#include "DriveWindows.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <type_traits>

#include "sjis/Sjis.h"
#include "sjis/WideFileName.h"
#include "support/Wait.h"
#include "support/WinProcess.h"

namespace winui::test {

// UTF-8 and UTF-16 convert as file names do.
std::wstring W(const std::string& utf8) { return sjis::WideFileName(utf8); }

std::string U8(const std::wstring& text) { return sjis::FileNameFromWide(text); }

std::string Cp932(const std::string& utf8) { return sjis::FromUtf8(utf8); }

std::wstring WindowsPath(const std::string& path) {
  std::wstring out = W(path);
  for (wchar_t& c : out)
    if (c == L'/') c = L'\\';
  return path.starts_with('/') ? L"Z:" + out : out;
}

Program::Program(const std::string& program, const std::wstring& folder, const std::wstring& arguments)
    : outPath_(folder + L"\\.stdout") {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileW(outPath_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  HANDLE err =
      CreateFileW((folder + L"\\.stderr").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  std::wstring command = L"\"" + WindowsPath(program) + L"\"";
  if (!arguments.empty()) command += L" " + arguments;
  ::test::StartProcess(command, folder.c_str(), startup, process_);
  CloseHandle(out);
  CloseHandle(err);
}

Program::~Program() {
  if (!Started()) return;
  if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.hProcess, 99);
    WaitForSingleObject(process_.hProcess, 5000);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

int Program::Wait(std::chrono::milliseconds timeout) {
  if (!Started() || WaitForSingleObject(process_.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
    return -1;
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  return static_cast<int>(code);
}

std::string Program::Output() const {
  std::ifstream file(std::filesystem::path(outPath_), std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  return ::test::WaitUntil(done, timeout, 20ms);
}

namespace {

struct DialogSearch {
  DWORD processId;
  const std::wstring* caption;  // null: any caption
  HWND other;                   // never this one
  HWND owner;                   // if set, owned by this one
  HWND found;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<DialogSearch*>(data);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  wchar_t className[32] = {};
  GetClassNameW(window, className, 32);
  if (processId == search->processId && window != search->other && IsWindowVisible(window) &&
      std::wstring(className) == L"#32770" && (search->caption == nullptr || Text(window) == *search->caption) &&
      (search->owner == nullptr || GetWindow(window, GW_OWNER) == search->owner)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND WaitForDialog(DWORD processId, const std::wstring& caption, std::chrono::milliseconds timeout, HWND other) {
  DialogSearch search{processId, &caption, other, nullptr, nullptr};
  WaitUntil(
      [&] {
        EnumWindows(&MatchDialog, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      timeout);
  return search.found;
}

HWND WaitForOwnedDialog(DWORD processId, HWND owner, std::chrono::milliseconds timeout) {
  DialogSearch search{processId, nullptr, nullptr, owner, nullptr};
  WaitUntil(
      [&] {
        EnumWindows(&MatchDialog, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      timeout);
  return search.found;
}

bool WaitUntilGone(HWND window, std::chrono::milliseconds timeout) {
  return WaitUntil([window] { return !IsWindow(window) || !IsWindowVisible(window); }, timeout);
}

void Click(HWND dialog, int id) { PostMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

std::wstring Text(HWND window) {
  // WM_GETTEXT, unlike GetWindowText, reads another process's controls too.
  const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT copied = SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(copied));
  return text;
}

std::wstring ItemText(HWND dialog, int id) { return Text(GetDlgItem(dialog, id)); }

void SetItemText(HWND dialog, int id, const std::wstring& text) {
  SendMessageW(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::vector<std::wstring> ComboEntries(HWND dialog, int id) {
  std::vector<std::wstring> entries;
  const auto count = SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendDlgItemMessageW(dialog, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    entries.push_back(text);
  }
  return entries;
}

namespace {

// Sends a list view message whose argument points at data: the list view reads and
// writes it in its own process, so it is copied there and back. extra bytes follow the
// data there (a text buffer); their address is given to prepare, which completes the
// data before it is sent. Returns the message's result.
template <typename Data>
LRESULT SendWithRemoteData(HWND list, DWORD processId, UINT message, WPARAM wParam, Data& data, SIZE_T extra = 0,
                           std::wstring* text = nullptr,
                           std::type_identity_t<void (*)(Data&, char*)> prepare = nullptr) {
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
  if (process == nullptr) return -1;
  auto* remote = static_cast<char*>(VirtualAllocEx(process, nullptr, sizeof(Data) + extra, MEM_COMMIT, PAGE_READWRITE));
  if (prepare != nullptr) prepare(data, remote + sizeof(Data));
  WriteProcessMemory(process, remote, &data, sizeof data, nullptr);
  const LRESULT result = SendMessageW(list, message, wParam, reinterpret_cast<LPARAM>(remote));
  ReadProcessMemory(process, remote, &data, sizeof data, nullptr);
  if (text != nullptr) {
    text->assign(extra / sizeof(wchar_t), L'\0');
    ReadProcessMemory(process, remote + sizeof(Data), text->data(), extra, nullptr);
  }
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return result;
}

}  // namespace

std::wstring ListViewCell(HWND list, DWORD processId, int row, int column) {
  constexpr int kChars = 256;
  LVITEMW item{};
  item.iSubItem = column;
  item.cchTextMax = kChars;
  std::wstring text;
  const LRESULT length =
      SendWithRemoteData(list, processId, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), item, kChars * sizeof(wchar_t),
                         &text, [](LVITEMW& data, char* buffer) { data.pszText = reinterpret_cast<LPWSTR>(buffer); });
  if (length < 0) return L"(cannot reach the list)";
  text.resize(static_cast<std::size_t>(length));
  return text;
}

void SelectListRow(HWND list, DWORD processId, int row) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendWithRemoteData(list, processId, LVM_SETITEMSTATE, static_cast<WPARAM>(row), item);
}

POINT ListRowCentre(HWND list, DWORD processId, int row) {
  RECT rect{};
  rect.left = LVIR_LABEL;
  SendWithRemoteData(list, processId, LVM_GETITEMRECT, static_cast<WPARAM>(row), rect);
  POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  ClientToScreen(list, &centre);
  return centre;
}

void DoubleClickAt(POINT screen) {
  SetCursorPos(screen.x, screen.y);
  INPUT inputs[4] = {};
  for (int i = 0; i < 4; ++i) {
    inputs[i].type = INPUT_MOUSE;
    inputs[i].mi.dwFlags = i % 2 == 0 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  }
  SendInput(4, inputs, sizeof(INPUT));
}

TempFolder::TempFolder() {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  for (unsigned n = GetTickCount();; ++n) {
    path_ = std::wstring(base) + L"winui-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(n);
    if (CreateDirectoryW(path_.c_str(), nullptr)) break;
  }
  if (!path_.empty() && path_.back() == L'\\') path_.pop_back();
}

TempFolder::~TempFolder() {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((path_ + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      DeleteFileW(File(entry.cFileName).c_str());
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryW(path_.c_str());
}

void TempFolder::Write(const std::wstring& name, const std::string& bytes) const {
  std::ofstream(std::filesystem::path(File(name)), std::ios::binary) << bytes;
}

std::string TempFolder::Read(const std::wstring& name) const {
  std::ifstream file(std::filesystem::path(File(name)), std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

}  // namespace winui::test
