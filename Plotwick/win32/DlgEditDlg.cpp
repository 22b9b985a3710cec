#include "DlgEditDlg.h"

#include "gui/win32/WinGui.h"

using namespace plotwick;

namespace {

constexpr std::array<int, 3> kEventRadios = {IDC_EVENT_MOUSE, IDC_EVENT_KEYTEXT, IDC_EVENT_SPECIAL};
constexpr std::array<int, 3> kLocationRadios = {IDC_LOC_POSITION, IDC_LOC_IMAGE, IDC_LOC_TITLE};
constexpr std::array<int, 3> kCheckRadios = {IDC_CHECK_NONE, IDC_CHECK_IMAGE, IDC_CHECK_TITLE};

template <typename Texts>
void FillList(HWND dialog, int id, const Texts& texts) {
  for (const auto& text : texts)
    SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(gui::win::Wide(text).c_str()));
}

std::string ListEntry(HWND dialog, int id, int index) {
  const LRESULT length = SendDlgItemMessageW(dialog, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return std::string();
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return gui::win::Narrow(text);
}

}  // namespace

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
      EndDialog(window, IDCANCEL);
      return TRUE;
    case IDC_COPY_FROM:
      self->OnCopyFrom();
      return TRUE;
    default:
      return FALSE;
  }
}

void CDlgEditDlg::OnInitDialog() {
  FillList(window_, IDC_MOUSE_ACTION, kMouseActionTexts);
  FillList(window_, IDC_SPECIAL_KEY, kSpecialKeyTexts);
  FillList(window_, IDC_CHECK_SHOWN, kCheckShownTexts);
  StepDialogControls controls;
  InitStepDialog(controls, m_pSteps, m_editIndex);
  WriteControls(controls);
}

void CDlgEditDlg::OnCopyFrom() {
  StepDialogControls controls = ReadControls();
  CopyStepToControls(controls, m_pSteps);
  WriteControls(controls);
}

void CDlgEditDlg::OnClickedOk() {
  m_step = StepFromControls(ReadControls());
  EndDialog(window_, IDOK);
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

StepDialogControls CDlgEditDlg::ReadControls() const {
  using gui::win::ItemText;
  StepDialogControls c;
  c.memo = ItemText(window_, IDC_MEMO);
  const int copyCount = static_cast<int>(SendDlgItemMessageW(window_, IDC_COPY_LIST, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < copyCount; ++i) c.copyEntries.push_back(ListEntry(window_, IDC_COPY_LIST, i));
  c.copySelection = Selection(IDC_COPY_LIST);
  c.eventKind = RadioStates(kEventRadios);
  c.mouseAction = Selection(IDC_MOUSE_ACTION);
  c.locationMode = RadioStates(kLocationRadios);
  c.posX = ItemText(window_, IDC_POS_X);
  c.posY = ItemText(window_, IDC_POS_Y);
  c.eventImage = ItemText(window_, IDC_EVENT_IMAGE);
  c.eventTitle = ItemText(window_, IDC_EVENT_TITLE);
  c.keyText = ItemText(window_, IDC_KEY_TEXT);
  c.specialKey = Selection(IDC_SPECIAL_KEY);
  c.wait1 = ItemText(window_, IDC_WAIT1);
  c.checkKind = RadioStates(kCheckRadios);
  c.checkImage = ItemText(window_, IDC_CHECK_IMAGE_TEXT);
  c.checkTitle = ItemText(window_, IDC_CHECK_TITLE_TEXT);
  c.checkShown = Selection(IDC_CHECK_SHOWN);
  c.wait2 = ItemText(window_, IDC_WAIT2);
  return c;
}

void CDlgEditDlg::WriteControls(const StepDialogControls& c) {
  using gui::win::SetItemText;
  SetItemText(window_, IDC_MEMO, c.memo);
  if (ReadControls().copyEntries != c.copyEntries) {
    SendDlgItemMessageW(window_, IDC_COPY_LIST, CB_RESETCONTENT, 0, 0);
    FillList(window_, IDC_COPY_LIST, c.copyEntries);
  }
  Select(IDC_COPY_LIST, c.copySelection);
  SetRadioStates(kEventRadios, c.eventKind);
  Select(IDC_MOUSE_ACTION, c.mouseAction);
  SetRadioStates(kLocationRadios, c.locationMode);
  SetItemText(window_, IDC_POS_X, c.posX);
  SetItemText(window_, IDC_POS_Y, c.posY);
  SetItemText(window_, IDC_EVENT_IMAGE, c.eventImage);
  SetItemText(window_, IDC_EVENT_TITLE, c.eventTitle);
  SetItemText(window_, IDC_KEY_TEXT, c.keyText);
  Select(IDC_SPECIAL_KEY, c.specialKey);
  SetItemText(window_, IDC_WAIT1, c.wait1);
  SetRadioStates(kCheckRadios, c.checkKind);
  SetItemText(window_, IDC_CHECK_IMAGE_TEXT, c.checkImage);
  SetItemText(window_, IDC_CHECK_TITLE_TEXT, c.checkTitle);
  Select(IDC_CHECK_SHOWN, c.checkShown);
  SetItemText(window_, IDC_WAIT2, c.wait2);
}
