// What a press of Start does: which scripts run, the window minimised around them, the
// log blocks, the messages, the traces, and the keys and buttons given back.
#include <signal.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Resource.h"
#include "TovamoTestUtil.h"
#include "gui/DialogBuilder.h"
#include "sjis/Trace.h"

namespace {

struct File {
  const char* name;
  const char* text;  // UTF-8
};

struct RunCase {
  const char* name;
  std::vector<File> files;
  bool runInOrder;
  bool repeat;
  const char* selected;    // the list entry chosen before Start; null: none
  int stopAfterQueries;    // the right Ctrl key goes down after this many polls; -1: never
  const char* removeFile;  // deleted after the list was built; null: none
  std::vector<std::string> timeline;
  std::string log;     // what the log gains, UTF-8, CR LF line ends
  std::string loaded;  // the trace lines of loading, UTF-8
};

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }

const std::string kSucceeded = "message: 成功しました!!";
const std::string kCancelled = "message: キャンセルされました";

std::string Block(const std::string& name, const std::string& body) {
  return "-----" + name + "実行開始-----\r\n" + body + "-----" + name + "実行完了-----\r\n";
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

const RunCase kRunCases[] = {
    {"SelectedScriptRunsOnceMinimised",
     {{"a.dat", "CLK\n"}, {"b.dat", "CLK\n"}},
     false,
     false,
     "a.dat",
     -1,
     nullptr,
     {"minimised", "line", "normal", kSucceeded},
     Block("a.dat", "クリック\r\n"),
     "a.datを読み込み\n.. 成功\n"},
    {"SelectedScriptRepeatsUntilTheStopKey",
     {{"a.dat", "CLK\n"}},
     false,
     true,
     "a.dat",
     3,
     nullptr,
     {"minimised", "line", "line", "line", "line", "normal", kCancelled},
     Repeat(Block("a.dat", "クリック\r\n"), 3) + Block("a.dat", "キャンセルされました\r\n"),
     Repeat("a.datを読み込み\n.. 成功\n", 4)},
    {"SelectedScriptFailingWithEmptyErrorTextReleasesTheButton",
     {{"a.dat", "DRAG\nBOGUS\nCLK\n"}},
     false,
     true,
     "a.dat",
     -1,
     nullptr,
     {"minimised", "line", "line", "normal", "message: エラーが発生しました: "},
     Block("a.dat", "左ボタン押す\r\nエラーが発生しました: "),
     "a.datを読み込み\n.. 成功\n"},
    {"HeldKeyOfASuccessfulRunIsReleasedBeforeTheMessage",
     {{"a.dat", "OPE_ON CTRL\n"}},
     false,
     false,
     "a.dat",
     -1,
     nullptr,
     {"minimised", "line", "normal", kSucceeded},
     Block("a.dat", "コマンドON: CTRL\r\n"),
     "a.datを読み込み\n.. 成功\n"},
    {"DeletedScriptRunsNothingAndSaysNothing",
     {{"a.dat", "CLK\n"}},
     false,
     false,
     "a.dat",
     -1,
     "a.dat",
     {"minimised", "normal"},
     "",
     "a.datを読み込み\n.. 失敗\n"},
    {"InOrderFailingMiddleScriptEndsThePress",
     {{"a.dat", "CLK\n"}, {"b.dat", "OPE_ON ALT\nMOV 1\nCLK\n"}, {"c.dat", "CLK\n"}},
     true,
     true,
     nullptr,
     -1,
     nullptr,
     {"minimised", "line", "line", "line", "normal", "message: エラーが発生しました: STRING's ARG ERROR : MOV 1"},
     Block("a.dat", "クリック\r\n") +
         Block("b.dat", "コマンドON: ALT\r\nエラーが発生しました: STRING's ARG ERROR : MOV 1"),
     "a.datを読み込み\n.. 成功\nb.datを読み込み\n.. 成功\n"},
    {"InOrderRepeatsPassesInListOrderUntilTheStopKey",
     {{"2.dat", "CLK\n"}, {"10.dat", "RCLICK\n"}},
     true,
     true,
     nullptr,
     5,
     nullptr,
     {"minimised", "line", "line", "line", "line", "line", "line", "normal", kCancelled},
     Repeat(Block("10.dat", "右クリック\r\n") + Block("2.dat", "クリック\r\n"), 2) + Block("10.dat", "右クリック\r\n") +
         Block("2.dat", "キャンセルされました\r\n"),
     Repeat("10.datを読み込み\n.. 成功\n2.datを読み込み\n.. 成功\n", 3)},
    {"InOrderWithoutRepeatRunsOnePass",
     {{"a.dat", "CLK\n"}, {"b.dat", "\n\n"}},
     true,
     false,
     nullptr,
     -1,
     nullptr,
     {"minimised", "line", "normal", kSucceeded},
     Block("a.dat", "クリック\r\n") + Block("b.dat", ""),
     "a.datを読み込み\n.. 成功\nb.datを読み込み\n.. 成功\n"},
    {"InOrderWithAnEmptyListAndRepeatEndsAfterOneEmptyPass",
     {},
     true,
     true,
     nullptr,
     -1,
     nullptr,
     {"minimised", "normal", kSucceeded},
     "",
     ""},
    {"NothingSelectedOnlySaysSo",
     {{"a.dat", "CLK\n"}},
     false,
     true,
     nullptr,
     -1,
     nullptr,
     {"message: ファイルが正しく選択されていません＞＜"},
     "",
     ""},
};

// The loading traces among all traces: "%sを読み込み" and ".. 成功" / ".. 失敗".
std::string LoadingTraces(const std::string& cp932) {
  std::istringstream in(U(cp932));
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line.ends_with("を読み込み") || line.starts_with(".. ")) out += line + "\n";
  }
  return out;
}

