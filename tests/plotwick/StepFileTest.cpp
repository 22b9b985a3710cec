// The seven-line step blocks: writing, reading, and whole files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PlotwickTestUtil.h"
#include "plotwick/StepFile.h"
#include "sjis/Cp932Literals.h"
#include "sjis/Trace.h"

namespace plotwick {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

TestStep DoubleClickOnImageStep() {
  TestStep step;
  step.locationMode = LocationMode::ImageMatch;
  step.eventText = "3";
  step.mouseAction = MouseAction::DoubleClick;
  step.wait1 = 500;
  step.checkKind = CheckKind::Title;
  step.checkShown = 1;
  step.checkText = "設定";
  step.wait2 = 1000;
  step.memo = "開く";
  return step;
}

TestStep EnterKeyStep() {
  TestStep step;
  step.eventKind = EventKind::SpecialKey;
  step.specialKey = 5;
  step.wait1 = 200;
  return step;
}

constexpr char kDoubleClickBlock[] =
    "IMG_F 3,0,0,9999,9999,90.0\nCLK\nCLK\nWAIT 500\nCHK_WIND 設定\nWAIT 1000\n; 開く\n";
constexpr char kEnterKeyBlock[] = "OPE RET\n\n\nWAIT 200\n\nWAIT 0\n; \n";
constexpr char kTitleBlock[] = "WIND ファイル, 編集 表示\n\n\nWAIT 0\n\nWAIT 0\n; 窓を探す\n";

TEST(WriteStep, WritesTheSampleBlocksByteForByteAndTracesThem) {
  struct Case {
    TestStep step;
    std::string block;
  };
  for (const Case& c : {Case{DoubleClickOnImageStep(), kDoubleClickBlock}, Case{EnterKeyStep(), kEnterKeyBlock}}) {
    trace::Capture capture;
    std::string text;
    EXPECT_EQ(WriteStep(c.step, text), 1);
    EXPECT_EQ(text, c.block);
    EXPECT_EQ(capture.Text(), c.block);
  }
}

TEST(WriteStep, AppendsToTheTextItIsGiven) {
  std::string text = "before\n";
  WriteStep(EnterKeyStep(), text);
  EXPECT_EQ(text, std::string("before\n") + kEnterKeyBlock);
}

TEST(ReadStep, ReadsTheSampleBlockWithItsTraces) {
  trace::Capture capture;
  TestStep step;
  EXPECT_EQ(ReadStep(step, kDoubleClickBlock), 1);
  EXPECT_EQ(step, DoubleClickOnImageStep());
  EXPECT_EQ(capture.Text(), std::string("string :\n[") + kDoubleClickBlock +
                                "]\n"
                                "line :IMG_F 3,0,0,9999,9999,90.0\n"
                                "line :CLK\n"
                                "[CLK] == [CLK]\n"
                                "line :CLK\n"
                                "line :WAIT 500\n"
                                "line :CHK_WIND 設定\n"
                                "line :WAIT 1000\n");
}

// One row of the writer's tables: a step whose every field is what reading its
// block gives back, and the block's lines 1, 2, 3 and 5.
struct BlockCase {
  std::string name;
  TestStep step;
  std::string line1, line2, line3, line5;
};

void PrintTo(const BlockCase& c, std::ostream* out) { *out << c.name; }

std::vector<BlockCase> BlockCases() {
  std::vector<BlockCase> cases;
  const auto mouse = [](LocationMode mode, MouseAction action, std::string text = "") {
    TestStep step;
    step.locationMode = mode;
    step.mouseAction = action;
    step.eventText = std::move(text);
    step.wait1 = 10;
    step.wait2 = 20;
    step.memo = "メモ memo";
    return step;
  };
  TestStep at = mouse(LocationMode::Position, MouseAction::Move);
  at.posX = 120;
  at.posY = 45;
  cases.push_back({"MoveToPosition", at, "MOVE 120,45", "", "", ""});
  at.posX = -5;
  at.posY = -2147483647 - 1;
  cases.push_back({"NegativePosition", at, "MOVE -5,-2147483648", "", "", ""});
  cases.push_back({"ClickOnImage", mouse(LocationMode::ImageMatch, MouseAction::Click, "17"),
                   "IMG_F 17,0,0,9999,9999,90.0", "CLK", "", ""});
  cases.push_back({"DoubleClickOnWindow", mouse(LocationMode::TitleMatch, MouseAction::DoubleClick, "メモ帳 - 無題"),
                   "WIND メモ帳 - 無題", "CLK", "CLK", ""});
  cases.push_back({"RightClick", mouse(LocationMode::ImageMatch, MouseAction::RightClick, "2"),
                   "IMG_F 2,0,0,9999,9999,90.0", "RCLICK", "", ""});
  cases.push_back({"RightDoubleClick", mouse(LocationMode::TitleMatch, MouseAction::RightDoubleClick, "設定"),
                   "WIND 設定", "RCLICK", "RCLICK", ""});
  cases.push_back({"LeftPress", mouse(LocationMode::Position, MouseAction::LeftPress), "MOVE 0,0", "DRAG", "", ""});
  cases.push_back({"LeftRelease", mouse(LocationMode::Position, MouseAction::LeftRelease), "MOVE 0,0", "DROP", "", ""});

  TestStep text;
  text.eventKind = EventKind::KeyText;
  text.eventText = "ABC 表示";
  cases.push_back({"KeyText", text, "STR ABC 表示", "", "", ""});
  for (int key = 0; key < kSpecialKeyCount; ++key) {
    TestStep special;
    special.eventKind = EventKind::SpecialKey;
    special.specialKey = key;
    const std::string name = SpecialKeyNames[static_cast<std::size_t>(key)];
    cases.push_back({"SpecialKey_" + name, special, "OPE " + name, "", "", ""});
  }

  struct Check {
    const char* name;
    CheckKind kind;
    int shown;
    const char* text;
    const char* line;
  };
  for (const Check& check : {
           Check{"CheckImageShown", CheckKind::Image, 1, "8", "CHK_IMG 8,0,0,9999,9999,90.0"},
           Check{"CheckImageNotShown", CheckKind::Image, 0, "9", "CHK_NOIMG 9,0,0,9999,9999,90.0"},
           Check{"CheckWindowShown", CheckKind::Title, 1, "保存の確認", "CHK_WIND 保存の確認"},
           Check{"CheckWindowNotShown", CheckKind::Title, 0, "エラー", "CHK_NOWIND エラー"},
       }) {
    TestStep step = mouse(LocationMode::Position, MouseAction::Click);
    step.checkKind = check.kind;
    step.checkShown = check.shown;
    step.checkText = check.text;
    cases.push_back({check.name, step, "MOVE 0,0", "CLK", "", check.line});
  }
  return cases;
}

class StepBlockRoundTrip : public testing::TestWithParam<BlockCase> {
 protected:
  TempFolder folder_;
};

TEST_P(StepBlockRoundTrip, SavesItsBlockAndLoadsTheSameStep) {
  const BlockCase& c = GetParam();
  char waits[2][32];
  std::snprintf(waits[0], sizeof waits[0], "WAIT %d\n", c.step.wait1);
  std::snprintf(waits[1], sizeof waits[1], "WAIT %d\n", c.step.wait2);
  const std::string block = c.line1 + "\n" + c.line2 + "\n" + c.line3 + "\n" + waits[0] + c.line5 + "\n" + waits[1] +
                            "; " + c.step.memo + "\n";
  // A step before it shows that blocks follow each other with nothing between.
  StepList steps;
  steps.Append(EnterKeyStep());
  steps.Append(c.step);
  const std::string path = folder_.File("case.dat");
  ASSERT_TRUE(SaveStepFile(path, steps));
  EXPECT_EQ(ReadBytes(path), kEnterKeyBlock + block);

  StepList loaded;
  ASSERT_TRUE(LoadStepFile(path, loaded));
  EXPECT_EQ(loaded, steps);
}

INSTANTIATE_TEST_SUITE_P(WriterTables, StepBlockRoundTrip, testing::ValuesIn(BlockCases()),
                         [](const testing::TestParamInfo<BlockCase>& param) { return param.param.name; });

TEST(ReadStep, SetsTheFieldsABlockDoesNotCarryAsTheReaderDefines) {
  struct Case {
    const char* name;
    std::string block;
    TestStep expected;
  };
  TestStep keyText;
  keyText.eventKind = EventKind::KeyText;
  keyText.eventText = "X";
  TestStep noCheck;
  noCheck.mouseAction = MouseAction::Click;
  TestStep unknownKey;
  unknownKey.eventKind = EventKind::SpecialKey;
  TestStep movWord;  // a runner command the editor does not write: nothing is set
  TestStep unreadableY;
  unreadableY.posX = 5;
  TestStep rightThenClick;
  rightThenClick.mouseAction = MouseAction::DoubleClick;
  TestStep imageWithoutComma;
  imageWithoutComma.locationMode = LocationMode::ImageMatch;
  TestStep otherCheckLine;
  otherCheckLine.checkText = "7";
  TestStep loneSemicolon;
  loneSemicolon.memo = ";";
  const std::vector<Case> cases = {
      {"key text keeps no place", "STR X\n\n\nWAIT 0\n\nWAIT 0\n; \n", keyText},
      {"no check", "MOVE 0,0\nCLK\n\nWAIT 0\n\nWAIT 0\n; \n", noCheck},
      {"unknown key name", "OPE ENTER\n\n\nWAIT 0\n\nWAIT 0\n; \n", unknownKey},
      {"MOV is not read", "MOV 100,200\n\n\nWAIT 0\n\nWAIT 0\n; \n", movWord},
      {"unreadable y", "MOVE 5,y\n\n\nWAIT 0\n\nWAIT 0\n; \n", unreadableY},
      {"line 3 decides alone", "MOVE 0,0\nRCLICK\nCLK\nWAIT 0\n\nWAIT 0\n; \n", rightThenClick},
      {"image number without comma", "IMG_F 12\n\n\nWAIT 0\n\nWAIT 0\n; \n", imageWithoutComma},
      {"other check line", "MOVE 0,0\n\n\nWAIT 0\nCHK_X 7,1\nWAIT 0\n; \n", otherCheckLine},
      {"lone semicolon", "MOVE 0,0\n\n\nWAIT 0\n\nWAIT 0\n;\n", loneSemicolon},
      {"no line feed after the memo", "MOVE 0,0\n\n\nWAIT 0\n\nWAIT 0\n; lost", TestStep{}},
  };
  for (const Case& c : cases) {
    TestStep step;
    ReadStep(step, c.block);
    EXPECT_EQ(step, c.expected) << c.name;
  }
}

TEST(ReadStep, KeepsCommasAndSpacesOfTitlesAndCutsImageNumbersAtTheirComma) {
  TestStep step;
  ReadStep(step, "WIND a, b ,c \n\n\nWAIT 0\nCHK_IMG 4,0,0,9999,9999,90.0\nWAIT 0\n; x, y z\n");
  EXPECT_EQ(step.eventText, "a, b ,c ");
  EXPECT_EQ(step.checkText, "4");
  EXPECT_EQ(step.memo, "x, y z");
  ReadStep(step, "IMG_F 5,1\n\n\nWAIT 0\nCHK_NOWIND 保存, する\nWAIT 0\n; \n");
  EXPECT_EQ(step.eventText, "5");
  EXPECT_EQ(step.checkText, "保存, する");
}

class StepFileTest : public testing::Test {
 protected:
  static StepList ThreeSteps() {
    StepList steps;
    steps.Append(DoubleClickOnImageStep());
    steps.Append(EnterKeyStep());
    TestStep title;
    title.locationMode = LocationMode::TitleMatch;
    title.eventText = "ファイル, 編集 表示";
    title.memo = "窓を探す";
    steps.Append(title);
    return steps;
  }
  static std::string ThreeBlocks() { return std::string(kDoubleClickBlock) + kEnterKeyBlock + kTitleBlock; }

