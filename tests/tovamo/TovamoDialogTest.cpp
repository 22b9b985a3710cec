// The main window's controls, script list, log box, ways out and about box.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include "AboutDlg.h"
#include "Resource.h"
#include "TovamoTestUtil.h"
#include "gui/DialogBuilder.h"

namespace {

struct ExpectedControl {
  int id;
  const char* className;
  const char* text;  // UTF-8
  int x, y, width, height;
  bool visible;
  bool enabled;
};

// Dialog 102 as the window must show it, in template order.
const ExpectedControl kDialog102[] = {
    {1, "QPushButton", "OK", 7, 7, 50, 14, false, false},
    {2, "QPushButton", "終了", 197, 248, 50, 14, true, true},
    {-1, "QLabel", "繰り返し回数\n(0で無限)", 7, 19, 49, 23, false, true},
    {1000, "QPushButton", "開始", 7, 248, 50, 14, true, true},
    {1001, "QLineEdit", "", 62, 17, 40, 14, false, true},
    {-1, "QLabel", "停止には右CTRLを長押ししてください", 14, 43, 102, 8, false, true},
    {1002, "QPushButton", "1.bmpでテスト", 197, 57, 50, 14, false, true},
    {1003, "QPushButton", "おねがい＞＜", 197, 29, 50, 14, false, true},
    {1004, "QPushButton", "設定ファイル再読み込み", 173, 7, 74, 16, false, true},
    {1005, "QComboBox", "", 26, 217, 82, 108, true, true},
    {1006, "QCheckBox", "順番に実行", 121, 221, 49, 10, true, true},
    {1007, "QPlainTextEdit", "", 7, 7, 229, 204, true, true},
    {1008, "QCheckBox", "繰り返し(右CTRLで停止)", 121, 235, 87, 10, true, true},
    {1009, "QPushButton", "ログ削除", 208, 223, 39, 14, true, true},
};

QString TextOf(QWidget* widget) {
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
  if (auto* log = qobject_cast<QPlainTextEdit*>(widget)) return log->toPlainText();
  return QString();
}

// The label among parent's direct children whose text is utf8.
QLabel* LabelWithText(const QWidget& parent, const char* utf8) {
  for (auto* label : parent.findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    if (label->text() == QString::fromUtf8(utf8)) return label;
  }
  return nullptr;
}

using MainDialogTest = DialogFixture;

TEST_F(MainDialogTest, ControlsFollowTheTemplate) {
  Open();
  dialog->show();
  const gui::DialogUnits units(gui::DialogFont(9));
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Tovamo"));
  EXPECT_EQ(dialog->size(), QSize(units.X(254), units.Y(269)));
  EXPECT_FALSE(dialog->windowIcon().isNull());
  EXPECT_FALSE(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

  const QList<QWidget*> children = dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(children.size(), static_cast<qsizetype>(std::size(kDialog102)));
  for (std::size_t i = 0; i < std::size(kDialog102); ++i) {
    const ExpectedControl& want = kDialog102[i];
    QWidget* got = children[static_cast<qsizetype>(i)];
    SCOPED_TRACE(testing::Message() << "control " << i << " (" << want.id << ")");
    EXPECT_EQ(got->property(gui::kControlIdProperty).toInt(), want.id);
    EXPECT_STREQ(got->metaObject()->className(), want.className);
    EXPECT_EQ(TextOf(got), QString::fromUtf8(want.text));
    EXPECT_EQ(got->isVisible(), want.visible);
    EXPECT_EQ(got->isEnabled(), want.enabled);
    const QRect rect = units.Rect(want.x, want.y, want.width, want.height);
    if (want.id == IDC_SCRIPT_LIST) {
      // The template gives the open list's height; the closed box is lower.
      EXPECT_EQ(got->geometry().topLeft(), rect.topLeft());
      EXPECT_EQ(got->width(), rect.width());
      EXPECT_LT(got->height(), rect.height());
    } else {
      EXPECT_EQ(got->geometry(), rect);
    }
  }
}

TEST_F(MainDialogTest, ControlsHaveTheirStyles) {
  Open();
  auto* ok = static_cast<QPushButton*>(gui::FindControl(*dialog, IDOK));
  EXPECT_TRUE(ok->isDefault());

  auto* list = static_cast<QComboBox*>(gui::FindControl(*dialog, IDC_SCRIPT_LIST));
  EXPECT_FALSE(list->isEditable());
  EXPECT_GT(list->maxVisibleItems(), 5);

  auto* log = static_cast<QPlainTextEdit*>(gui::FindControl(*dialog, IDC_LOG));
  EXPECT_EQ(log->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(log->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_FALSE(log->isReadOnly());

  for (const int id : {IDC_RUN_IN_ORDER, IDC_REPEAT}) {
    auto* check = static_cast<QCheckBox*>(gui::FindControl(*dialog, id));
    EXPECT_FALSE(check->isChecked());
    check->click();  // automatic: a click ticks it without help
    EXPECT_TRUE(check->isChecked());
  }

  auto* count = static_cast<QLineEdit*>(gui::FindControl(*dialog, IDC_REPEAT_COUNT));
  QTest::keyClicks(count, QStringLiteral("1a2-3"));
  EXPECT_EQ(count->text(), QStringLiteral("123"));

  auto* label = LabelWithText(*dialog, "繰り返し回数\n(0で無限)");
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
}

TEST_F(MainDialogTest, TabVisitsTheVisibleControlsInTemplateOrder) {
  Open();
  dialog->show();
  std::vector<int> order;
  QWidget* start = gui::FindControl(*dialog, IDCANCEL);
  QWidget* w = start;
  do {
    if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus))
      order.push_back(w->property(gui::kControlIdProperty).toInt());
    w = w->nextInFocusChain();
  } while (w != start && order.size() < 20);
  EXPECT_EQ(order, (std::vector<int>{IDCANCEL, IDC_START, IDC_SCRIPT_LIST, IDC_RUN_IN_ORDER, IDC_LOG, IDC_REPEAT,
                                     IDC_CLEAR_LOG}));
}

TEST_F(MainDialogTest, VisibleControlsNeitherOverlapNorCutTheirTexts) {
  Open();
  dialog->show();
  std::vector<QWidget*> visible;
  for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isVisible()) visible.push_back(child);
  }
  for (QWidget* a : visible) {
    SCOPED_TRACE(a->objectName().toStdString());
    EXPECT_TRUE(dialog->rect().contains(a->geometry()));
    for (QWidget* b : visible) {
      if (a != b) {
        EXPECT_FALSE(a->geometry().intersects(b->geometry())) << b->objectName().toStdString();
      }
    }
    // Texts must fit the rectangle the style paints them in.
    QStyleOptionButton option;
    option.initFrom(a);
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox*>(a)) {
      contents = QStyle::SE_CheckBoxContents;
    } else if (!qobject_cast<QPushButton*>(a)) {
      continue;
    }
    const QRect room = a->style()->subElementRect(contents, &option, a);
    const QString text = static_cast<QAbstractButton*>(a)->text();
    EXPECT_LE(a->fontMetrics().horizontalAdvance(text), room.width());
    EXPECT_LE(a->fontMetrics().height(), room.height());
  }
}

