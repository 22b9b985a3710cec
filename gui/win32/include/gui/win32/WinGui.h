// What the two Win32 programs share: text at the control edge (CP932 inside, UTF-16 in
// the controls, whatever the system's code page), message boxes, file dialogs, the
// about entry of the system menu and the icon of a minimised dialog.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "sjis/WideFileName.h"

namespace gui::win {

// CP932 bytes <-> the controls' UTF-16.
std::wstring Wide(std::string_view cp932);
std::string Narrow(std::wstring_view text);

// File names as the programs keep them (the file system's own: UTF-8 on Windows) to
// and from the UTF-16 of the wide API.
using sjis::FileNameFromWide;
using sjis::WideFileName;

// The text of a window or of a dialog's control, as CP932.
std::string WindowText(HWND window);
std::string ItemText(HWND dialog, int id);
void SetItemText(HWND dialog, int id, const std::string& cp932);

// String resource id of the program, as CP932; empty when it does not exist.
std::string LoadResourceString(int id);

// A modal message box owned by owner with an OK button and the exclamation icon.
void ShowMessage(HWND owner, const std::string& caption, const std::string& text);

// The system's file dialogs. filter is in the "description|pattern|...||" form and
// defaultExtension may start with a dot. Returns the chosen path as the programs keep
// file names (sjis/Files.h), or an empty string when the user cancelled.
enum class FileDialogMode { Open, Save };
std::string AskFileName(HWND owner, FileDialogMode mode, const std::string& filter,
                        const std::string& defaultExtension);

// Appends a separator and the entry (command, the text of string stringId) to the
// window's system menu, unless the text is empty or there is no system menu.
void AppendAboutEntry(HWND window, UINT command, int stringId);

// Centres a dialog over the window that owns it, or on the screen's work area when it
// has none, keeping it inside the work area: where dialogs of this framework open.
void CentreOverOwner(HWND dialog);

// Runs an about box (a dialog with no behaviour but closing) modally.
void ShowAboutBox(HWND owner, int dialogId);

// WM_PAINT of a dialog: while minimised, the icon centred in the client area.
// Returns true when it painted, false when the dialog paints as usual.
bool PaintIconWhenMinimised(HWND window, HICON icon);

// Lets the window system deliver what it has for this thread's windows without taking
// any user input: sent messages and, under Wine, the window manager's answers to a
// change of the window's state. Returns once nothing has come for quietMs, or after
// limitMs.
void LetWindowSystemSettle(DWORD quietMs = 100, DWORD limitMs = 1000);

// Makes the common controls of the Windows 95 set (list view among them) available.
void InitCommonControls95();

}  // namespace gui::win
