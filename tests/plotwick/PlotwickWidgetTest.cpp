// The editor's windows driven through Qt's test library on the offscreen platform:
// the step dialog's controls, and the main window's buttons, list and file dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <functional>

#include "AboutDlg.h"
#include "DlgEditDlg.h"
#include "PlotwickApp.h"
#include "PlotwickDlg.h"
#include "PlotwickTestUtil.h"
#include "StepDialogCases.h"
#include "gui/DialogBuilder.h"
#include "gui/GuiCommon.h"
#include "plotwick/Resources.h"
#include "plotwick/StepFile.h"
#include "sjis/Sjis.h"

namespace plotwick {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }
std::string Cp932(const char* utf8) { return sjis::FromUtf8(utf8); }

template <typename T = QWidget>
T* Child(const QWidget* parent, int id) {
  T* found = parent->findChild<T*>(QString::number(id));
  EXPECT_NE(found, nullptr) << "control " << id;
  return found;
}

// Runs action on the next modal dialog as soon as it is shown. A dialog the action
// leaves open is cancelled after a while, so that a failed check cannot hang the run.
void OnNextModal(std::function<void(QDialog*)> action) {
  auto* timer = new QTimer();
  auto* clock = new QElapsedTimer();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [timer, clock, action] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    const bool late = clock->elapsed() > 10000;
    if (!dialog && !late) return;
    timer->stop();
    timer->deleteLater();
    delete clock;
    if (!dialog) {
      ADD_FAILURE() << "no modal dialog was shown";
      return;
    }
    action(dialog);
    if (dialog->isVisible()) {
      ADD_FAILURE() << "the dialog was left open";
      dialog->reject();
    }
  });
  timer->start(10);
}

void ClickButton(const QWidget* parent, int id) { QTest::mouseClick(Child<QPushButton>(parent, id), Qt::LeftButton); }

TEST(StepDialogWidget, HasEveryControlOfItsTemplateInPlace) {
  CDlgEditDlg dialog;
  const gui::DialogUnits units(gui::DialogFont(8));
  EXPECT_EQ(dialog.windowTitle(), U("Dialog"));
  EXPECT_EQ(dialog.size(), QSize(units.X(305), units.Y(406)));
  int statics = 0;
  for (const ControlTemplate& control : kStepDialog.controls) {
    QWidget* widget = nullptr;
    if (control.id != kNoId) {
      widget = Child(&dialog, control.id);
    } else {
      for (QWidget* candidate : dialog.findChildren<QWidget*>()) {
        const auto* label = qobject_cast<QLabel*>(candidate);
        const auto* box = qobject_cast<QGroupBox*>(candidate);
        const QString text = label ? label->text() : box ? box->title() : QString();
        if (!text.isEmpty() && text == gui::ToQString(control.text) &&
            candidate->geometry().topLeft() == QPoint(units.X(control.x), units.Y(control.y))) {
          widget = candidate;
        }
      }
      ++statics;
    }
    ASSERT_NE(widget, nullptr) << control.id << " " << (control.text ? sjis::ToUtf8(control.text) : "");
    const bool list = control.controlClass == gui::ControlClass::ComboBox;
    EXPECT_EQ(widget->geometry(), units.Rect(control.x, control.y, control.width, list ? 14 : control.height))
        << control.id;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      EXPECT_EQ(button->text(), gui::ToQString(control.text));
    }
    EXPECT_EQ(widget->property("controlId").toInt(), control.id);
  }
  EXPECT_EQ(statics, 13);
  EXPECT_TRUE(Child<QPushButton>(&dialog, IDOK)->isDefault());
}

