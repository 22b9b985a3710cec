#include "DlgEditDlg.h"

#include "gui/win32/WinGui.h"

using namespace plotwick;

INT_PTR CDlgEditDlg::DoModal(HWND owner) {
  return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kStepDialog.id), owner, &DialogProc,
                         reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CDlgEditDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    auto* self = reinterpret_cast<CDlgEditDlg*>(lParam);
    self->window_ = window;
    gui::win::CentreOverOwner(window);
    self->OnInitDialog();
    return TRUE;
  }
  auto* self = reinterpret_cast<CDlgEditDlg*>(GetWindowLongPtrW(window, DWLP_USER));
  if (self == nullptr || message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      self->OnClickedOk();
      return TRUE;
    case IDCANCEL:
      self->controller_.OnCancel();
      return TRUE;
    case IDC_COPY_FROM:
      self->OnCopyFrom();
      return TRUE;
    default:
      return FALSE;
  }
}

void CDlgEditDlg::OnInitDialog() {
  controller_.FillFixedLists();
  controller_.OnInitDialog(m_pSteps, m_editIndex);
}

std::string CDlgEditDlg::Text(int id) const { return gui::win::ItemText(window_, id); }
void CDlgEditDlg::SetText(int id, const std::string& text) { gui::win::SetItemText(window_, id, text); }

std::vector<std::string> CDlgEditDlg::Entries(int id) const {
  std::vector<std::string> entries;
  const int count = static_cast<int>(SendDlgItemMessageW(window_, id, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const LRESULT length = SendDlgItemMessageW(window_, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    std::wstring text(length < 0 ? 1 : static_cast<std::size_t>(length) + 1, L'\0');
    if (length >= 0)
      SendDlgItemMessageW(window_, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
    entries.push_back(gui::win::Narrow(text));
  }
  return entries;
}

void CDlgEditDlg::SetEntries(int id, const std::vector<std::string>& entries) {
  SendDlgItemMessageW(window_, id, CB_RESETCONTENT, 0, 0);
  for (const std::string& entry : entries)
    SendDlgItemMessageW(window_, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(gui::win::Wide(entry).c_str()));
}

int CDlgEditDlg::Selection(int id) const {
  return static_cast<int>(SendDlgItemMessageW(window_, id, CB_GETCURSEL, 0, 0));
}

void CDlgEditDlg::Select(int id, int position) {
  // Position -1 leaves the list without a selection.
  SendDlgItemMessageW(window_, id, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
}

std::array<bool, 3> CDlgEditDlg::RadioStates(const std::array<int, 3>& ids) const {
  return {IsDlgButtonChecked(window_, ids[0]) == BST_CHECKED, IsDlgButtonChecked(window_, ids[1]) == BST_CHECKED,
          IsDlgButtonChecked(window_, ids[2]) == BST_CHECKED};
}

void CDlgEditDlg::SetRadioStates(const std::array<int, 3>& ids, const std::array<bool, 3>& states) {
  for (std::size_t i = 0; i < ids.size(); ++i) CheckDlgButton(window_, ids[i], states[i] ? BST_CHECKED : BST_UNCHECKED);
}

std::u16string CDlgEditDlg::UpperCase(std::u16string_view text) const {
  // The wide API's characters are UTF-16 code units, as char16_t is.
  std::wstring wide(text.begin(), text.end());
  if (!wide.empty()) CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return std::u16string(wide.begin(), wide.end());
}

void CDlgEditDlg::EndDialog(int result) { ::EndDialog(window_, result); }