  TempFolder folder_;
  std::string path_ = folder_.File("steps.dat");
};

TEST_F(StepFileTest, SavesTheBlocksInOrderWithTheirTraces) {
  trace::Capture capture;
  ASSERT_TRUE(SaveStepFile(path_, ThreeSteps()));
  EXPECT_EQ(ReadBytes(path_), ThreeBlocks());
  EXPECT_EQ(capture.Text(),
            "com[0]:\n" + std::string(kDoubleClickBlock) + "com[1]:\n" + kEnterKeyBlock + "com[2]:\n" + kTitleBlock);
}

TEST_F(StepFileTest, AnEmptyListSavesAsAnEmptyFileThatLoadsAsNoSteps) {
  WriteBytes(path_, ThreeBlocks());
  ASSERT_TRUE(SaveStepFile(path_, StepList()));
  EXPECT_EQ(ReadBytes(path_), "");
  StepList steps = ThreeSteps();
  ASSERT_TRUE(LoadStepFile(path_, steps));
  EXPECT_TRUE(steps.Empty());
}

TEST_F(StepFileTest, FifteenLinesGiveTwoSteps) {
  WriteBytes(path_, std::string(kDoubleClickBlock) + kEnterKeyBlock + "STR IGNORED\n");
  StepList steps;
  ASSERT_TRUE(LoadStepFile(path_, steps));
  ASSERT_EQ(steps.Size(), 2u);
  EXPECT_EQ(steps.At(0), DoubleClickOnImageStep());
  EXPECT_EQ(steps.At(1), EnterKeyStep());
}

TEST_F(StepFileTest, FewerThanSevenLinesClearTheOldSteps) {
  WriteBytes(path_, "MOVE 1,2\nCLK\n\nWAIT 0\n\nWAIT 0\n");
  StepList steps = ThreeSteps();
  ASSERT_TRUE(LoadStepFile(path_, steps));
  EXPECT_TRUE(steps.Empty());
}

TEST_F(StepFileTest, CarriageReturnLineFeedFilesLoadTheSameSteps) {
  std::string crlf;
  for (char c : ThreeBlocks()) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  WriteBytes(path_, crlf);
  StepList steps;
  ASSERT_TRUE(LoadStepFile(path_, steps));
  EXPECT_EQ(steps, ThreeSteps());
}

TEST_F(StepFileTest, AMissingFinalLineFeedLosesOnlyTheLastMemo) {
  std::string blocks = ThreeBlocks();
  blocks.pop_back();
  WriteBytes(path_, blocks);
  StepList steps;
  ASSERT_TRUE(LoadStepFile(path_, steps));
  StepList expected = ThreeSteps();
  TestStep last = expected.At(2);
  last.memo.clear();
  expected.Replace(2, last);
  EXPECT_EQ(steps, expected);
}

TEST_F(StepFileTest, ALongTypedTextRoundTripsAndTheStepsAfterItStayIntact) {
  StepList steps;
  TestStep text;
  text.eventKind = EventKind::KeyText;
  // 300 bytes with double-byte characters, so that a piece boundary could split one.
  for (int i = 0; i < 100; ++i) text.eventText += i % 2 ? "あ" : "A";
  text.eventText += std::string(150, 'B');
  ASSERT_EQ(text.eventText.size(), 300u);
  steps.Append(text);
  for (const TestStep& step : ThreeSteps()) steps.Append(step);
  ASSERT_TRUE(SaveStepFile(path_, steps));
  StepList loaded;
  ASSERT_TRUE(LoadStepFile(path_, loaded));
  EXPECT_EQ(loaded, steps);
}

// Only regular files load: a folder, a FIFO (which must not hang the editor) and a
// device (which must not be read without end) are files that cannot be read.
TEST_F(StepFileTest, AFileThatCannotBeReadChangesNothing) {
  const std::string fifo = folder_.File("fifo.dat");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string zero = folder_.File("zero.dat");
  ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
  for (const std::string& path : {folder_.File("missing.dat"), folder_.Path(), fifo, zero}) {
    StepList steps = ThreeSteps();
    EXPECT_FALSE(LoadStepFile(path, steps)) << path;
    EXPECT_EQ(steps, ThreeSteps()) << path;
  }
}

TEST_F(StepFileTest, SavingReplacesTheOldFileKeepingItsPermissionsAndLeavesNothingBeside) {
  WriteBytes(path_, "old\n");
  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
  ASSERT_TRUE(SaveStepFile(path_, ThreeSteps()));
  EXPECT_EQ(ReadBytes(path_), ThreeBlocks());
  struct stat info {};
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"steps.dat"});
}

