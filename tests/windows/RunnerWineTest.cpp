// tovamo-run.exe end to end under Wine: its output, its exit codes, Japanese script
// names whatever the system's code page (Wine's default here is 1252), and the stop key.
#include <gtest/gtest.h>

#include <string>

#include "WineTestSupport.h"

namespace {

using winetest::RunProgram;

std::string Block(const std::string& name, const std::string& body) {
  return "-----" + name + "実行開始-----\n" + body + "-----" + name + "実行完了-----\n";
}

class WineRunner : public ::testing::Test {
 protected:
  winetest::RunResult Run(const std::vector<std::string>& args) {
    std::vector<std::string> argv{winetest::ProgramPath("tovamo-run.exe")};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, dir_.Path());
  }
  // Script files are CP932; the bytes here are written as they are.
  void Script(const std::string& name, const std::string& cp932) { dir_.Write(name, cp932); }

  winetest::TempDir dir_;
};

// "設定" in CP932, and a script name with Japanese characters (UTF-8 here: the name
// reaches the program through its wide command line).
const std::string kSettingsCp932 = "\x90\xdd\x92\xe8";
const std::string kJapaneseName = "テスト.dat";

TEST_F(WineRunner, RunsAScriptWithAJapaneseNameAndPrintsItsBlockInUtf8) {
  winetest::ProbeOptions o;
  o.titleUtf8 = "設定";
  o.show = "hidden";
  winetest::Probe probe(o);
  ASSERT_TRUE(probe.Ready());
  dir_.Write(kJapaneseName, "MOV 10,20\r\nWAIT 1\r\nCHK_WIND " + kSettingsCp932 + "\r\n");

  const std::string expected = Block(kJapaneseName, "(10,20) へ移動\n1ms待つ\nウィンドウ[設定]を検索\n");
  const auto named = Run({kJapaneseName});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out, expected);
  // Without arguments: every .dat of the folder, found through the wide file API.
  const auto listed = Run({});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, expected);
  // Traces go to standard error in UTF-8.
  EXPECT_NE(named.err.find("テスト.datを読み込み"), std::string::npos) << named.err;
}

TEST_F(WineRunner, ExitCodesTellFailureMissingScriptsAndUsage) {
  dir_.Write("a-ok.dat", "WAIT 1\r\n");
  dir_.Write("b-fails.dat", "CHK_WIND \x91\xb6\x8d\xdd\x82\xb5\x82\xc8\x82\xa2\r\nWAIT 1\r\n");  // 存在しない

  const auto failed = Run({"a-ok.dat", "b-fails.dat", "a-ok.dat"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, Block("a-ok.dat", "1ms待つ\n") + Block("b-fails.dat",
                                                               "ウィンドウ[存在しない]を検索\n"
                                                               "エラーが発生しました: Can't find Window 存在しない"));
  EXPECT_EQ(Run({"missing.dat"}).status, 3);
  EXPECT_EQ(Run({"--no-such-option"}).status, 4);
  const auto help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: tovamo-run"), std::string::npos);
}

TEST_F(WineRunner, TheRightCtrlKeyStopsTheRunWithExitCode2) {
  dir_.Write("stop.dat", "WAIT 1\r\n");
  winetest::PressCtrl(true, false);  // held as a user would
  winetest::Settle();
  const auto stopped = Run({"stop.dat"});
  winetest::PressCtrl(true, true);
  EXPECT_EQ(stopped.status, 2);
  EXPECT_EQ(stopped.out, Block("stop.dat", "キャンセルされました\n"));
}

}  // namespace
