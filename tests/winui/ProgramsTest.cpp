// tovamo.exe and plotwick.exe as a user drives them: buttons clicked with BM_CLICK,
// texts typed into their controls, their message boxes and file dialog answered, and
// what they show read back from their controls.
#include <gtest/gtest.h>

#include <memory>

#include "DriveWindows.h"

namespace winui::test {
namespace {

// Identifiers of the runner's main window and of the editor's windows.
constexpr int kStart = 1000, kScriptList = 1005, kRunInOrder = 1006, kLog = 1007;
constexpr int kAddStep = 1001, kSave = 1002, kLoad = 1003, kDeleteStep = 1004, kStepList = 1000;
constexpr int kMoveUp = 1022, kMoveDown = 1023, kCopyList = 1002;
constexpr int kPosX = 1003, kPosY = 1004, kWait1 = 1021, kKeyTextRadio = 1012, kKeyText = 1008;
constexpr int kCheckTitleRadio = 1017, kCheckTitle = 1018, kMemo = 1023;
// A message box's text, and the file name fields of the two kinds of file dialog.
constexpr int kMessageText = 0xFFFF, kFileNameEdit = 0x480, kFileNameCombo = 0x47C;

// The message box that the window shows next: its text, after pressing its OK.
std::wstring AnswerMessage(const Program& program, HWND window) {
  const HWND box = WaitForDialog(program.Id(), L"Tovamo", 30s, window);
  if (box == nullptr) return L"(no message box)";
  const std::wstring text = ItemText(box, kMessageText);
  Click(box, IDOK);
  if (!WaitUntilGone(box)) return L"(the message box stays)";
  return text;
}

class TovamoWindow : public testing::Test {
 protected:
  void Start() {
    program_ = std::make_unique<Program>(TOVAMO_EXE, folder_.Path());
    ASSERT_TRUE(program_->Started());
    window_ = WaitForDialog(program_->Id(), L"Tovamo");
    ASSERT_NE(window_, nullptr) << "the main window did not show";
  }

  void TearDown() override {
    if (window_ == nullptr) return;
    // "終了" ends the program.
    Click(window_, IDCANCEL);
    EXPECT_EQ(program_->Wait(), 0);
  }

