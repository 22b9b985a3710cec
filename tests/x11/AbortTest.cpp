// tovamo-run ended from outside during a run: by SIGTERM or SIGINT (a CI timeout, Ctrl+C),
// or by its X server going away. It prints the block so far, leaves no key or button
// held and no spare keycode bound, and exits with its own status.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "X11TestUtil.h"
#include "support/Wait.h"

namespace {

using test::WaitUntil;
using x11test::Block;
using x11test::Child;
using x11test::TestDisplay;

// True once the runner has begun the line: its trace "COMLIST: [line]" shows twice,
// after loading and before running it. The run log's line of a WAIT is written right
// after that, so a moment later the wait is in progress.
bool Began(const std::string& errFile, const std::string& line) {
  const std::string text = x11test::ReadBytes(errFile);
  const std::string trace = "COMLIST: [" + line + "]\n";
  const std::size_t first = text.find(trace);
  return first != std::string::npos && text.find(trace, first + 1) != std::string::npos;
}

TEST(Abort, AStopSignalReleasesWhatTheRunHoldsPrintsTheBlockAndExitsWith128PlusIt) {
  TestDisplay display;
  ASSERT_TRUE(display);
  // The keypad separator gets a spare keycode of the runner's for as long as it runs.
  x11test::HiddenKeysym hidden(display, XK_KP_Separator);
  ASSERT_TRUE(display.KeycodesOf(XK_KP_Separator).empty());
  x11test::TempDir dir;
  dir.WriteText("hold.dat", "OPE_ON CTRL\nDRAG\nSTR ,\nWAIT 60000\nCLK\n");
  for (const int number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(number);
    int status = -1;
    const std::string out = dir.Path() + "/.out" + std::to_string(number);
    const std::string err = dir.Path() + "/.err" + std::to_string(number);
    {
      Child child({TOVAMO_RUN_PATH, "hold.dat"}, {dir.Path(), {}, {}}, out, err);
      ASSERT_TRUE(child.Started());
      ASSERT_TRUE(WaitUntil([&] { return Began(err, "WAIT 60000"); })) << "the run did not get to its wait";
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      ASSERT_TRUE(display.IsDown(XK_Control_L));
      ASSERT_TRUE(display.Pointer().mask & Button1Mask);
      ASSERT_FALSE(display.KeycodesOf(XK_KP_Separator).empty());
      child.Signal(number);
      status = child.Wait();
    }
    EXPECT_EQ(status, 128 + number);
    EXPECT_EQ(x11test::ReadBytes(out), Block("hold.dat",
                                             "コマンドON: CTRL\n左ボタン押す\n文字列入力:,\n60000ms待つ\n"
                                             "エラーが発生しました: Stopped by signal " +
                                                 std::to_string(number)));
    EXPECT_FALSE(display.IsDown(XK_Control_L));
    EXPECT_FALSE(display.Pointer().mask & Button1Mask);
    EXPECT_TRUE(display.KeycodesOf(XK_KP_Separator).empty()) << "the spare keycode was not given back";
  }
}

TEST(Abort, TheDisplayGoingAwayEndsTheRunWithItsBlockAndExitFour) {
  x11test::TempDir dir;
  dir.WriteText("wait.dat", "WAIT 60000\nCLK\n");
  // A server of our own, killed during the wait; it writes its display number to us.
  Child server({"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"}, {}, x11test::Sink::Pipe(),
               x11test::Sink::Discard());
  std::string number;
  ASSERT_TRUE(server.ReadLine(number, x11test::kEventTimeout)) << "Xvfb did not start";
  Child child({TOVAMO_RUN_PATH, "wait.dat"}, {dir.Path(), {}, {{"DISPLAY", ":" + number}}}, dir.Path() + "/.out",
              dir.Path() + "/.err");
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(WaitUntil([&] { return Began(dir.Path() + "/.err", "WAIT 60000"); }))
      << "the run did not get to its wait";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  server.Signal(SIGKILL);
  server.Wait();
  const auto killed = std::chrono::steady_clock::now();
  EXPECT_EQ(child.Wait(), 4);
  EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::seconds(5)) << "the wait was not cut short";
  EXPECT_EQ(x11test::ReadBytes(dir.Path() + "/.out"),
            Block("wait.dat", "60000ms待つ\nエラーが発生しました: Lost the connection to the display"));
  EXPECT_NE(x11test::ReadBytes(dir.Path() + "/.err").find("error: Lost the connection to the display\n"),
            std::string::npos);
}

}  // namespace