TEST(StepDialogWidget, FillsItsListsInFieldOrder) {
  CDlgEditDlg dialog;
  const auto items = [&dialog](int id) {
    QStringList texts;
    auto* combo = Child<QComboBox>(&dialog, id);
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    return texts;
  };
  EXPECT_EQ(items(IDC_MOUSE_ACTION),
            U("移動,クリック,ダブルクリック,右ボタンクリック,右ボタンダブルクリック,左ボタン押す,左ボタン離す")
                .split(QLatin1Char(',')));
  EXPECT_EQ(items(IDC_SPECIAL_KEY),
            U("↑,↓,→,←,BackSpace,Enter,Windows,Ctrl,Alt,Del,Prt Screen,Esc").split(QLatin1Char(',')));
  EXPECT_EQ(items(IDC_CHECK_SHOWN), U("表示されない,表示される").split(QLatin1Char(',')));
}

TEST(StepDialogWidget, RadioGroupsAreExclusiveOnlyWithinThemselves) {
  CDlgEditDlg dialog;
  dialog.OnInitDialog();
  dialog.show();
  QTest::mouseClick(Child<QRadioButton>(&dialog, IDC_EVENT_SPECIAL), Qt::LeftButton);
  QTest::mouseClick(Child<QRadioButton>(&dialog, IDC_LOC_TITLE), Qt::LeftButton);
  QTest::mouseClick(Child<QRadioButton>(&dialog, IDC_CHECK_IMAGE), Qt::LeftButton);
  StepDialogControls controls = dialog.ReadControls();
  EXPECT_EQ(controls.eventKind, (std::array<bool, 3>{false, false, true}));
  EXPECT_EQ(controls.locationMode, (std::array<bool, 3>{false, false, true}));
  EXPECT_EQ(controls.checkKind, (std::array<bool, 3>{false, true, false}));
  QTest::mouseClick(Child<QRadioButton>(&dialog, IDC_EVENT_MOUSE), Qt::LeftButton);
  controls = dialog.ReadControls();
  EXPECT_EQ(controls.eventKind, (std::array<bool, 3>{true, false, false}));
  EXPECT_EQ(controls.locationMode, (std::array<bool, 3>{false, false, true}));
}

// Each field written into the widgets comes back unchanged: the widget of every field
// holds its value, lists and radio groups can show no choice at all.
TEST(StepDialogWidget, EveryFieldRoundTripsThroughItsWidget) {
  CDlgEditDlg dialog;
  dialog.OnInitDialog();
  for (const StepDialogControls& values : {test::DistinctControlValues(), test::ClearedControlValues()}) {
    dialog.WriteControls(values);
    EXPECT_EQ(dialog.ReadControls(), values);
  }
  // The values reach the widgets themselves, not only a copy the dialog keeps.
  dialog.WriteControls(test::DistinctControlValues());
  EXPECT_EQ(Child<QLineEdit>(&dialog, IDC_EVENT_TITLE)->text(), U("メモ帳 - 無題"));
  EXPECT_EQ(Child<QComboBox>(&dialog, IDC_SPECIAL_KEY)->currentText(), U("Del"));
  EXPECT_TRUE(Child<QRadioButton>(&dialog, IDC_LOC_TITLE)->isChecked());
}

// OK upper-cases a typed text with Qt's case mapping, double-byte letters included.
TEST(StepDialogWidget, OkUpperCasesTypedTextWithQtsMapping) {
  for (const test::UpperCaseCase& c : test::UpperCaseCases()) {
    CDlgEditDlg dialog;
    dialog.OnInitDialog();
    StepDialogControls controls = dialog.ReadControls();
    controls.eventKind = {false, true, false};
    controls.keyText = Cp932(c.typedUtf8);
    dialog.WriteControls(controls);
    dialog.OnClickedOk();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_step.eventText, Cp932(c.storedUtf8)) << c.typedUtf8;
  }
}