  TempFolder folder_;
  std::unique_ptr<Program> program_;
  HWND window_ = nullptr;
};

TEST_F(TovamoWindow, StartRunsTheSelectedScriptAndItsBlockShowsInTheLog) {
  folder_.Write(W("テスト.dat"), "WAIT 10\r\nMOV 3,4\r\n");
  folder_.Write(L"b.dat", "CLK\r\n");
  folder_.Write(L"A.dat", "CLK\r\n");
  folder_.Write(L"c.txt", "CLK\r\n");
  ASSERT_NO_FATAL_FAILURE(Start());

  // The folder's scripts, sorted ignoring letter case; nothing selected yet.
  EXPECT_EQ(ComboEntries(window_, kScriptList), (std::vector<std::wstring>{L"A.dat", L"b.dat", W("テスト.dat")}));
  EXPECT_EQ(SendDlgItemMessageW(window_, kScriptList, CB_GETCURSEL, 0, 0), CB_ERR);

  SendDlgItemMessageW(window_, kScriptList, CB_SETCURSEL, 2, 0);
  Click(window_, kStart);
  EXPECT_EQ(AnswerMessage(*program_, window_), W("成功しました!!"));
  EXPECT_EQ(ItemText(window_, kLog), W("-----テスト.dat実行開始-----\r\n"
                                       "10ms待つ\r\n"
                                       "(3,4) へ移動\r\n"
                                       "-----テスト.dat実行完了-----\r\n"));
  // Shown again for good: a window manager's late answer to the minimising must not
  // minimise it once more.
  EXPECT_FALSE(WaitUntil([&] { return IsIconic(window_) != FALSE; }, 1s)) << "minimised after the run";
}

TEST_F(TovamoWindow, RunInOrderStopsAtTheFailingScriptAndSaysWhy) {
  folder_.Write(L"1.dat", "MOV 7,8\r\n");
  folder_.Write(L"2.dat", "CHK_WIND no such window 4f1c\r\nCLK\r\n");
  folder_.Write(L"3.dat", "MOV 9,9\r\n");
  ASSERT_NO_FATAL_FAILURE(Start());

  Click(window_, kRunInOrder);
  Click(window_, kStart);
  EXPECT_EQ(AnswerMessage(*program_, window_), W("エラーが発生しました: Can't find Window no such window 4f1c"));
  // The failure text has no line end: the closing line follows on the same line; 3.dat
  // never ran and no success is reported.
  EXPECT_EQ(ItemText(window_, kLog), W("-----1.dat実行開始-----\r\n"
                                       "(7,8) へ移動\r\n"
                                       "-----1.dat実行完了-----\r\n"
                                       "-----2.dat実行開始-----\r\n"
                                       "ウィンドウ[no such window 4f1c]を検索\r\n"
                                       "エラーが発生しました: Can't find Window no such window 4f1c"
                                       "-----2.dat実行完了-----\r\n"));
  EXPECT_EQ(WaitForDialog(program_->Id(), L"Tovamo", 500ms, window_), nullptr) << "a message after the failure";
}

TEST_F(TovamoWindow, StartWithoutASelectedScriptOnlySaysSo) {
  folder_.Write(L"a.dat", "MOV 1,1\r\n");
  ASSERT_NO_FATAL_FAILURE(Start());
  Click(window_, kStart);
  EXPECT_EQ(AnswerMessage(*program_, window_), W("ファイルが正しく選択されていません＞＜"));
  EXPECT_EQ(ItemText(window_, kLog), L"");
}

// The command of the entry that both programs add to their window's system menu
// opens the about box.
struct AboutCase {
  const char* program;
  const char* caption;     // the main window's
  const char* aboutTitle;  // the about box's caption
};

class AboutEntry : public testing::TestWithParam<AboutCase> {};

TEST_P(AboutEntry, OpensTheAboutBoxFromTheSystemMenu) {
  const AboutCase& c = GetParam();
  TempFolder folder;
  Program program(c.program, folder.Path());
  const HWND window = WaitForDialog(program.Id(), W(c.caption));
  ASSERT_NE(window, nullptr) << "the main window did not show";
  // The entry's command; the menu itself belongs to the program's thread, and its text
  // is string 101, which DialogResourceStrings checks.
  PostMessageW(window, WM_SYSCOMMAND, 16, 0);
  const HWND about = WaitForOwnedDialog(program.Id(), window);
  ASSERT_NE(about, nullptr) << "no about box";
  EXPECT_EQ(Text(about), W(c.aboutTitle));
  Click(about, IDOK);
  EXPECT_TRUE(WaitUntilGone(about));
  Click(window, IDCANCEL);
  EXPECT_EQ(program.Wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, AboutEntry,
                         testing::Values(AboutCase{TOVAMO_EXE, "Tovamo", "バージョン情報 Tovamo"},
                                         AboutCase{PLOTWICK_EXE, "テストケースの編集", "バージョン情報 Plotwick"}),
                         [](const testing::TestParamInfo<AboutCase>& param) {
                           return param.index == 0 ? "Tovamo" : "Plotwick";
                         });

// Adds a step through the step dialog: fill() types into it, then OK.
void AddStep(const Program& program, HWND window, const std::function<void(HWND)>& fill) {
  Click(window, kAddStep);
  const HWND dialog = WaitForDialog(program.Id(), L"Dialog");
  ASSERT_NE(dialog, nullptr) << "the step dialog did not show";
  fill(dialog);
  Click(dialog, IDOK);
  ASSERT_TRUE(WaitUntilGone(dialog));
}

TEST(PlotwickWindow, SavesATestCaseThatTovamoRunRuns) {
  TempFolder folder;
  Program plotwick(PLOTWICK_EXE, folder.Path());
  ASSERT_TRUE(plotwick.Started());
  const HWND window = WaitForDialog(plotwick.Id(), W("テストケースの編集"));
  ASSERT_NE(window, nullptr) << "the main window did not show";
  const HWND list = GetDlgItem(window, kStepList);

  ASSERT_NO_FATAL_FAILURE(AddStep(plotwick, window, [](HWND dialog) {
    SetItemText(dialog, kPosX, L"40");
    SetItemText(dialog, kPosY, L"30");
    SetItemText(dialog, kWait1, L"20");
  }));
  ASSERT_NO_FATAL_FAILURE(AddStep(plotwick, window, [](HWND dialog) {
    Click(dialog, kKeyTextRadio);
    SetItemText(dialog, kKeyText, L"abc");
    Click(dialog, kCheckTitleRadio);
    SetItemText(dialog, kCheckTitle, W("窓なし 4f1c"));
    SetItemText(dialog, kMemo, W("入力の確認"));
  }));

  // The rows as the list shows them.
  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
  const std::vector<std::wstring> row0 = {L"0", W("マウス"), W("移動"), W("位置: 40, 30"), L"20", W("なし"),
                                          L"",  L"0",        L""};
  const std::vector<std::wstring> row1 = {
      L"1", W("キーボード"), W("文字列入力"), L"ABC", L"0", W("ウィンドウ"), W("窓なし 4f1c"), L"0", W("入力の確認")};
  for (int column = 0; column < 9; ++column) {
    EXPECT_EQ(ListViewCell(list, plotwick.Id(), 0, column), row0[column]) << "row 0, column " << column;
    EXPECT_EQ(ListViewCell(list, plotwick.Id(), 1, column), row1[column]) << "row 1, column " << column;
  }

  // 保存: the system's save dialog, answered with a Japanese file name.
  Click(window, kSave);
  const HWND save = WaitForOwnedDialog(plotwick.Id(), window);
  ASSERT_NE(save, nullptr) << "no save dialog";
  const std::wstring path = folder.File(W("手順.dat"));
  SetItemText(save, GetDlgItem(save, kFileNameEdit) ? kFileNameEdit : kFileNameCombo, path);
  Click(save, IDOK);
  ASSERT_TRUE(WaitUntilGone(save));
  ASSERT_TRUE(WaitUntil([&] { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }));

  Click(window, IDCANCEL);
  EXPECT_EQ(plotwick.Wait(), 0);

  EXPECT_EQ(folder.Read(W("手順.dat")), Cp932("MOVE 40,30\n\n\nWAIT 20\n\nWAIT 0\n; \n"
                                              "STR ABC\n\n\nWAIT 0\nCHK_NOWIND 窓なし 4f1c\nWAIT 0\n; 入力の確認\n"));

  Program runner(TOVAMO_RUN_EXE, folder.Path(), W("手順.dat"));
  ASSERT_TRUE(runner.Started());
  EXPECT_EQ(runner.Wait(), 0);
  EXPECT_EQ(runner.Output(),
            "-----手順.dat実行開始-----\n"
            "(40,30) へ移動\n"
            "20ms待つ\n"
            "文字列入力:ABC\n"
            "ウィンドウ[窓なし 4f1c]が無いことを検索\n"
            "-----手順.dat実行完了-----\n");
}

// Answers the open or save dialog that the window shows next with path.
void AnswerFileDialog(const Program& program, HWND window, const std::wstring& path) {
  const HWND dialog = WaitForOwnedDialog(program.Id(), window);
  ASSERT_NE(dialog, nullptr) << "no file dialog";
  SetItemText(dialog, GetDlgItem(dialog, kFileNameEdit) ? kFileNameEdit : kFileNameCombo, path);
  Click(dialog, IDOK);
  ASSERT_TRUE(WaitUntilGone(dialog));
}

// Column 0 (the number) and column 3 (where the step acts) of every row.
std::vector<std::wstring> Rows(HWND list, DWORD processId) {
  std::vector<std::wstring> rows;
  const auto count = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
  for (int row = 0; row < count; ++row)
    rows.push_back(ListViewCell(list, processId, row, 0) + L" " + ListViewCell(list, processId, row, 3));
  return rows;
}

int SelectedRow(HWND list) {
  return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

TEST(PlotwickWindow, LoadsReordersEditsAndDeletesStepsThroughItsButtons) {
  TempFolder folder;
  folder.Write(L"three.dat",
               "MOVE 10,1\n\n\nWAIT 0\n\nWAIT 0\n; a\n"
               "MOVE 20,2\n\n\nWAIT 0\n\nWAIT 0\n; b\n"
               "MOVE 30,3\n\n\nWAIT 0\n\nWAIT 0\n; c\n");
  Program plotwick(PLOTWICK_EXE, folder.Path());
  const HWND window = WaitForDialog(plotwick.Id(), W("テストケースの編集"));
  ASSERT_NE(window, nullptr) << "the main window did not show";
  const HWND list = GetDlgItem(window, kStepList);
  const DWORD id = plotwick.Id();
  const auto rowsAre = [&](const std::vector<std::string>& rows) {
    std::vector<std::wstring> expected;
    for (const std::string& row : rows) expected.push_back(W(row));
    return WaitUntil([&] { return Rows(list, id) == expected; }, 5s);
  };

  // 読み込み: the system's open dialog.
  Click(window, kLoad);
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog(plotwick, window, folder.File(L"three.dat")));
  ASSERT_TRUE(rowsAre({"0 位置: 10, 1", "1 位置: 20, 2", "2 位置: 30, 3"})) << U8(Rows(list, id).back());

  // ↑ on the last row: the steps change places, the numbers stay, the selection follows.
  SelectListRow(list, id, 2);
  Click(window, kMoveUp);
  EXPECT_TRUE(rowsAre({"0 位置: 10, 1", "1 位置: 30, 3", "2 位置: 20, 2"}));
  EXPECT_EQ(SelectedRow(list), 1);

  // A double click edits the selected step: the dialog shows it, OK stores the change.
  SetForegroundWindow(window);
  DoubleClickAt(ListRowCentre(list, id, 1));
  const HWND dialog = WaitForDialog(id, L"Dialog", 10s);
  ASSERT_NE(dialog, nullptr) << "no step dialog after the double click";
  EXPECT_EQ(SendDlgItemMessageW(dialog, kCopyList, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(ItemText(dialog, kPosX), L"30");
  EXPECT_EQ(ItemText(dialog, kMemo), L"c");
  SetItemText(dialog, kPosX, L"33");
  Click(dialog, IDOK);
  ASSERT_TRUE(WaitUntilGone(dialog));
  EXPECT_TRUE(rowsAre({"0 位置: 10, 1", "1 位置: 33, 3", "2 位置: 20, 2"}));

  // 手順の削除 removes the selected step and renumbers the rest; nothing stays selected,
  // so ↓ then does nothing.
  SelectListRow(list, id, 0);
  Click(window, kDeleteStep);
  EXPECT_TRUE(rowsAre({"0 位置: 33, 3", "1 位置: 20, 2"}));
  EXPECT_EQ(SelectedRow(list), -1);
  // Sent rather than posted: it returns once the button has done what it does.
  SendMessageW(GetDlgItem(window, kMoveDown), BM_CLICK, 0, 0);
  EXPECT_EQ(Rows(list, id), (std::vector<std::wstring>{W("0 位置: 33, 3"), W("1 位置: 20, 2")}));
  Click(window, IDCANCEL);
  EXPECT_EQ(plotwick.Wait(), 0);
}

}  // namespace
}  // namespace winui::test
