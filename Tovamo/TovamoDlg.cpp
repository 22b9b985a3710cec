#include "TovamoDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>
#include <memory>

#include "AboutDlg.h"
#include "Resource.h"
#include "TovamoIcon.h"
#include "desktop/Desktop.h"
#include "engine/ScriptRun.h"
#include "gui/DialogBuilder.h"
#include "gui/GuiCommon.h"

namespace {

// How long the window manager gets to take the minimised window off the screen.
constexpr int kMinimizeTimeoutMs = 2000;
// How often the window looks whether the program was asked to stop.
constexpr int kStopWatchIntervalMs = 100;

// Handles the window system's events (not the user's input) until done() holds or the
// time is up.
template <typename Done>
void WaitFor(Done done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < timeoutMs) {
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
}

template <typename Widget>
Widget* Control(const QWidget& dialog, int id) {
  return static_cast<Widget*>(gui::FindControl(dialog, id));
}

}  // namespace

CTovamoDlg::CTovamoDlg(desktop::Desktop& desktop, const std::string& workFolder, desktop::ImageMatcher* matcher,
                       QWidget* parent)
    // A window of its own (not a dialog tied to another window), so that the window
    // manager gives it a taskbar entry and lets it be minimised; no minimise or
    // maximise box.
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      controller_(*this, desktop, workFolder, matcher) {
  setObjectName(QStringLiteral("IDD_TOVAMO_DIALOG"));
  const QIcon icon = TovamoIcon();
  setWindowIcon(icon);
  gui::BuildDialog(*this, kMainDialog, icon);
  // Centred on the screen when created.
  gui::PlaceOnScreen(*this, nullptr);

  scriptList_ = Control<QComboBox>(*this, IDC_SCRIPT_LIST);
  runInOrder_ = Control<QCheckBox>(*this, IDC_RUN_IN_ORDER);
  repeat_ = Control<QCheckBox>(*this, IDC_REPEAT);
  log_ = Control<QPlainTextEdit>(*this, IDC_LOG);
  about_ = new QAction(gui::ToQString(kAboutEntry), this);
  about_->setData(IDM_ABOUTBOX);
  ConnectControls();

  ReloadScriptList();

  // A stop signal asks the desktop to abort. During a run the run ends by itself and
  // this loop sees the request afterwards; then, or while idle, the window closes.
  auto* stopWatch = new QTimer(this);
  connect(stopWatch, &QTimer::timeout, this, [this, target = &desktop] {
    if (target->AbortReason() != desktop::kNotAborted) reject();
  });
  stopWatch->start(kStopWatchIntervalMs);
}

CTovamoDlg::~CTovamoDlg() = default;

void CTovamoDlg::ConnectControls() {
  const auto clicked = [this](int id, auto handler) {
    connect(Control<QPushButton>(*this, id), &QPushButton::clicked, this, handler);
  };
  clicked(IDOK, [this] { accept(); });
  clicked(IDCANCEL, [this] { reject(); });
  clicked(IDC_START, [this] { OnStart(); });
  clicked(IDC_RELOAD, [this] { ReloadScriptList(); });
  clicked(IDC_CLEAR_LOG, [this] { OnClearLog(); });
  connect(about_, &QAction::triggered, this, [this] { OnSysCommand(about_->data().toInt()); });
  // The log box keeps its editing menu; the about entry is added at its end.
  log_->viewport()->installEventFilter(this);
}

void CTovamoDlg::OnSysCommand(int id) {
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about(this);
    about.exec();
  }
  // Every other window command is the window manager's.
}

void CTovamoDlg::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.addAction(about_);
  menu.exec(event->globalPos());
}

bool CTovamoDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == log_->viewport() && event->type() == QEvent::ContextMenu) {
    const std::unique_ptr<QMenu> menu(log_->createStandardContextMenu());
    menu->addSeparator();
    menu->addAction(about_);
    menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

std::string CTovamoDlg::LogText() const {
  QString text = log_->toPlainText();
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return gui::FromQString(text);
}

// ---------------------------------------------------------------- TovamoView

int CTovamoDlg::ScriptCount() const { return scriptList_->count(); }

std::string CTovamoDlg::ScriptAt(int index) const {
  // The item keeps the name's own bytes; its text is only for showing.
  return scriptList_->itemData(index).toByteArray().toStdString();
}

int CTovamoDlg::SelectedScript() const { return scriptList_->currentIndex(); }

void CTovamoDlg::RemoveScript(int index) { scriptList_->removeItem(index); }

void CTovamoDlg::AddScript(const std::string& name) {
  int at = 0;
  while (at < scriptList_->count() && !ScriptNameLess(name, ScriptAt(at))) ++at;
  const int selected = scriptList_->currentIndex();
  scriptList_->insertItem(at, gui::FileNameText(name), QByteArray::fromStdString(name));
  // A combo box selects the first item put into it; the list must not.
  if (selected < 0) scriptList_->setCurrentIndex(-1);
}

bool CTovamoDlg::IsRunInOrderTicked() const { return runInOrder_->isChecked(); }

bool CTovamoDlg::IsRepeatTicked() const { return repeat_->isChecked(); }

void CTovamoDlg::AppendLogText(const std::string& crlfText) {
  QString text = gui::ToQString(crlfText);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QTextDocument* document = log_->document();
  // Added at the end rather than replacing the whole text, so one block costs the same
  // however long the log is. Like a replaced text, it leaves nothing to undo.
  document->setUndoRedoEnabled(false);
  QTextCursor end(document);
  end.movePosition(QTextCursor::End);
  end.insertText(text);
  document->setUndoRedoEnabled(true);
  // What the user sees is what a replaced text shows: caret and view at the start.
  log_->setTextCursor(QTextCursor(document));
  log_->horizontalScrollBar()->setValue(0);
  log_->verticalScrollBar()->setValue(0);
}

void CTovamoDlg::ClearLog() { log_->clear(); }

void CTovamoDlg::Minimize() {
  showMinimized();
  // Minimising is a request to the window manager. The run that follows handles no
  // events, so let the request through and wait until the window is off the screen;
  // otherwise the script's input would land on this window.
  WaitFor([this] { return windowHandle() == nullptr || !windowHandle()->isExposed(); }, kMinimizeTimeoutMs);
}

void CTovamoDlg::ShowNormal() {
  showNormal();
  raise();
  activateWindow();
}

void CTovamoDlg::ShowMessage(const std::string& text) {
  gui::ShowMessage(this, gui::ToQString(kProgramName), gui::ToQString(text));
}