TEST(StepDialogWidget, NumberFieldsTakeDigitsOnly) {
  CDlgEditDlg dialog;
  dialog.show();
  for (int id : {IDC_POS_X, IDC_POS_Y, IDC_EVENT_IMAGE, IDC_WAIT1, IDC_CHECK_IMAGE_TEXT, IDC_WAIT2}) {
    auto* edit = Child<QLineEdit>(&dialog, id);
    edit->clear();
    QTest::keyClicks(edit, U("-1a2 3"));
    EXPECT_EQ(edit->text(), U("123")) << id;
  }
  auto* title = Child<QLineEdit>(&dialog, IDC_EVENT_TITLE);
  QTest::keyClicks(title, U("-1a"));
  EXPECT_EQ(title->text(), U("-1a"));
}

// A test case on disk and a main window to load it into.
// A 1366x768 screen less a 40 px panel, and a window frame with a 30 px caption and
// 4 px borders.
TEST(StepDialogWidget, FitsA1366x768ScreenWithOkAndCancelInSight) {
  CDlgEditDlg dialog;
  const QRect workArea(0, 0, 1366, 768 - 40);
  const QPoint client(4, 30);
  const QSize frame = dialog.size() + QSize(2 * client.x(), client.y() + client.x());
  const QPoint at = gui::PlaceWithin(frame, workArea, workArea);
  EXPECT_TRUE(workArea.contains(QRect(at, frame))) << dialog.height();
  for (int id : {IDOK, IDCANCEL}) {
    EXPECT_TRUE(workArea.contains(Child(&dialog, id)->geometry().translated(at + client))) << id;
  }
}

// Each text fits where the style draws it, at the size the dialog units come from.
void ExpectTextsFit(const QDialog& dialog) {
  for (QWidget* widget : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    QString text;
    int room = 0;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      if (dynamic_cast<gui::StackedLabel*>(label)) continue;
      text = label->text();
      room = label->contentsRect().width();
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      QStyleOptionButton option;
      option.initFrom(button);
      const auto contents =
          qobject_cast<QRadioButton*>(button) ? QStyle::SE_RadioButtonContents : QStyle::SE_PushButtonContents;
      text = button->text();
      room = button->style()->subElementRect(contents, &option, button).width();
    } else {
      continue;
    }
    EXPECT_LE(widget->fontMetrics().horizontalAdvance(text), room) << text.toStdString();
    EXPECT_EQ(widget->font().pointSize(), dialog.font().pointSize()) << text.toStdString();
  }
}

TEST(StepDialogWidget, TextsFitTheirControlsAtTheDialogFont) {
  CDlgEditDlg dialog;
  dialog.show();
  EXPECT_EQ(dialog.font().pointSize(), kStepDialog.fontPoints);
  ExpectTextsFit(dialog);
}

TEST(PlotwickApp, FileDialogsSpeakJapanese) {
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  EXPECT_EQ(dialog.windowTitle(), U("名前を付けて保存"));
}

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    window_.OnInitDialog();
    window_.show();
    previousFileHandler_ = gui::SetFileDialogHandler(
        [this](QWidget*, gui::FileDialogMode mode, const QString& filter, const QString& suffix) {
          asked_.push_back({mode, filter, suffix});
          return answer_;
        });
    previousMessageHandler_ =
        gui::SetMessageHandler([this](QWidget*, const QString&, const QString& text) { messages_ << text; });
  }
  void TearDown() override {
    gui::SetFileDialogHandler(previousFileHandler_);
    gui::SetMessageHandler(previousMessageHandler_);
  }

  void Load(const StepList& steps) {
    const std::string path = folder_.File("case.dat");
    ASSERT_TRUE(SaveStepFile(path, steps));
    answer_ = QString::fromStdString(path);
    ClickButton(&window_, IDC_LOAD);
    ASSERT_EQ(window_.Steps(), steps);
  }

  QTableWidget* List() const { return window_.List(); }
  QString Cell(int row, int column) const {
    const QTableWidgetItem* item = List()->item(row, column);
    return item ? item->text() : QString();
  }
  QStringList ColumnTexts(int column) const {
    QStringList texts;
    for (int row = 0; row < List()->rowCount(); ++row) texts << Cell(row, column);
    return texts;
  }
  QList<int> SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : List()->selectionModel()->selectedRows()) rows << index.row();
    return rows;
  }
  void SelectRow(int row) {
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {},
                      List()->visualRect(List()->model()->index(row, 2)).center());
  }
  void DoubleClickRow(int row) {
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {},
                       List()->visualRect(List()->model()->index(row, 2)).center());
  }

  struct Asked {
    gui::FileDialogMode mode;
    QString filter;
    QString suffix;
  };
  test::TempFolder folder_;
  CPlotwickDlg window_;
  QString answer_;
  std::vector<Asked> asked_;
  QStringList messages_;
  gui::FileDialogHandler previousFileHandler_;
  gui::MessageHandler previousMessageHandler_;
};