// ---------------------------------------------------------------- script list

TEST_F(MainDialogTest, ListsTheDatFilesSortedIgnoringCaseWithNothingSelected) {
  for (const char* name : {"B.dat", "a.dat", "c.txt", "10.dat", "2.dat", "test.DAT", "x.dat.bak"}) {
    folder.Write(name, "CLK\n");
  }
  Open();
  const std::vector<std::string> want = {"10.dat", "2.dat", "a.dat", "B.dat", "test.DAT"};
  std::vector<std::string> got;
  for (int i = 0; i < dialog->ScriptCount(); ++i) got.push_back(dialog->ScriptAt(i));
  EXPECT_EQ(got, want);
  EXPECT_EQ(dialog->SelectedScript(), -1);
  auto* list = static_cast<QComboBox*>(gui::FindControl(*dialog, IDC_SCRIPT_LIST));
  EXPECT_EQ(list->itemText(3), QStringLiteral("B.dat"));

  // A file made later shows up only on a reload, which rebuilds the list once over.
  folder.Write("0.dat", "CLK\n");
  EXPECT_EQ(dialog->ScriptCount(), 5);
  static_cast<QPushButton*>(gui::FindControl(*dialog, IDC_RELOAD))->click();
  ASSERT_EQ(dialog->ScriptCount(), 6);
  EXPECT_EQ(dialog->ScriptAt(0), "0.dat");
  EXPECT_EQ(dialog->SelectedScript(), -1);
  EXPECT_TRUE(timeline.empty());
}

