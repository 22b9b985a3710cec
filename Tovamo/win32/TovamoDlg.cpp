#include "TovamoDlg.h"

#include "gui/win32/WinGui.h"
#include "sjis/TextFile.h"

namespace {

// The caption of the message boxes: the program's name.
constexpr char kProgramName[] = "Tovamo";

}  // namespace

CTovamoDlg::CTovamoDlg(desktop::Desktop& desktop, const std::string& workFolder, desktop::ImageMatcher& matcher)
    : icon_(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME))),
      controller_(*this, desktop, workFolder, &matcher) {}

INT_PTR CTovamoDlg::DoModal() {
  return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_TOVAMO_DIALOG), nullptr, &DialogProc,
                         reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CTovamoDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<CTovamoDlg*>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    self->window_ = window;
  }
  auto* self = reinterpret_cast<CTovamoDlg*>(GetWindowLongPtrW(window, DWLP_USER));
  return self == nullptr ? FALSE : self->HandleMessage(message, wParam);
}

INT_PTR CTovamoDlg::HandleMessage(UINT message, WPARAM wParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_COMMAND:
      return OnCommand(LOWORD(wParam), HIWORD(wParam));
    case WM_SYSCOMMAND:
      return OnSysCommand(static_cast<UINT>(wParam));
    case WM_PAINT:
      return gui::win::PaintIconWhenMinimised(window_, icon_);
    case WM_QUERYDRAGICON:
      SetWindowLongPtrW(window_, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(icon_));
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL CTovamoDlg::OnInitDialog() {
  gui::win::AppendAboutEntry(window_, IDM_ABOUTBOX, IDS_ABOUTBOX);
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  controller_.ReloadScriptList();
  return TRUE;
}

bool CTovamoDlg::OnCommand(int id, int code) {
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDOK:
    case IDCANCEL:
      // The dialog's own ends: "終了", Esc and the close box end the program.
      EndDialog(window_, id);
      return true;
    case IDC_START:
      controller_.OnStart();
      return true;
    case IDC_RELOAD:
      controller_.ReloadScriptList();
      return true;
    case IDC_CLEAR_LOG:
      controller_.OnClearLog();
      return true;
    default:
      return false;
  }
}

bool CTovamoDlg::OnSysCommand(UINT id) {
  if ((id & 0xFFF0) != IDM_ABOUTBOX) return false;
  gui::win::ShowAboutBox(window_, IDD_ABOUTBOX);
  return true;
}

// ---------------------------------------------------------------- TovamoView

int CTovamoDlg::ScriptCount() const {
  return static_cast<int>(SendDlgItemMessageW(window_, IDC_SCRIPT_LIST, CB_GETCOUNT, 0, 0));
}

namespace {

const std::string* NameOf(HWND dialog, int index) {
  const LRESULT data = SendDlgItemMessageW(dialog, IDC_SCRIPT_LIST, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return data == CB_ERR ? nullptr : reinterpret_cast<const std::string*>(data);
}

}  // namespace

std::string CTovamoDlg::ScriptAt(int index) const {
  const std::string* name = NameOf(window_, index);
  return name == nullptr ? std::string() : *name;
}

int CTovamoDlg::SelectedScript() const {
  return static_cast<int>(SendDlgItemMessageW(window_, IDC_SCRIPT_LIST, CB_GETCURSEL, 0, 0));
}

void CTovamoDlg::RemoveScript(int index) {
  const std::string* name = NameOf(window_, index);
  SendDlgItemMessageW(window_, IDC_SCRIPT_LIST, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
  names_.remove_if([name](const std::string& kept) { return &kept == name; });
}

void CTovamoDlg::AddScript(const std::string& name) {
  // The sorted combo box puts the name in its place; the entry keeps the name itself.
  const std::string& kept = names_.emplace_back(name);
  const LRESULT index =
      SendDlgItemMessageW(window_, IDC_SCRIPT_LIST, CB_ADDSTRING, 0,
                          reinterpret_cast<LPARAM>(gui::win::Wide(sjis::FileNameForDisplay(name)).c_str()));
  SendDlgItemMessageW(window_, IDC_SCRIPT_LIST, CB_SETITEMDATA, static_cast<WPARAM>(index),
                      reinterpret_cast<LPARAM>(&kept));
}

bool CTovamoDlg::IsRunInOrderTicked() const { return IsDlgButtonChecked(window_, IDC_RUN_IN_ORDER) != BST_UNCHECKED; }

bool CTovamoDlg::IsRepeatTicked() const { return IsDlgButtonChecked(window_, IDC_REPEAT) != BST_UNCHECKED; }

void CTovamoDlg::AppendLogText(const std::string& crlfText) {
  // The whole text is read and replaced, which leaves the caret and the view at the start.
  HWND log = GetDlgItem(window_, IDC_LOG);
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(log)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(log, text.data(), static_cast<int>(text.size()))));
  text += gui::win::Wide(crlfText);
  SetWindowTextW(log, text.c_str());
}

void CTovamoDlg::ClearLog() { SetDlgItemTextW(window_, IDC_LOG, L""); }

void CTovamoDlg::Minimize() {
  ShowWindow(window_, SW_MINIMIZE);
  // Under Wine a window manager minimises the window later; its answer, if it came only
  // after the run restored the window, would minimise it again.
  gui::win::LetWindowSystemSettle();
}

void CTovamoDlg::ShowNormal() { ShowWindow(window_, SW_SHOWNORMAL); }

void CTovamoDlg::ShowMessage(const std::string& text) { gui::win::ShowMessage(window_, kProgramName, text); }