StepList MemoSteps(int count) {
  StepList steps;
  for (int n = 0; n < count; ++n) {
    TestStep step;
    step.memo = "m" + std::to_string(n);
    step.posX = n;
    steps.Append(step);
  }
  return steps;
}

TEST_F(MainWindowTest, ShowsNineColumnsWithTheirWidthsGridLinesAndWholeRowSingleSelection) {
  const QStringList headings =
      U("番号,種類,イベント,イベント詳細,待ち1,結果,結果詳細,待ち2,メモ").split(QLatin1Char(','));
  const QList<int> widths = {30, 60, 50, 100, 30, 50, 70, 30, 120};
  ASSERT_EQ(List()->columnCount(), 9);
  for (int c = 0; c < 9; ++c) {
    EXPECT_EQ(List()->horizontalHeaderItem(c)->text(), headings[c]);
    EXPECT_EQ(List()->columnWidth(c), widths[c]);
  }
  EXPECT_TRUE(List()->showGrid());
  EXPECT_EQ(List()->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(List()->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(window_.windowTitle(), U("テストケースの編集"));
  EXPECT_FALSE(window_.windowIcon().isNull());
  EXPECT_FALSE(Child(&window_, IDOK)->isVisible());
}

TEST_F(MainWindowTest, AddingAndPressingOkAtOnceGivesTheDefaultStep) {
  OnNextModal([](QDialog* dialog) { ClickButton(dialog, IDOK); });
  ClickButton(&window_, IDC_ADD_STEP);
  ASSERT_EQ(window_.Steps().Size(), 1u);
  EXPECT_EQ(window_.Steps().At(0), TestStep{});
  EXPECT_EQ(ColumnTexts(3), QStringList{U("位置: 0, 0")});

  OnNextModal([](QDialog* dialog) { ClickButton(dialog, IDCANCEL); });
  ClickButton(&window_, IDC_ADD_STEP);
  EXPECT_EQ(window_.Steps().Size(), 1u);
}

// The offscreen screen is 800x800: the step dialog fits it, and is placed inside it
// even when the main window sits at the bottom-right corner.
TEST_F(MainWindowTest, TheStepDialogIsPlacedWhollyOnTheScreen) {
  const QRect area = window_.screen()->availableGeometry();
  window_.move(area.right() - window_.width() / 3, area.bottom() - window_.height() / 3);
  OnNextModal([area](QDialog* dialog) {
    EXPECT_TRUE(area.contains(dialog->frameGeometry()))
        << dialog->x() << "," << dialog->y() << " " << dialog->width() << "x" << dialog->height();
    ClickButton(dialog, IDCANCEL);
  });
  ClickButton(&window_, IDC_ADD_STEP);
}

TEST_F(MainWindowTest, EditingStepThreeShowsItAndOkUnchangedStoresIt) {
  StepList steps = MemoSteps(5);
  TestStep third;
  third.eventKind = EventKind::KeyText;
  third.eventText = Cp932("abc ｘｙ 日本");
  third.wait1 = 250;
  third.checkKind = CheckKind::Title;
  third.checkShown = 1;
  third.checkText = Cp932("保存 完了");
  third.wait2 = 40;
  third.memo = Cp932("入力する");
  steps.Replace(3, third);
  Load(steps);

  SelectRow(3);
  OnNextModal([](QDialog* dialog) {
    EXPECT_EQ(Child<QComboBox>(dialog, IDC_COPY_LIST)->currentText(), U("3"));
    EXPECT_EQ(Child<QComboBox>(dialog, IDC_COPY_LIST)->count(), 5);
    EXPECT_TRUE(Child<QRadioButton>(dialog, IDC_EVENT_KEYTEXT)->isChecked());
    EXPECT_FALSE(Child<QRadioButton>(dialog, IDC_EVENT_MOUSE)->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(dialog, IDC_CHECK_TITLE)->isChecked());
    EXPECT_EQ(Child<QLineEdit>(dialog, IDC_KEY_TEXT)->text(), U("abc ｘｙ 日本"));
    EXPECT_EQ(Child<QLineEdit>(dialog, IDC_CHECK_TITLE_TEXT)->text(), U("保存 完了"));
    EXPECT_EQ(Child<QLineEdit>(dialog, IDC_WAIT1)->text(), U("250"));
    EXPECT_EQ(Child<QLineEdit>(dialog, IDC_WAIT2)->text(), U("40"));
    EXPECT_EQ(Child<QLineEdit>(dialog, IDC_MEMO)->text(), U("入力する"));
    EXPECT_EQ(Child<QComboBox>(dialog, IDC_CHECK_SHOWN)->currentIndex(), 1);
    ClickButton(dialog, IDOK);
  });
  DoubleClickRow(3);
  TestStep expected = third;
  expected.eventText = Cp932("ABC ＸＹ 日本");
  EXPECT_EQ(window_.Steps().At(3), expected);
  EXPECT_EQ(Cell(3, 3), U("ABC ＸＹ 日本"));
  EXPECT_EQ(SelectedRows(), QList<int>{3});
}

TEST_F(MainWindowTest, CopyingFromEntryTenWithElevenStepsCopiesStepTen) {
  StepList steps = MemoSteps(11);
  TestStep tenth;
  tenth.locationMode = LocationMode::TitleMatch;
  tenth.eventText = Cp932("メモ帳");
  tenth.mouseAction = MouseAction::RightClick;
  tenth.memo = "ten";
  steps.Replace(10, tenth);
  Load(steps);

  SelectRow(2);
  OnNextModal([](QDialog* dialog) {
    auto* copyList = Child<QComboBox>(dialog, IDC_COPY_LIST);
    EXPECT_EQ(copyList->currentText(), U("2"));
    EXPECT_EQ(Child<QLineEdit>(dialog, IDC_MEMO)->text(), U("m2"));
    copyList->setCurrentIndex(copyList->findText(U("10")));
    ClickButton(dialog, IDC_COPY_FROM);
    EXPECT_EQ(Child<QLineEdit>(dialog, IDC_MEMO)->text(), U("ten"));
    EXPECT_EQ(Child<QLineEdit>(dialog, IDC_EVENT_TITLE)->text(), U("メモ帳"));
    EXPECT_TRUE(Child<QRadioButton>(dialog, IDC_LOC_TITLE)->isChecked());
    EXPECT_EQ(Child<QComboBox>(dialog, IDC_MOUSE_ACTION)->currentIndex(), 3);
    ClickButton(dialog, IDOK);
  });
  DoubleClickRow(2);
  EXPECT_EQ(window_.Steps().At(2), tenth);
  EXPECT_EQ(window_.Steps().At(10), tenth);
  EXPECT_EQ(Cell(2, 0), U("2"));
  EXPECT_EQ(Cell(2, 3), U("ウィンドウ名: メモ帳"));
}

TEST_F(MainWindowTest, MovingAndDeletingKeepNumbersAndMoveTheSelection) {
  Load(MemoSteps(3));
  SelectRow(2);
  ClickButton(&window_, IDC_MOVE_UP);
  EXPECT_EQ(ColumnTexts(0), U("0,1,2").split(QLatin1Char(',')));
  EXPECT_EQ(ColumnTexts(8), U("m0,m2,m1").split(QLatin1Char(',')));
  EXPECT_EQ(SelectedRows(), QList<int>{1});
  ClickButton(&window_, IDC_MOVE_UP);
  ClickButton(&window_, IDC_MOVE_UP);
  EXPECT_EQ(ColumnTexts(8), U("m2,m0,m1").split(QLatin1Char(',')));
  EXPECT_EQ(SelectedRows(), QList<int>{0});
  ClickButton(&window_, IDC_MOVE_DOWN);
  EXPECT_EQ(ColumnTexts(8), U("m0,m2,m1").split(QLatin1Char(',')));
  EXPECT_EQ(SelectedRows(), QList<int>{1});

  ClickButton(&window_, IDC_DELETE_STEP);
  EXPECT_EQ(ColumnTexts(0), U("0,1").split(QLatin1Char(',')));
  EXPECT_EQ(ColumnTexts(8), U("m0,m1").split(QLatin1Char(',')));
  EXPECT_TRUE(SelectedRows().isEmpty());
  EXPECT_EQ(window_.Steps().Size(), 2u);

  // Nothing selected: nothing changes.
  ClickButton(&window_, IDC_DELETE_STEP);
  ClickButton(&window_, IDC_MOVE_DOWN);
  EXPECT_EQ(ColumnTexts(8), U("m0,m1").split(QLatin1Char(',')));
}

TEST_F(MainWindowTest, ShowsTheRowTextsOfEachKind) {
  StepList steps;
  TestStep step;
  step.posX = 120;
  step.posY = 45;
  step.mouseAction = MouseAction::DoubleClick;
  steps.Append(step);
  step = TestStep{};
  step.locationMode = LocationMode::ImageMatch;
  step.eventText = "7";
  step.checkKind = CheckKind::Image;
  step.checkText = "8";
  steps.Append(step);
  step = TestStep{};
  step.eventKind = EventKind::KeyText;
  step.eventText = "HELLO";
  step.checkKind = CheckKind::Title;
  step.checkText = Cp932("完了");
  step.wait1 = 5;
  step.wait2 = 6;
  step.memo = Cp932("挨拶");
  steps.Append(step);
  step = TestStep{};
  step.eventKind = EventKind::SpecialKey;
  step.specialKey = 11;
  steps.Append(step);
  Load(steps);

  const QList<QStringList> expected = {
      U("0|マウス|ダブルクリック|位置: 120, 45|0|なし||0|").split(QLatin1Char('|')),
      U("1|マウス|移動|画像: 7|0|画像|8|0|").split(QLatin1Char('|')),
      U("2|キーボード|文字列入力|HELLO|5|ウィンドウ|完了|6|挨拶").split(QLatin1Char('|')),
      U("3|キーボード|特殊入力|ESC|0|なし||0|").split(QLatin1Char('|')),
  };
  for (int row = 0; row < 4; ++row) {
    QStringList texts;
    for (int c = 0; c < 9; ++c) texts << Cell(row, c);
    EXPECT_EQ(texts, expected[row]) << row;
  }
}

TEST_F(MainWindowTest, SavesAndLoadsThroughTheFileDialogs) {
  Load(MemoSteps(2));
  const std::string path = folder_.File("saved.dat");
  answer_ = QString::fromStdString(path);
  ClickButton(&window_, IDC_SAVE);
  EXPECT_EQ(test::ReadBytes(path), test::ReadBytes(folder_.File("case.dat")));
  ASSERT_EQ(asked_.size(), 2u);
  EXPECT_EQ(asked_[0].mode, gui::FileDialogMode::Open);
  EXPECT_EQ(asked_[1].mode, gui::FileDialogMode::Save);
  for (const Asked& asked : asked_) {
    EXPECT_EQ(asked.filter, U("datファイル(*.dat);;All Files(*.*)"));
    EXPECT_EQ(asked.suffix, U("DAT"));
  }

  // Cancelled dialogs, and a file that cannot be read, change nothing.
  answer_.clear();
  ClickButton(&window_, IDC_SAVE);
  ClickButton(&window_, IDC_LOAD);
  answer_ = QString::fromStdString(folder_.File("missing.dat"));
  ClickButton(&window_, IDC_LOAD);
  EXPECT_EQ(window_.Steps(), MemoSteps(2));
  EXPECT_EQ(List()->rowCount(), 2);
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(MainWindowTest, AFailedSaveNamesTheFileAndTheReasonAndKeepsEverything) {
  Load(MemoSteps(2));
  const std::string plain = folder_.File("plain");
  test::WriteBytes(plain, "old");
  answer_ = QString::fromStdString(plain + "/steps.dat");
  ClickButton(&window_, IDC_SAVE);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains(answer_)) << messages_[0].toStdString();
  EXPECT_TRUE(messages_[0].contains(QString::fromLocal8Bit(std::strerror(ENOTDIR)))) << messages_[0].toStdString();
  EXPECT_EQ(test::ReadBytes(plain), "old");
  EXPECT_EQ(window_.Steps(), MemoSteps(2));
  EXPECT_EQ(List()->rowCount(), 2);
}

// A file is saved and loaded by the name the file dialog gave, whether or not CP932
// holds it; the message of a failed save shows the name's CP932 form.
TEST_F(MainWindowTest, FilesAreOpenedByTheFileSystemsNameAndShownInCp932) {
  struct Name {
    const char* utf8;
    const char* shownUtf8;
  };
  for (const Name& name : {Name{"テスト.dat", "テスト.dat"}, Name{"é.dat", "?.dat"}, Name{"a〜b.dat", "a～b.dat"}}) {
    SCOPED_TRACE(name.utf8);
    Load(MemoSteps(2));
    const std::string path = folder_.File(name.utf8);
    answer_ = QString::fromUtf8(path);
    ClickButton(&window_, IDC_SAVE);
    EXPECT_EQ(test::ReadBytes(path), test::ReadBytes(folder_.File("case.dat")));
    Load(MemoSteps(1));
    answer_ = QString::fromUtf8(path);
    ClickButton(&window_, IDC_LOAD);
    EXPECT_EQ(window_.Steps(), MemoSteps(2));

    answer_ = QString::fromUtf8(folder_.File(name.utf8) + "/x.dat");
    ClickButton(&window_, IDC_SAVE);
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_[0].contains(QString::fromUtf8(name.shownUtf8) + QStringLiteral("/x.dat")))
        << messages_[0].toStdString();
    messages_.clear();
  }
}

TEST_F(MainWindowTest, TextsFitTheirControlsAtTheDialogFont) { ExpectTextsFit(window_); }

TEST_F(MainWindowTest, TheContextMenuOpensTheAboutBox) {
  QAction* about = nullptr;
  for (QAction* action : window_.actions()) {
    if (action->text() == U("バージョン情報 Plotwick(&A)...")) about = action;
  }
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(window_.contextMenuPolicy(), Qt::ActionsContextMenu);
  OnNextModal([](QDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), U("バージョン情報 Plotwick"));
    QStringList texts;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(U("Plotwick Version 1.0")));
    ClickButton(dialog, IDOK);
  });
  about->trigger();
}

TEST_F(MainWindowTest, EscapeAndTheExitButtonCloseTheWindow) {
  ClickButton(&window_, IDCANCEL);
  EXPECT_FALSE(window_.isVisible());
  EXPECT_EQ(window_.result(), QDialog::Rejected);
  window_.show();
  QTest::keyClick(&window_, Qt::Key_Escape);
  EXPECT_FALSE(window_.isVisible());
}

}  // namespace
}  // namespace plotwick

int main(int argc, char** argv) {
  // Listing the tests at build time happens without a display, too.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The program's own application object, set up as the program sets it up.
  CPlotwickApp app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