TEST_F(MainDialogTest, AddedNamesTakeTheirSortedPlaceAndKeepTheSelection) {
  folder.Write("b.dat", "");
  folder.Write("d.dat", "");
  Open();
  auto* list = static_cast<QComboBox*>(gui::FindControl(*dialog, IDC_SCRIPT_LIST));
  list->setCurrentIndex(1);  // d.dat
  dialog->AddScript("C.dat");
  dialog->AddScript("A.dat");
  std::vector<std::string> got;
  for (int i = 0; i < dialog->ScriptCount(); ++i) got.push_back(dialog->ScriptAt(i));
  EXPECT_EQ(got, (std::vector<std::string>{"A.dat", "b.dat", "C.dat", "d.dat"}));
  EXPECT_EQ(dialog->ScriptAt(dialog->SelectedScript()), "d.dat");
}

TEST_F(MainDialogTest, AFolderWithoutScriptsGivesAnEmptyListAndNoMessage) {
  folder.Write("notes.txt", "CLK\n");
  Open();
  EXPECT_EQ(dialog->ScriptCount(), 0);
  EXPECT_TRUE(timeline.empty());
}

// ---------------------------------------------------------------- log box

class LogBoxTest : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    Open();
    dialog->show();
    log = static_cast<QPlainTextEdit*>(gui::FindControl(*dialog, IDC_LOG));
  }
  QPlainTextEdit* log = nullptr;
};

TEST_F(LogBoxTest, BlocksFollowWhatTheUserTypedWithCrLfLineEnds) {
  // Japanese arrives from the input method as committed text.
  QInputMethodEvent typed;
  typed.setCommitString(QString::fromUtf8("メモ"));
  QApplication::sendEvent(log, &typed);
  QTest::keyClick(log, Qt::Key_Return);
  QTest::keyClicks(log, QStringLiteral("x"));
  ASSERT_EQ(dialog->LogText(), J("メモ\r\nx"));

  dialog->AppendToLog(J("-----a.dat実行開始-----\nクリック\n-----a.dat実行完了-----\n"));
  EXPECT_EQ(dialog->LogText(), J("メモ\r\nx-----a.dat実行開始-----\r\nクリック\r\n-----a.dat実行完了-----\r\n"));
  // The box shows what a replaced text shows: its beginning, caret at the start.
  EXPECT_EQ(log->textCursor().position(), 0);
  EXPECT_EQ(log->verticalScrollBar()->value(), 0);

  dialog->AppendToLog("B\n\n");
  EXPECT_EQ(dialog->LogText(),
            J("メモ\r\nx-----a.dat実行開始-----\r\nクリック\r\n-----a.dat実行完了-----\r\nB\r\n\r\n"));
}

TEST_F(LogBoxTest, ClearingEmptiesTheBoxAndTheNextBlockStandsAlone) {
  dialog->AppendToLog("one\n");
  QTest::keyClicks(log, QStringLiteral("typed"));
  static_cast<QPushButton*>(gui::FindControl(*dialog, IDC_CLEAR_LOG))->click();
  EXPECT_EQ(dialog->LogText(), "");
  dialog->AppendToLog("two\n");
  EXPECT_EQ(dialog->LogText(), "two\r\n");
}

// How long an append takes with ten megabytes of log is measured by
// bench/LogAppendBench.cpp; here only what it makes of a long log.
TEST_F(LogBoxTest, AppendingToALongLogKeepsItAndAddsAtTheEnd) {
  const std::string line = J("(1234,567) へ移動\r\n");
  const std::size_t lines = 5000;
  log->setPlainText(QString::fromUtf8("(1234,567) へ移動\n").repeated(static_cast<qsizetype>(lines)));
  QApplication::processEvents();

  const std::string block = J("-----a.dat実行開始-----\nクリック\n-----a.dat実行完了-----\n");
  for (int i = 0; i < 5; ++i) {
    dialog->AppendToLog(block);
    QApplication::processEvents();
  }
  const std::string text = dialog->LogText();
  EXPECT_EQ(text.size(), lines * line.size() + 5 * (block.size() + 3));
  EXPECT_EQ(text.substr(0, line.size()), line);
  EXPECT_EQ(text.substr(text.size() - (block.size() + 3)),
            J("-----a.dat実行開始-----\r\nクリック\r\n-----a.dat実行完了-----\r\n"));
}

