// The tests' shared child processes and waiting, on which the real-display tests rely
// for what they see of the programs: where the outputs go, the folder and environment
// a child gets, and the status it ends with.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/Process.h"
#include "support/ScratchFolder.h"
#include "support/Wait.h"

namespace {

TEST(TestSupport, ARunGetsItsFolderAndEnvironmentAndGivesBothOutputsAndItsStatus) {
  test::ScratchFolder dir;
  ::setenv("TOVAMO_SUPPORT_KEPT", "kept", 1);
  ::setenv("TOVAMO_SUPPORT_GONE", "gone", 1);
  ::setenv("TOVAMO_SUPPORT_SET", "old", 1);
  const test::RunResult r = test::RunProgram(
      {"sh", "-c",
       "pwd -P; echo \"$TOVAMO_SUPPORT_KEPT,${TOVAMO_SUPPORT_GONE-unset},$TOVAMO_SUPPORT_SET\"; echo oops >&2; exit 3"},
      {dir.Path(), {"TOVAMO_SUPPORT_GONE"}, {{"TOVAMO_SUPPORT_SET", "new"}}}, dir.Path());
  ::unsetenv("TOVAMO_SUPPORT_KEPT");
  ::unsetenv("TOVAMO_SUPPORT_GONE");
  ::unsetenv("TOVAMO_SUPPORT_SET");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, std::filesystem::canonical(dir.Path()).string() + "\nkept,unset,new\n");
  EXPECT_EQ(r.err, "oops\n");
  EXPECT_TRUE(dir.Names().empty()) << "the output files stay behind";
  EXPECT_EQ(test::RunProgram({"no-such-program-of-tovamo"}, {}, dir.Path()).status, 127);
}

TEST(TestSupport, APipedChildIsReadLineByLineAndAKilledOneNeverShowsAnExitStatus) {
  test::Child child({"sh", "-c", "echo one; echo two; exec sleep 30"}, {}, test::Sink::Pipe(), test::Sink::Discard());
  ASSERT_TRUE(child.Started());
  std::string line;
  ASSERT_TRUE(child.ReadLine(line, std::chrono::seconds(10)));
  EXPECT_EQ(line, "one");
  ASSERT_TRUE(child.ReadLine(line, std::chrono::seconds(10)));
  EXPECT_EQ(line, "two");
  EXPECT_FALSE(child.ReadLine(line, std::chrono::milliseconds(50))) << line;
  EXPECT_FALSE(child.Exited());
  child.Signal(SIGKILL);
  EXPECT_TRUE(test::WaitUntil([&] { return child.Exited(); }));
  EXPECT_EQ(child.Wait(), test::Child::kKilled);
}

TEST(TestSupport, WaitUntilAsksUntilTrueOrTheTimeHasPassed) {
  int asks = 0;
  EXPECT_TRUE(test::WaitUntil([&] { return ++asks == 3; }, std::chrono::seconds(10), std::chrono::milliseconds(1)));
  EXPECT_EQ(asks, 3);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(test::WaitUntil([] { return false; }, std::chrono::milliseconds(100)));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

}  // namespace
