#include "PlotwickDlg.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QProxyStyle>
#include <QPushButton>
#include <QTableWidget>

#include "AboutDlg.h"
#include "AppIcon.h"
#include "DlgEditDlg.h"
#include "gui/GuiCommon.h"
#include "plotwick/Resources.h"
#include "sjis/TextFile.h"

using namespace plotwick;

namespace {

// Headings and cells with little margin: the list's column widths, in pixels, are
// narrow for the short columns (a wait of 1000 in 30 pixels).
class NarrowListStyle final : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_HeaderMargin || metric == PM_FocusFrameHMargin) return 1;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// The step list's view on a table widget: whole rows, one selected at most.
class TableListView final : public ListView {
 public:
  explicit TableListView(QTableWidget* table) : table_(table) {
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table_->horizontalHeader()->setHighlightSections(false);
    table_->horizontalHeader()->setStretchLastSection(false);
    // Column widths are exact pixels; the style's minimum would widen the narrow ones.
    table_->horizontalHeader()->setMinimumSectionSize(1);
    auto* narrow = new NarrowListStyle();
    narrow->setParent(table_);
    table_->setStyle(narrow);
    table_->horizontalHeader()->setStyle(narrow);
    table_->setWordWrap(false);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
    table_->setShowGrid(false);
  }

  void EnableFullRowSelectAndGridLines() override {
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setShowGrid(true);
  }
  void InsertColumn(int column, const std::string& heading, int width) override {
    table_->insertColumn(column);
    table_->setHorizontalHeaderItem(column, new QTableWidgetItem(gui::ToQString(heading)));
    table_->setColumnWidth(column, width);
  }
  int ItemCount() const override { return table_->rowCount(); }
  int FirstSelected() const override {
    for (int row = 0; row < table_->rowCount(); ++row) {
      if (table_->selectionModel()->isRowSelected(row, QModelIndex())) return row;
    }
    return -1;
  }
  void InsertItem(int row, const std::string& text) override {
    table_->insertRow(row);
    SetItemText(row, 0, text);
  }
  void SetItemText(int row, int column, const std::string& text) override {
    QTableWidgetItem* item = table_->item(row, column);
    if (!item) {
      item = new QTableWidgetItem();
      item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
      table_->setItem(row, column, item);
    }
    item->setText(gui::ToQString(text));
  }
  void DeleteAllItems() override { table_->setRowCount(0); }
  void SetSelected(int row, bool selected) override {
    const QModelIndex index = table_->model()->index(row, 0);
    table_->selectionModel()->select(
        index, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
  }

 private:
  QTableWidget* table_;
};

QPushButton* Button(const gui::BuiltDialog& built, int id) { return static_cast<QPushButton*>(built.Control(id)); }

// The file dialogs' default extension without its dot, as Qt wants it.
QString DefaultSuffix() { return gui::ToQString(std::string(kDefaultExtension).substr(1)); }

}  // namespace

CPlotwickDlg::CPlotwickDlg(QWidget* parent) : QDialog(parent) {
  setWindowIcon(AppIcon());
  built_ = gui::BuildDialog(*this, kMainDialog, AppIcon());
  listView_ = std::make_unique<TableListView>(List());
  editor_ = std::make_unique<StepListEditor>(*listView_);
  connect(Button(built_, IDC_ADD_STEP), &QPushButton::clicked, this, [this] { OnAddStep(); });
  connect(Button(built_, IDC_SAVE), &QPushButton::clicked, this, [this] { OnSave(); });
  connect(Button(built_, IDC_LOAD), &QPushButton::clicked, this, [this] { OnLoad(); });
  connect(Button(built_, IDC_DELETE_STEP), &QPushButton::clicked, this, [this] { OnDeleteStep(); });
  connect(Button(built_, IDC_MOVE_UP), &QPushButton::clicked, this, [this] { OnMoveUp(); });
  connect(Button(built_, IDC_MOVE_DOWN), &QPushButton::clicked, this, [this] { OnMoveDown(); });
  // "終了", like Escape and the close box, ends the program.
  connect(Button(built_, IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
  // A double click anywhere in the list edits the selected row.
  List()->viewport()->installEventFilter(this);
}

CPlotwickDlg::~CPlotwickDlg() = default;

QWidget* CPlotwickDlg::Control(int id) const { return built_.Control(id); }

QTableWidget* CPlotwickDlg::List() const { return static_cast<QTableWidget*>(Control(IDC_STEP_LIST)); }

void CPlotwickDlg::OnInitDialog() {
  // X11 window managers keep the window menu to themselves; the about entry lives in
  // the dialog's context menu instead.
  if (*kAboutMenuText != '\0') {
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    auto* about = new QAction(gui::ToQString(kAboutMenuText), this);
    connect(about, &QAction::triggered, this, [this] { OnSysCommand(IDM_ABOUTBOX); });
    addAction(separator);
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);
  }
  editor_->SetupColumns();
}

void CPlotwickDlg::OnSysCommand(int id) {
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about(this);
    about.exec();
  }
}

bool CPlotwickDlg::RunStepDialog(const StepList& steps, int editIndex, TestStep& result) {
  CDlgEditDlg dialog(this);
  dialog.m_pSteps = &steps;
  dialog.m_editIndex = editIndex;
  if (dialog.DoModal() != IDOK) return false;
  result = dialog.m_step;
  return true;
}

void CPlotwickDlg::OnAddStep() {
  editor_->OnAddStep([this](const StepList& s, int n, TestStep& r) { return RunStepDialog(s, n, r); });
}

void CPlotwickDlg::OnListDblClk() {
  editor_->OnListDblClk([this](const StepList& s, int n, TestStep& r) { return RunStepDialog(s, n, r); });
}

void CPlotwickDlg::OnDeleteStep() { editor_->OnDeleteStep(); }
void CPlotwickDlg::OnMoveUp() { editor_->OnMoveUp(); }
void CPlotwickDlg::OnMoveDown() { editor_->OnMoveDown(); }

void CPlotwickDlg::OnSave() {
  const QString path = gui::AskFileName(this, gui::FileDialogMode::Save, gui::ToQString(ConvertFileFilter(kFileFilter)),
                                        DefaultSuffix());
  if (path.isEmpty()) return;
  const std::string fileName = gui::FileSystemName(path);
  std::string reason;
  if (!editor_->Save(fileName, &reason)) {
    gui::ShowMessage(this, QStringLiteral("Plotwick"),
                     gui::ToQString(SaveFailedMessage(sjis::FileNameForDisplay(fileName), reason)));
  }
}

void CPlotwickDlg::OnLoad() {
  const QString path = gui::AskFileName(this, gui::FileDialogMode::Open, gui::ToQString(ConvertFileFilter(kFileFilter)),
                                        DefaultSuffix());
  if (path.isEmpty()) return;
  // A file that cannot be read changes nothing and is not reported.
  editor_->Load(gui::FileSystemName(path));
}

bool CPlotwickDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == List()->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    OnListDblClk();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