TEST_F(StepFileTest, ACreateFailureReportsTheReason) {
  // Tests run as root, which may write anywhere; a path under a regular file fails for anyone.
  WriteBytes(path_, "old\n");
  std::string reason;
  EXPECT_FALSE(SaveStepFile(path_ + "/inner.dat", ThreeSteps(), &reason));
  EXPECT_EQ(reason, "Not a directory");
  EXPECT_EQ(ReadBytes(path_), "old\n");
}

// Holds file sizes below a limit while alive, so that writing more fails even for root.
// SIGXFSZ keeps its default action, as in the editor.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
};

// A save past the file-size limit is a failed save with its reason, never the end of
// the editor (SIGXFSZ): the old file and the steps stay, no new file is left beside.
TEST_F(StepFileTest, AWriteFailureKeepsTheOldFileWhole) {
  const std::string old = std::string(kEnterKeyBlock) + kEnterKeyBlock;
  WriteBytes(path_, old);
  // In a child process, so that the signal's default action could show.
  EXPECT_EXIT(
      {
        FileSizeLimit limit(64);
        std::string reason;
        const bool saved = SaveStepFile(path_, ThreeSteps(), &reason);
        std::exit(!saved && reason == "File too large" ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadBytes(path_), old);
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"steps.dat"});
}

