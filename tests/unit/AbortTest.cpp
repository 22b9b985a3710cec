// A run ended from outside (a stop signal, a lost display): the wait in progress ends,
// no further line runs, and the run fails with a text that says why.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "EngineTestUtil.h"
#include "engine/ScriptRun.h"
#include "sjis/Cp932Literals.h"

namespace {

TEST(Abort, EndsTheRunAfterTheLineInProgressWithItsReason) {
  const struct {
    int reason;
    const char* text;
  } cases[] = {
      {SIGTERM, "Stopped by signal 15"},
      {SIGINT, "Stopped by signal 2"},
      {desktop::kDisplayLost, "Lost the connection to the display"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string script = dir.Write("run.dat", "OPE_ON CTRL\nDRAG\nWAIT 60000\nCLK\nOPE_OFF CTRL\n");
    desktop::MemoryDesktop desk;
    desk.AbortDuringNextSleep(c.reason);
    const ScriptRunResult run = RunScriptFileWith(desk, script);
    ASSERT_TRUE(run.loaded);
    EXPECT_EQ(run.result, -1) << c.text;
    EXPECT_EQ(run.errorText, c.text);
    EXPECT_EQ(run.block, "-----" + script + "実行開始-----\nコマンドON: CTRL\n左ボタン押す\n60000ms待つ\n" +
                             "エラーが発生しました: " + c.text + "-----" + script + "実行完了-----\n");
    EXPECT_EQ(desk.SleptMilliseconds(), 0u) << "the wait must end when the abort is asked";
    // CLK and OPE_OFF did not run; Ctrl and the button are still held for the caller to release.
    EXPECT_EQ(desk.ReleaseHeld(), 2) << c.text;
  }
}

TEST(Abort, AskedBeforeTheRunLetsNoLineRun) {
  desktop::MemoryDesktop desk;
  CEvent_Maker engine(desk);
  engine.m_commands = {"CLK"};
  desk.RequestAbort(SIGTERM);
  desk.RequestAbort(desktop::kDisplayLost);  // the first reason stays
  EXPECT_EQ(engine.RunScript(), -1);
  EXPECT_EQ(engine.m_errorText, "Stopped by signal 15");
  EXPECT_EQ(engine.m_runLog, "");
  EXPECT_TRUE(desk.Events().empty());
}

}  // namespace
