// The main window's logic over a list view kept in memory: row texts, which step a
// button acts on, and what the list and the selection become.
#include <gtest/gtest.h>

#include "PlotwickTestUtil.h"
#include "plotwick/StepFile.h"
#include "plotwick/StepListEditor.h"
#include "sjis/Cp932Literals.h"
#include "sjis/Trace.h"

namespace plotwick {
namespace {

using test::MemoryListView;

TEST(RowTexts, DescribeEachKindOfStep) {
  struct Case {
    const char* name;
    TestStep step;
    MemoryListView::Row texts;
  };
  const auto make = [](auto change) {
    TestStep step;
    change(step);
    return step;
  };
  const std::vector<Case> cases = {
      {"double click at a position",
       make([](TestStep& s) {
         s.posX = 120;
         s.posY = 45;
         s.mouseAction = MouseAction::DoubleClick;
         s.wait1 = 300;
         s.wait2 = -1;
         s.memo = "開く";
       }),
       {"4", "マウス", "ダブルクリック", "位置: 120, 45", "300", "なし", "", "-1", "開く"}},
      {"right click on an image with an image check",
       make([](TestStep& s) {
         s.locationMode = LocationMode::ImageMatch;
         s.eventText = "12";
         s.mouseAction = MouseAction::RightClick;
         s.checkKind = CheckKind::Image;
         s.checkText = "13";
       }),
       {"4", "マウス", "右クリック", "画像: 12", "0", "画像", "13", "0", ""}},
      {"right double click on a window with a window check",
       make([](TestStep& s) {
         s.locationMode = LocationMode::TitleMatch;
         s.eventText = "設定";
         s.mouseAction = MouseAction::RightDoubleClick;
         s.checkKind = CheckKind::Title;
         s.checkShown = 0;
         s.checkText = "エラー";
       }),
       {"4", "マウス", "右ダブルクリック", "ウィンドウ名: 設定", "0", "ウィンドウ", "エラー", "0", ""}},
      {"typed text hides the unused check text",
       make([](TestStep& s) {
         s.eventKind = EventKind::KeyText;
         s.eventText = "ABC";
         s.checkText = "unused";
       }),
       {"4", "キーボード", "文字列入力", "ABC", "0", "なし", "", "0", ""}},
      {"special key",
       make([](TestStep& s) {
         s.eventKind = EventKind::SpecialKey;
         s.specialKey = 11;
       }),
       {"4", "キーボード", "特殊入力", "ESC", "0", "なし", "", "0", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(RowTexts(c.step, 4), c.texts) << c.name;

  const std::array<const char*, kMouseActionCount> actions = {
      "移動", "クリック", "ダブルクリック", "右クリック", "右ダブルクリック", "左ボタン押す", "左ボタン離す"};
  for (int a = 0; a < kMouseActionCount; ++a) {
    TestStep step;
    step.mouseAction = static_cast<MouseAction>(a);
    EXPECT_EQ(RowTexts(step, 0)[2], actions[static_cast<std::size_t>(a)]) << a;
  }
}

// Answers the step dialog as a user would, and remembers how it was opened.
struct ScriptedDialog {
  bool accept = true;
  TestStep answer;
  int editIndex = -2;
  std::size_t stepsShown = 0;

  EditStepFunction Function() {
    return [this](const StepList& steps, int index, TestStep& result) {
      editIndex = index;
      stepsShown = steps.Size();
      if (accept) result = answer;
      return accept;
    };
  }
};

TestStep MemoStep(const std::string& memo) {
  TestStep step;
  step.memo = memo;
  return step;
}

class StepListEditorTest : public testing::Test {
 protected:
  void SetUp() override { editor_.SetupColumns(); }

  void Add(const std::string& memo) {
    dialog_.answer = MemoStep(memo);
    editor_.OnAddStep(dialog_.Function());
  }
  void AddThree() {
    Add("a");
    Add("b");
    Add("c");
  }
  std::vector<std::string> Column(int column) const {
    std::vector<std::string> texts;
    for (const auto& row : view_.rows) texts.push_back(row[static_cast<std::size_t>(column)]);
    return texts;
  }
  std::vector<std::string> Memos() const {
    std::vector<std::string> memos;
    for (const TestStep& step : editor_.Steps()) memos.push_back(step.memo);
    return memos;
  }

  MemoryListView view_;
  StepListEditor editor_{view_};
  ScriptedDialog dialog_;
};

TEST_F(StepListEditorTest, SetsUpNineColumnsWithGridLinesAndFullRowSelection) {
  const std::vector<std::pair<std::string, int>> expected = {{"番号", 30},          {"種類", 60},  {"イベント", 50},
                                                             {"イベント詳細", 100}, {"待ち1", 30}, {"結果", 50},
                                                             {"結果詳細", 70},      {"待ち2", 30}, {"メモ", 120}};
  EXPECT_EQ(view_.columns, expected);
  EXPECT_TRUE(view_.fullRowAndGrid);
}

TEST_F(StepListEditorTest, AddingAppendsRowsInOrderWhateverIsSelected) {
  Add("a");
  view_.Select(0);
  Add("b");
  Add("c");
  EXPECT_EQ(Column(0), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(Column(8), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Memos(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(view_.FirstSelected(), 0);
  EXPECT_EQ(dialog_.editIndex, -1);
  EXPECT_EQ(dialog_.stepsShown, 2u);
}

TEST_F(StepListEditorTest, AddingTracesTheNewRow) {
  trace::Capture capture;
  Add("a");
  EXPECT_EQ(capture.Text(), "追加開始入力に成功\n0マウス位置: 0, 0");
}

TEST_F(StepListEditorTest, CancellingTheDialogChangesNothing) {
  AddThree();
  view_.Select(1);
  dialog_.accept = false;
  trace::Capture capture;
  editor_.OnAddStep(dialog_.Function());
  EXPECT_TRUE(editor_.OnListDblClk(dialog_.Function()) == false);
  EXPECT_EQ(capture.Text(), "追加開始入力に失敗\n編集開始入力に失敗\n");
  EXPECT_EQ(Memos(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(view_.rows.size(), 3u);
}

TEST_F(StepListEditorTest, DoubleClickEditsTheSelectedStepInPlace) {
  AddThree();
  view_.Select(1);
  dialog_.answer = MemoStep("B");
  dialog_.answer.eventKind = EventKind::KeyText;
  dialog_.answer.eventText = "XYZ";
  trace::Capture capture;
  EXPECT_TRUE(editor_.OnListDblClk(dialog_.Function()));
  EXPECT_EQ(dialog_.editIndex, 1);
  EXPECT_EQ(capture.Text(), "編集開始入力に成功\nキーボードXYZ");
  EXPECT_EQ(Memos(), (std::vector<std::string>{"a", "B", "c"}));
  EXPECT_EQ(view_.rows[1], (MemoryListView::Row{"1", "キーボード", "文字列入力", "XYZ", "0", "なし", "", "0", "B"}));
  EXPECT_EQ(view_.FirstSelected(), 1);
}

TEST_F(StepListEditorTest, DeletingRenumbersTheRowsAndLeavesNoSelection) {
  AddThree();
  view_.Select(1);
  editor_.OnDeleteStep();
  EXPECT_EQ(Memos(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(Column(0), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(Column(8), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(view_.FirstSelected(), -1);
}

TEST_F(StepListEditorTest, MovingUpExchangesTheRowsAndTheSelectionFollows) {
  AddThree();
  view_.Select(2);
  editor_.OnMoveUp();
  EXPECT_EQ(Memos(), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(Column(0), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(Column(8), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(view_.selected, (std::vector<bool>{false, true, false}));
}

TEST_F(StepListEditorTest, MovingDownExchangesTheRowsAndTheSelectionFollows) {
  AddThree();
  view_.Select(0);
  editor_.OnMoveDown();
  EXPECT_EQ(Memos(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(Column(8), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(view_.selected, (std::vector<bool>{false, true, false}));
}

TEST_F(StepListEditorTest, MovingPastEitherEndDoesNothingWithoutTrace) {
  AddThree();
  trace::Capture capture;
  view_.Select(0);
  editor_.OnMoveUp();
  view_.Select(2);
  editor_.OnMoveDown();
  EXPECT_EQ(capture.Text(), "");
  EXPECT_EQ(Memos(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(view_.FirstSelected(), 2);
}

TEST_F(StepListEditorTest, WithoutASelectionEveryRowActionTracesAndChangesNothing) {
  AddThree();
  const auto rows = view_.rows;
  dialog_.editIndex = -2;
  trace::Capture capture;
  editor_.OnDeleteStep();
  editor_.OnMoveUp();
  editor_.OnMoveDown();
  EXPECT_FALSE(editor_.OnListDblClk(dialog_.Function()));
  EXPECT_EQ(capture.Text(), "-1なので終了\n-1なので終了\n-1なので終了\n-1なので終了\n");
  EXPECT_EQ(view_.rows, rows);
  EXPECT_EQ(dialog_.editIndex, -2);
}

TEST_F(StepListEditorTest, LoadingReplacesAllStepsAndAMissingFileKeepsThem) {
  test::TempFolder folder;
  StepList other;
  other.Append(MemoStep("x"));
  other.Append(MemoStep("y"));
  ASSERT_TRUE(SaveStepFile(folder.File("other.dat"), other));
  AddThree();
  view_.Select(2);

  EXPECT_FALSE(editor_.Load(folder.File("missing.dat")));
  EXPECT_EQ(Memos(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(view_.FirstSelected(), 2);

  EXPECT_TRUE(editor_.Load(folder.File("other.dat")));
  EXPECT_EQ(Memos(), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(Column(0), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(Column(8), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(view_.FirstSelected(), -1);
}

TEST_F(StepListEditorTest, AFailedSaveKeepsTheStepsAndTheOldFile) {
  test::TempFolder folder;
  const std::string path = folder.File("plain");
  test::WriteBytes(path, "old");
  AddThree();
  std::string reason;
  EXPECT_FALSE(editor_.Save(path + "/steps.dat", &reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(test::ReadBytes(path), "old");
  EXPECT_EQ(Memos(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(view_.rows.size(), 3u);
}

TEST(ConvertFileFilter, TurnsBarSeparatedPairsIntoQtFilters) {
  EXPECT_EQ(ConvertFileFilter(kFileFilter), "datファイル(*.dat);;All Files(*.*)");
  EXPECT_EQ(ConvertFileFilter("Scripts|*.dat;*.txt||"), "Scripts (*.dat *.txt)");
  // "ポ" ends in the byte of the bar: it must not split the description.
  EXPECT_EQ(ConvertFileFilter("レポート|*.txt||"), "レポート (*.txt)");
}

}  // namespace
}  // namespace plotwick
