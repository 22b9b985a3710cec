#include <gtest/gtest.h>

#include <string>

#include "EngineTestUtil.h"
#include "engine/ScriptRun.h"
#include "sjis/Cp932Literals.h"
#include "sjis/TextFile.h"
#include "sjis/Trace.h"

namespace {

struct RunFixture : EngineFixture {
  void Load(std::initializer_list<const char*> lines) {
    for (const char* l : lines) engine.m_commands.emplace_back(l);
  }
};

TEST_F(RunFixture, EmptyScriptSucceedsWithEmptyLog) {
  EXPECT_EQ(engine.RunScript(), 0);
  EXPECT_EQ(engine.m_runLog, "");
}

TEST_F(RunFixture, RightCtrlHeldAtStartStopsBeforeTheFirstLine) {
  Load({"CLK", "CLK"});
  desk.HeldKeys().insert(desktop::VK_RCONTROL);
  EXPECT_EQ(engine.RunScript(), 1);
  EXPECT_EQ(engine.m_runLog, "");
  EXPECT_TRUE(desk.Events().empty());
}

TEST_F(RunFixture, RightCtrlPressedLaterStopsBeforeTheNextLine) {
  Load({"CLK", "RCLICK", "DRAG", "DROP"});
  desk.PressKeyAfterQueries(desktop::VK_RCONTROL, 2);  // two lines pass, the third query sees it
  trace::Capture traces;
  EXPECT_EQ(engine.RunScript(), 1);
  EXPECT_EQ(engine.m_runLog, "クリック\n右クリック\n");
  EXPECT_EQ(engine.m_errorText, "");
}

TEST_F(RunFixture, LeftCtrlDoesNotStop) {
  Load({"CLK"});
  desk.HeldKeys().insert(desktop::VK_CONTROL);
  EXPECT_EQ(engine.RunScript(), 0);
}

TEST_F(RunFixture, FailingLineEndsTheRun) {
  Load({"CLK", "STR A", "OPE NOKEY", "CLK", "RCLICK"});
  trace::Capture traces;
  EXPECT_EQ(engine.RunScript(), -1);
  EXPECT_EQ(engine.m_runLog, "クリック\n文字列入力:A\nコマンド: NOKEY\n");
  EXPECT_EQ(traces.Text(), "COMLIST: [CLK]\nCOMLIST: [STR A]\nCOMLIST: [OPE NOKEY]\n");
}

// ---------------------------------------------------------------- log block and runs

struct BlockCase {
  int result;
  const char* errorText;
  const char* block;
};

class LogBlock : public ::testing::TestWithParam<BlockCase> {};

TEST_P(LogBlock, OpeningLogStopOrFailureClosing) {
  EXPECT_EQ(BuildLogBlock("test.dat", "クリック\n", GetParam().result, GetParam().errorText), GetParam().block);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogBlock,
    ::testing::Values(
        BlockCase{0, "", "-----test.dat実行開始-----\nクリック\n-----test.dat実行完了-----\n"},
        BlockCase{1, "", "-----test.dat実行開始-----\nクリック\nキャンセルされました\n-----test.dat実行完了-----\n"},
        BlockCase{-1, "Can't find Window x",
                  "-----test.dat実行開始-----\nクリック\nエラーが発生しました: Can't find Window x"
                  "-----test.dat実行完了-----\n"},
        BlockCase{-1, "", "-----test.dat実行開始-----\nクリック\nエラーが発生しました: -----test.dat実行完了-----\n"}));

TEST(ScriptRun, RunsAFileWithAFreshEngine) {
  TempDir dir;
  desktop::MemoryDesktop desk;
  const std::string path = dir.Write("t.dat", "CLK\r\n; note\r\nOPE ESC\r\n");
  trace::Capture traces;
  const ScriptRunResult run = RunScriptFileWith(desk, path);
  EXPECT_TRUE(run.loaded);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.block, "-----" + path + "実行開始-----\nクリック\nコマンド: ESC\n-----" + path + "実行完了-----\n");
  EXPECT_EQ(traces.Text().rfind(path + "を読み込み\nCOM: [CLK]\n", 0), 0u);
  EXPECT_NE(traces.Text().find("COMLIST: [OPE ESC]\n.. 成功\nCOMLIST: [CLK]\n"), std::string::npos);
}

TEST(ScriptRun, UnloadableFileGivesNoBlock) {
  desktop::MemoryDesktop desk;
  trace::Capture traces;
  const ScriptRunResult run = RunScriptFileWith(desk, "/nonexistent/x.dat");
  EXPECT_FALSE(run.loaded);
  EXPECT_EQ(run.block, "");
  EXPECT_EQ(traces.Text(), "/nonexistent/x.datを読み込み\n.. 失敗\n");
}

TEST(ScriptRun, ListsDatFilesSortedIgnoringCase) {
  TempDir dir;
  for (const char* name : {"B.dat", "a.dat", "c.txt", "10.dat", "2.dat", "test.DAT", "x.dat.bak", "1.dat"})
    dir.Write(name, "");
  EXPECT_EQ(ListScripts(dir.Path()),
            (std::vector<std::string>{"1.dat", "10.dat", "2.dat", "a.dat", "B.dat", "test.DAT"}));
  EXPECT_TRUE(ListScripts("/nonexistent/folder").empty());
}

TEST(ScriptRun, JapaneseFileNamesListAsTheFileSystemHasThemAndShowAsCp932) {
  TempDir dir;
  // On disk the name is the file system's (UTF-8 bytes on Linux, UTF-16 on Windows, where
  // the programs keep it as UTF-8); the list keeps it so, the log shows CP932.
  std::ofstream(std::filesystem::path(dir.Path()) / std::filesystem::path(u8"設定.dat")) << "CLK\n";
  const std::vector<std::string> names = ListScripts(dir.Path());
  ASSERT_EQ(names, std::vector<std::string>{"\xE8\xA8\xAD\xE5\xAE\x9A.dat"});
  EXPECT_EQ(sjis::FileNameForDisplay(names[0]), "設定.dat");
  desktop::MemoryDesktop desk;
  trace::Capture traces;
  const ScriptRunResult run = RunScriptFileWith(desk, dir.Path() + "/" + names[0]);
  EXPECT_TRUE(run.loaded);
  EXPECT_NE(run.block.find("設定.dat実行完了"), std::string::npos);
}

}  // namespace
