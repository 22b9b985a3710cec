#include "PlotwickDlg.h"

#include <commctrl.h>

#include "DlgEditDlg.h"
#include "gui/win32/WinGui.h"
#include "sjis/TextFile.h"

using namespace plotwick;

namespace {

constexpr int kIconId = 128;
constexpr int kAboutStringId = 101;

// The step list on the native list view 1000.
class ListViewControl final : public ListView {
 public:
  explicit ListViewControl(HWND list) : list_(list) {}

  void EnableFullRowSelectAndGridLines() override {
    const LPARAM styles = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES;
    SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, static_cast<WPARAM>(styles), styles);
  }
  void InsertColumn(int column, const std::string& heading, int width) override {
    std::wstring text = gui::win::Wide(heading);
    LVCOLUMNW lvc{};
    lvc.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    lvc.fmt = LVCFMT_LEFT;
    lvc.cx = width;
    lvc.pszText = text.data();
    lvc.iSubItem = column;
    SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&lvc));
  }
  int ItemCount() const override { return static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0)); }
  int FirstSelected() const override {
    return static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  }
  void InsertItem(int row, const std::string& text) override {
    std::wstring wide = gui::win::Wide(text);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = wide.data();
    SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  void SetItemText(int row, int column, const std::string& text) override {
    std::wstring wide = gui::win::Wide(text);
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = wide.data();
    SendMessageW(list_, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  }
  void DeleteAllItems() override { SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0); }
  void SetSelected(int row, bool selected) override {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    item.state = selected ? LVIS_SELECTED : 0;
    SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  }

 private:
  HWND list_;
};

}  // namespace

CPlotwickDlg::CPlotwickDlg() : icon_(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconId))) {}

CPlotwickDlg::~CPlotwickDlg() = default;

INT_PTR CPlotwickDlg::DoModal() {
  return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kMainDialog.id), nullptr, &DialogProc,
                         reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CPlotwickDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    reinterpret_cast<CPlotwickDlg*>(lParam)->window_ = window;
  }
  auto* self = reinterpret_cast<CPlotwickDlg*>(GetWindowLongPtrW(window, DWLP_USER));
  return self == nullptr ? FALSE : self->HandleMessage(message, wParam, lParam);
}

INT_PTR CPlotwickDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_COMMAND:
      return HIWORD(wParam) == BN_CLICKED && OnCommand(LOWORD(wParam));
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->idFrom != IDC_STEP_LIST || header->code != static_cast<UINT>(NM_DBLCLK)) return FALSE;
      editor_->OnListDblClk(StepDialog());
      SetWindowLongPtrW(window_, DWLP_MSGRESULT, 0);
      return TRUE;
    }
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

BOOL CPlotwickDlg::OnInitDialog() {
  gui::win::CentreOverOwner(window_);
  gui::win::AppendAboutEntry(window_, IDM_ABOUTBOX, kAboutStringId);
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  listView_ = std::make_unique<ListViewControl>(GetDlgItem(window_, IDC_STEP_LIST));
  editor_ = std::make_unique<StepListEditor>(*listView_);
  editor_->SetupColumns();
  return TRUE;
}

bool CPlotwickDlg::OnCommand(int id) {
  switch (id) {
    case IDOK:
    case IDCANCEL:
      // "終了", Escape and the close box end the program; unsaved steps are not asked about.
      EndDialog(window_, id);
      return true;
    case IDC_ADD_STEP:
      editor_->OnAddStep(StepDialog());
      return true;
    case IDC_DELETE_STEP:
      editor_->OnDeleteStep();
      return true;
    case IDC_MOVE_UP:
      editor_->OnMoveUp();
      return true;
    case IDC_MOVE_DOWN:
      editor_->OnMoveDown();
      return true;
    case IDC_SAVE:
      OnSave();
      return true;
    case IDC_LOAD:
      OnLoad();
      return true;
    default:
      return false;
  }
}

bool CPlotwickDlg::OnSysCommand(UINT id) {
  if ((id & 0xFFF0) != IDM_ABOUTBOX) return false;
  gui::win::ShowAboutBox(window_, kAboutDialog.id);
  return true;
}

void CPlotwickDlg::OnSave() {
  const std::string path =
      gui::win::AskFileName(window_, gui::win::FileDialogMode::Save, kFileFilter, kDefaultExtension);
  if (path.empty()) return;
  std::string reason;
  if (!editor_->Save(path, &reason)) {
    gui::win::ShowMessage(window_, "Plotwick", SaveFailedMessage(sjis::FileNameForDisplay(path), reason));
  }
}

void CPlotwickDlg::OnLoad() {
  const std::string path =
      gui::win::AskFileName(window_, gui::win::FileDialogMode::Open, kFileFilter, kDefaultExtension);
  if (path.empty()) return;
  // A file that cannot be read changes nothing and is not reported.
  editor_->Load(path);
}

bool CPlotwickDlg::RunStepDialog(const StepList& steps, int editIndex, TestStep& result) {
  CDlgEditDlg dialog;
  dialog.m_pSteps = &steps;
  dialog.m_editIndex = editIndex;
  if (dialog.DoModal(window_) != IDOK) return false;
  result = dialog.m_step;
  return true;
}

EditStepFunction CPlotwickDlg::StepDialog() {
  return [this](const StepList& steps, int editIndex, TestStep& result) {
    return RunStepDialog(steps, editIndex, result);
  };
}
