// tovamo-run end to end: the program as a terminal or CI starts it, on a real X display,
// with its standard output, standard error and exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "X11TestUtil.h"

namespace {

using x11test::Block;
using x11test::ChildOptions;
using x11test::Only;
using x11test::Probe;
using x11test::RunResult;
using x11test::TestDisplay;

std::string Pos(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

class Runner : public ::testing::Test {
 protected:
  void TearDown() override {
    if (display && display.IsDown(XK_Control_R)) display.FakeKey(XK_Control_R, false);
  }

  RunResult Run(const std::vector<std::string>& args, ChildOptions options = {}) {
    std::vector<std::string> argv = {TOVAMO_RUN_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    options.cwd = dir.Path();
    return x11test::RunProgram(argv, options, dir.Path());
  }
  void StartProbe() {
    probe.emplace(XPROBE_PATH, "640x420+150+120");
    ASSERT_TRUE(probe->WaitReady()) << "the probe window did not get mapped and focused";
  }

  x11test::TempDir dir;
  TestDisplay display;
  std::optional<Probe> probe;
};

TEST_F(Runner, PassingScriptPrintsItsLogBlockAndExitsZero) {
  dir.WriteText("pass.dat", "; 何もしない\nMOV 10,20\r\nMOVE 30,40\nWAIT 0\nWAIT 20\nSTR abc\n");
  const RunResult r = Run({"pass.dat"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Block("pass.dat", "(10,20) へ移動\n(30,40) へ移動\n20ms待つ\n文字列入力:abc\n"));
  EXPECT_NE(r.err.find("pass.datを読み込み\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(".. 成功\n"), std::string::npos) << r.err;
  EXPECT_EQ(display.Pointer().x, 30);
  EXPECT_EQ(display.Pointer().y, 40);
}

TEST_F(Runner, FailingScriptEndsWithTheErrorOnTheClosingLineAndExitsOne) {
  const struct {
    const char* script;
    const char* body;
  } cases[] = {
      {"MOV 1,2\nOPE NOKEY\nCLK\n", "(1,2) へ移動\nコマンド: NOKEY\nエラーが発生しました: "},
      {"WAIT soon\n", "エラーが発生しました: STRING's ARG ERROR : WAIT soon"},
      {"clk\nCLK\n", "エラーが発生しました: "},
  };
  dir.WriteText("zz-after.dat", "CLK\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    dir.WriteText("fail.dat", c.script);
    const RunResult r = Run({"fail.dat", "zz-after.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, Block("fail.dat", c.body));
    EXPECT_EQ(r.err.find("zz-after.dat"), std::string::npos) << "a script after the failing one ran";
  }
}

TEST_F(Runner, RightCtrlHeldDuringARunStopsItBeforeTheNextLineAndExitsTwo) {
  StartProbe();
  if (HasFatalFailure()) return;
  const int x = probe->Where().x + 200;
  const int y = probe->Where().y + 100;
  dir.WriteText("stop.dat", "MOV " + Pos(x, y) + "\nCLK\nWAIT 1500\nRCLICK\n");
  dir.WriteText("zz-after.dat", "CLK\n");
  RunResult r;
  {
    x11test::Child child({TOVAMO_RUN_PATH, "stop.dat", "zz-after.dat"}, {dir.Path(), {}, {}}, dir.Path() + "/.out",
                         dir.Path() + "/.err");
    ASSERT_TRUE(child.Started());
    // Well inside the WAIT line: a while after the click has arrived, long before the
    // wait is over.
    ASSERT_TRUE(probe->WaitFor([](const std::string& l) { return l.rfind("ButtonRelease 1", 0) == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    display.FakeKey(XK_Control_R, true);
    r.status = child.Wait();
  }
  display.FakeKey(XK_Control_R, false);
  r.out = x11test::ReadBytes(dir.Path() + "/.out");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, Block("stop.dat", "(" + Pos(x, y) + ") へ移動\nクリック\n1500ms待つ\nキャンセルされました\n"));
  EXPECT_TRUE(Only(probe->LinesUntilMark(display, true), {"Button"}).empty()) << "the line after the stop ran";
}

TEST_F(Runner, ScriptThatCannotBeLoadedIsNamedAndExitsThree) {
  dir.WriteText("pass.dat", "WAIT 1\n");
  dir.WriteText("zz-after.dat", "CLK\n");
  const RunResult r = Run({"pass.dat", "無い.dat", "zz-after.dat"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, Block("pass.dat", "1ms待つ\n"));
  EXPECT_NE(r.err.find("無い.dat"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("zz-after.dat"), std::string::npos) << "a script after the missing one ran";
}

TEST_F(Runner, WithoutADisplayItSaysSoInOneLineAndExitsFour) {
  dir.WriteText("pass.dat", "WAIT 1\n");
  const ChildOptions cases[] = {
      {"", {"DISPLAY"}, {}}, {"", {}, {{"DISPLAY", ":4321"}}},  // nobody serves it
  };
  for (const ChildOptions& c : cases) {
    SCOPED_TRACE(c.unset.empty() ? "DISPLAY=:4321" : "DISPLAY unset");
    const RunResult r = Run({"pass.dat"}, c);
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("display"), std::string::npos) << r.err;
    if (!c.set.empty()) {
      EXPECT_NE(r.err.find(":4321"), std::string::npos) << r.err;
    }
  }
}

TEST_F(Runner, ServerWithoutXTestIsRefusedInOneLineWithExitFour) {
  dir.WriteText("pass.dat", "WAIT 1\n");
  // A server of our own without the extension; it writes its display number to us.
  x11test::Child server(
      {"Xvfb", "-displayfd", "1", "-extension", "XTEST", "-nolisten", "tcp", "-screen", "0", "640x480x24"}, {},
      x11test::Sink::Pipe(), x11test::Sink::Discard());
  std::string number;
  ASSERT_TRUE(server.ReadLine(number, x11test::kEventTimeout)) << "Xvfb did not start";
  const RunResult r = Run({"pass.dat"}, {"", {}, {{"DISPLAY", ":" + number}}});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("XTEST"), std::string::npos) << r.err;
}

TEST_F(Runner, HelpExplainsUsageAndUnknownOptionsAreUsageErrors) {
  const RunResult help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: tovamo-run", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("Exit status"), std::string::npos);
  const RunResult bad = Run({"--bogus"});
  EXPECT_EQ(bad.status, 4);
  EXPECT_NE(bad.err.find("--bogus"), std::string::npos) << bad.err;
}

TEST_F(Runner, WithoutArgumentsRunsEveryDatFileInCaseInsensitiveOrder) {
  for (const char* name : {"b.dat", "test.DAT", "A.dat", "a2.Dat", "notes.txt", "dat"}) dir.WriteText(name, "; x\n");
  const RunResult r = Run({});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Block("A.dat", "") + Block("a2.Dat", "") + Block("b.dat", "") + Block("test.DAT", ""));
}

// Every direct command and comments, replayed into a window: the exact log block, and
// the exact keys and buttons the window got.
TEST_F(Runner, ScriptOfEveryDirectCommandReplaysIntoAWindow) {
  StartProbe();
  if (HasFatalFailure()) return;
  const int x1 = probe->Where().x + 60;
  const int y1 = probe->Where().y + 50;
  const int x2 = probe->Where().x + 500;
  const int y2 = probe->Where().y + 300;
  dir.WriteText("replay.dat",
                "; サンプル: 全コマンド\n"
                "MOV " +
                    Pos(x1, y1) +
                    "\n"
                    "CLK\n"
                    "STR AB 12?\n"
                    "OPE RET\n"
                    "OPE_ON CTRL\n"
                    "STR A\n"
                    "OPE_OFF CTRL\n"
                    "WAIT 50\n"
                    "; ドラッグして右クリック\n"
                    "DRAG\n"
                    "MOVE " +
                    Pos(x2, y2) +
                    "\n"
                    "DROP\n"
                    "RCLICK\n"
                    "WAIT 0\n");
  const RunResult r = Run({"replay.dat"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            Block("replay.dat", "(" + Pos(x1, y1) +
                                    ") へ移動\nクリック\n文字列入力:AB 12?\nコマンド: RET\n"
                                    "コマンドON: CTRL\n文字列入力:A\nコマンドOFF: CTRL\n50ms待つ\n左ボタン押す\n(" +
                                    Pos(x2, y2) + ") へ移動\n左ボタン離す\n右クリック\n"));
  const std::string at1 = " " + std::to_string(x1) + " " + std::to_string(y1);
  const std::string at2 = " " + std::to_string(x2) + " " + std::to_string(y2);
  // Keys and buttons each in order; a window manager may hold clicks back while keys go on.
  const std::vector<std::string> keys = {
      "KeyPress a 0x0",           "KeyRelease a 0x0",       "KeyPress b 0x0",       "KeyRelease b 0x0",
      "KeyPress space 0x0",       "KeyRelease space 0x0",   "KeyPress 1 0x0",       "KeyRelease 1 0x0",
      "KeyPress 2 0x0",           "KeyRelease 2 0x0",       "KeyPress Shift_L 0x0", "KeyPress KP_Divide 0x1",
      "KeyRelease KP_Divide 0x1", "KeyRelease Shift_L 0x1", "KeyPress Return 0x0",  "KeyRelease Return 0x0",
      "KeyPress Control_L 0x0",   "KeyPress a 0x4",         "KeyRelease a 0x4",     "KeyRelease Control_L 0x4",
  };
  const std::vector<std::string> buttons = {
      "ButtonPress 1" + at1 + " 0x0", "ButtonRelease 1" + at1 + " 0x100",  // CLK
      "ButtonPress 1" + at1 + " 0x0", "ButtonRelease 1" + at2 + " 0x100",  // DRAG, MOVE, DROP
      "ButtonPress 3" + at2 + " 0x0", "ButtonRelease 3" + at2 + " 0x400",  // RCLICK
  };
  const std::vector<std::string> lines = probe->LinesUntilMark(display, true);
  EXPECT_EQ(Only(lines, {"Key"}), keys);
  EXPECT_EQ(Only(lines, {"Button"}), buttons);
}

}  // namespace