// A lead byte that no trail byte follows stands alone: the line feed after it still
// ends its line, so no line is lost, no step shifts, and saving what was loaded gives
// the file back byte for byte.
TEST_F(StepFileTest, ALoneLeadByteNeverShiftsALine) {
  const struct {
    std::string block;
    TestStep step;
  } cases[] = {
      {"STR A\x81\n\n\nWAIT 7\n\nWAIT 8\n; m\x81\n",
       [] {
         TestStep s;
         s.eventKind = EventKind::KeyText;
         s.eventText = "A\x81";
         s.wait1 = 7;
         s.wait2 = 8;
         s.memo = "m\x81";
         return s;
       }()},
      {"WIND \xE0\n\n\nWAIT 1\nCHK_WIND \x9F\nWAIT 2\n; \xFC\n",
       [] {
         TestStep s;
         s.locationMode = LocationMode::TitleMatch;
         s.eventText = "\xE0";
         s.wait1 = 1;
         s.checkKind = CheckKind::Title;
         s.checkShown = 1;
         s.checkText = "\x9F";
         s.wait2 = 2;
         s.memo = "\xFC";
         return s;
       }()},
      {"IMG_F \x81,0,0,9999,9999,90.0\nCLK\n\nWAIT 3\nCHK_NOIMG \x81 ,0,0,9999,9999,90.0\nWAIT 4\n; \x81 x\n",
       [] {
         TestStep s;
         s.locationMode = LocationMode::ImageMatch;
         s.eventText = "\x81";
         s.mouseAction = MouseAction::Click;
         s.wait1 = 3;
         s.checkKind = CheckKind::Image;
         s.checkText = "\x81 ";
         s.wait2 = 4;
         s.memo = "\x81 x";
         return s;
       }()},
  };
  for (const auto& c : cases) {
    const std::string file = c.block + kEnterKeyBlock;
    WriteBytes(path_, file);
    StepList steps;
    ASSERT_TRUE(LoadStepFile(path_, steps));
    ASSERT_EQ(steps.Size(), 2u) << c.block;
    EXPECT_EQ(steps.At(0), c.step) << c.block;
    EXPECT_EQ(steps.At(1), EnterKeyStep()) << c.block;
    ASSERT_TRUE(SaveStepFile(path_, steps));
    EXPECT_EQ(ReadBytes(path_), file);
  }
}