class StartTest : public DialogFixture, public ::testing::WithParamInterface<RunCase> {};

TEST_P(StartTest, RunsAsThePressOfStartSays) {
  const RunCase& c = GetParam();
  for (const File& f : c.files) folder.Write(f.name, f.text);
  Open();
  dialog->show();
  auto* list = static_cast<QComboBox*>(gui::FindControl(*dialog, IDC_SCRIPT_LIST));
  if (c.selected) list->setCurrentIndex(list->findText(QString::fromUtf8(c.selected)));
  if (c.runInOrder) static_cast<QAbstractButton*>(gui::FindControl(*dialog, IDC_RUN_IN_ORDER))->click();
  if (c.repeat) static_cast<QAbstractButton*>(gui::FindControl(*dialog, IDC_REPEAT))->click();
  if (c.removeFile) folder.Remove(c.removeFile);
  if (c.stopAfterQueries >= 0) desk.PressKeyAfterQueries(desktop::VK_RCONTROL, c.stopAfterQueries);
  // Text the user typed stays in front of the blocks; the expected log starts after it.
  dialog->AppendLogText("typed");
  const std::string typed = dialog->LogText();

  trace::Capture traces;
  QTest::mouseClick(gui::FindControl(*dialog, IDC_START), Qt::LeftButton);

  EXPECT_EQ(timeline, c.timeline);
  EXPECT_EQ(U(dialog->LogText()), U(typed) + c.log);
  EXPECT_EQ(LoadingTraces(traces.Text()), c.loaded);
  EXPECT_FALSE(AnythingHeld(desk.Events()));
  EXPECT_FALSE(dialog->isMinimized());
}

INSTANTIATE_TEST_SUITE_P(Cases, StartTest, ::testing::ValuesIn(kRunCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Started in a folder whose name is not ASCII, among names that CP932 cannot hold: the
// list shows every .dat file in CP932, and each runs by its file system's name.
TEST_F(DialogFixture, AFolderAndFileNamesBeyondAsciiListAndRun) {
  const std::string sub = folder.Path() + "/\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88";  // テスト
  std::filesystem::create_directory(sub);
  std::ofstream(sub + "/\xE6\x97\xA5\xE6\x9C\xAC.dat") << "CLK\n";  // 日本.dat
  std::ofstream(sub + "/\xC3\xA9.dat") << "RCLICK\n";               // é.dat
  std::filesystem::current_path(sub);
  dialog = std::make_unique<CTovamoDlg>(desk, sub);
  dialog->installEventFilter(this);
  dialog->show();
  auto* list = static_cast<QComboBox*>(gui::FindControl(*dialog, IDC_SCRIPT_LIST));
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->itemText(0), QStringLiteral("?.dat"));
  EXPECT_EQ(list->itemText(1), QString::fromUtf8("日本.dat"));
  static_cast<QAbstractButton*>(gui::FindControl(*dialog, IDC_RUN_IN_ORDER))->click();
  QTest::mouseClick(gui::FindControl(*dialog, IDC_START), Qt::LeftButton);
  EXPECT_EQ(U(dialog->LogText()), Block("?.dat", "右クリック\r\n") + Block("日本.dat", "クリック\r\n"));
  EXPECT_EQ(timeline.back(), kSucceeded);
  std::filesystem::current_path(folder.Path());
}

// A stop signal during a run (it aborts the run through the desktop): the block so far
// goes to the log, the keys and buttons are given back, no message waits for an answer
// that nobody will give, and the window closes so that the program can end.
TEST_F(DialogFixture, AStopSignalDuringARunLogsTheBlockAndClosesTheWindowWithoutAMessage) {
  folder.Write("a.dat", "OPE_ON CTRL\nDRAG\nWAIT 60000\nCLK\n");
  folder.Write("b.dat", "CLK\n");
  Open();
  dialog->show();
  static_cast<QAbstractButton*>(gui::FindControl(*dialog, IDC_RUN_IN_ORDER))->click();
  static_cast<QAbstractButton*>(gui::FindControl(*dialog, IDC_REPEAT))->click();
  desk.AbortDuringNextSleep(SIGTERM);
  QTest::mouseClick(gui::FindControl(*dialog, IDC_START), Qt::LeftButton);

  EXPECT_EQ(timeline, (std::vector<std::string>{"minimised", "line", "line", "line", "normal"}));
  EXPECT_EQ(
      U(dialog->LogText()),
      Block("a.dat", "コマンドON: CTRL\r\n左ボタン押す\r\n60000ms待つ\r\nエラーが発生しました: Stopped by signal 15"));
  EXPECT_FALSE(AnythingHeld(desk.Events()));
  QTRY_VERIFY(!dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

// The engine's own traces come through too, in the order of the run.
TEST_F(DialogFixture, TracesOfOneRunAreTheEnginesBetweenTheLoadingLines) {
  folder.Write("a.dat", "CLK\n");
  Open();
  static_cast<QComboBox*>(gui::FindControl(*dialog, IDC_SCRIPT_LIST))->setCurrentIndex(0);
  trace::Capture traces;
  dialog->OnStart();
  EXPECT_EQ(U(traces.Text()), "a.datを読み込み\nCOM: [CLK]\nCOMLIST: [CLK]\n.. 成功\nCOMLIST: [CLK]\n");
}

}  // namespace