// ---------------------------------------------------------------- ways out

struct ExitCase {
  const char* name;
  void (*act)(CTovamoDlg& dialog);
  bool ends;
};

void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }

const ExitCase kExitCases[] = {
    {"Esc", [](CTovamoDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }, true},
    {"ExitButton", [](CTovamoDlg& d) { static_cast<QPushButton*>(gui::FindControl(d, IDCANCEL))->click(); }, true},
    {"CloseBox", [](CTovamoDlg& d) { d.close(); }, true},
    // The default button OK is hidden and disabled: Enter does nothing.
    {"Enter", [](CTovamoDlg& d) { QTest::keyClick(&d, Qt::Key_Return); }, false},
};

class ExitTest : public DialogFixture, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitTest, EndsTheDialogWithCancelOrNot) {
  Open();
  bool finished = false;
  int result = -1;
  QObject::connect(dialog.get(), &QDialog::finished, [&](int r) {
    finished = true;
    result = r;
  });
  dialog->show();
  GetParam().act(*dialog);
  EXPECT_EQ(finished, GetParam().ends);
  EXPECT_EQ(dialog->isVisible(), !GetParam().ends);
  if (GetParam().ends) {
    EXPECT_EQ(result, QDialog::Rejected);
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, ExitTest, ::testing::ValuesIn(kExitCases),
                         [](const auto& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------- about box

TEST_F(MainDialogTest, AboutEntryOpensTheModalAboutBox) {
  Open();
  dialog->show();
  QAction* about = dialog->AboutAction();
  EXPECT_EQ(about->text(), QString::fromUtf8("バージョン情報 Tovamo(&A)..."));
  EXPECT_EQ(about->data().toInt(), 16);

  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* box = dynamic_cast<CAboutDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen = true;
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8("バージョン情報 Tovamo"));
    const gui::DialogUnits units(gui::DialogFont(9));
    EXPECT_EQ(box->size(), QSize(units.X(170), units.Y(62)));
    auto* version = LabelWithText(*box, "Tovamo, Version 1.0");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("Tovamo, Version 1.0"));
    EXPECT_EQ(version->geometry(), units.Rect(42, 14, 114, 8));
    auto* icon = qobject_cast<QLabel*>(box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).value(0));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());
    EXPECT_EQ(icon->pos(), units.Rect(14, 14, 1, 1).topLeft());
    auto* ok = static_cast<QPushButton*>(gui::FindControl(*box, IDOK));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->geometry(), units.Rect(113, 41, 50, 14));
    ok->click();
  });
  about->trigger();
  EXPECT_TRUE(seen);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainDialogTest, OnlyTheAboutCommandOpensABox) {
  Open();
  dialog->show();
  struct Case {
    int command;
    bool opens;
  };
  // 0xF060 is "close", which is the window manager's; the low four bits do not count.
  for (const Case c : {Case{0xF060, false}, Case{IDM_ABOUTBOX | 0x3, true}}) {
    bool opened = false;
    QTimer::singleShot(0, [&] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        opened = true;
        box->close();
      }
    });
    dialog->OnSysCommand(c.command);
    QApplication::processEvents();
    EXPECT_EQ(opened, c.opens) << c.command;
  }
}

// The window's context menus (background and log box) offer the about entry.
TEST_F(MainDialogTest, ContextMenusOfferTheAboutEntry) {
  Open();
  dialog->show();
  auto* log = static_cast<QPlainTextEdit*>(gui::FindControl(*dialog, IDC_LOG));
  for (QWidget* target : {static_cast<QWidget*>(dialog.get()), log->viewport()}) {
    SCOPED_TRACE(target->objectName().toStdString());
    QList<QAction*> actions;
    QTimer::singleShot(0, [&] {
      if (QWidget* popup = QApplication::activePopupWidget()) {
        actions = popup->actions();
        popup->close();
      }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(target, &event);
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(actions.back(), dialog->AboutAction());
  }
}

}  // namespace