// A carriage return at the end of a text (a file's line that ended in CR CR LF) is kept
// too: that line is written with a CR LF pair, which reads back as its line feed. Found
// by the step-file fuzz target: each load and save lost one such carriage return.
TEST_F(StepFileTest, ATextEndingInACarriageReturnKeepsIt) {
  const std::string file = "STR A\r\r\n\n\nWAIT 1\nCHK_WIND t\r\r\r\nWAIT 2\n; m\r\r\n" + std::string(kEnterKeyBlock);
  WriteBytes(path_, file);
  StepList steps;
  ASSERT_TRUE(LoadStepFile(path_, steps));
  ASSERT_EQ(steps.Size(), 2u);
  EXPECT_EQ(steps.At(0).eventText, "A\r");
  EXPECT_EQ(steps.At(0).checkText, "t\r\r");
  EXPECT_EQ(steps.At(0).memo, "m\r");
  ASSERT_TRUE(SaveStepFile(path_, steps));
  EXPECT_EQ(ReadBytes(path_), file);
}

// A number that does not fit is not read, so its field keeps the value it had (as
// for any number that cannot be read); it never becomes another number.
TEST(ReadStep, ANumberThatDoesNotFitIsNotRead) {
  const struct {
    const char* block;
    std::int32_t posX, posY, wait1, wait2;
  } cases[] = {
      {"MOVE 4294967396,100\n\n\nWAIT 4294968296\n\nWAIT 2147483648\n; \n", 0, 0, 0, 0},
      {"MOVE 100,4294967396\n\n\nWAIT -2147483649\n\nWAIT 99999999999999999999\n; \n", 100, 0, 0, 0},
      {"MOVE 2147483647,-2147483648\n\n\nWAIT 2147483647\n\nWAIT -2147483648\n; \n", 2147483647, -2147483647 - 1,
       2147483647, -2147483647 - 1},
  };
  for (const auto& c : cases) {
    TestStep step;
    ReadStep(step, c.block);
    EXPECT_EQ(step.posX, c.posX) << c.block;
    EXPECT_EQ(step.posY, c.posY) << c.block;
    EXPECT_EQ(step.wait1, c.wait1) << c.block;
    EXPECT_EQ(step.wait2, c.wait2) << c.block;
  }
}

}  // namespace
}  // namespace plotwick
