// Drives the native programs from outside, as a user would: starts them, finds their
// dialogs by caption, clicks buttons with BM_CLICK and reads and writes control texts.
// Texts here are UTF-16, as the controls hold them.
#pragma once

#include <windows.h>
// After <windows.h>, whose types it uses.
#include <commctrl.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace winui::test {

using namespace std::chrono_literals;

// A program under test, ended (if still running) when the object goes.
class Program {
 public:
  // Starts program (a path as the build gives it) in folder with the arguments;
  // standard output and standard error go to files of the folder.
  Program(const std::string& program, const std::wstring& folder, const std::wstring& arguments = L"");
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Started() const { return process_.hProcess != nullptr; }
  DWORD Id() const { return process_.dwProcessId; }
  // Waits for the end; the exit code, or -1 after the timeout.
  int Wait(std::chrono::milliseconds timeout = 20s);
  // The program's standard output (bytes as written) once it has ended.
  std::string Output() const;

 private:
  PROCESS_INFORMATION process_{};
  std::wstring outPath_;
};

// A visible top-level dialog of the process with exactly that caption, or null after
// the timeout. other, if given, is never returned (a second dialog with the caption
// of the first).
HWND WaitForDialog(DWORD processId, const std::wstring& caption, std::chrono::milliseconds timeout = 20s,
                   HWND other = nullptr);
// A visible dialog of the process owned by owner (a file dialog, a message box).
HWND WaitForOwnedDialog(DWORD processId, HWND owner, std::chrono::milliseconds timeout = 20s);
// Waits until the window is gone; false after the timeout.
bool WaitUntilGone(HWND window, std::chrono::milliseconds timeout = 20s);
// Polls until done() holds; false after the timeout.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s);

// Clicks a button of a dialog without waiting for what the click does.
void Click(HWND dialog, int id);
std::wstring Text(HWND window);
std::wstring ItemText(HWND dialog, int id);
void SetItemText(HWND dialog, int id, const std::wstring& text);
// The entries of a combo box.
std::vector<std::wstring> ComboEntries(HWND dialog, int id);
// The text of a list view cell, read through the other process's memory.
std::wstring ListViewCell(HWND list, DWORD processId, int row, int column);
// Selects a list view row as a click on it does.
void SelectListRow(HWND list, DWORD processId, int row);
// The centre of a row's first cell, in screen pixels.
POINT ListRowCentre(HWND list, DWORD processId, int row);
// A double click of the left button at a screen pixel, as synthetic input.
void DoubleClickAt(POINT screen);

// A new empty folder under the temporary folder, removed with its files at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::wstring& Path() const { return path_; }
  std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }
  // Writes bytes (CP932 text as the scripts hold it) to the named file.
  void Write(const std::wstring& name, const std::string& bytes) const;
  std::string Read(const std::wstring& name) const;

 private:
  std::wstring path_;
};

// UTF-8 (the test's literals) <-> UTF-16.
std::wstring W(const std::string& utf8);
std::string U8(const std::wstring& text);
// UTF-8 -> CP932 bytes, as the script files hold text.
std::string Cp932(const std::string& utf8);
// The Windows path of a file that the build names with a Linux path (Wine's drive Z:).
std::wstring WindowsPath(const std::string& path);

}  // namespace winui::test
