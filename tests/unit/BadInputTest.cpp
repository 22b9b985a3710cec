// Malformed scripts and odd files: no crash, no hang, no other number than the one
// written, and no failure reported as success.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "EngineTestUtil.h"
#include "engine/ScriptRun.h"
#include "sjis/Cp932Literals.h"
#include "sjis/Sjis.h"
#include "sjis/TextFile.h"
#include "sjis/Trace.h"

namespace {

// Rectangles of any int values: an empty or inverted one captures nothing (no search,
// the desktop-image trace; its size traced as computed, never wrapped to a huge one),
// a huge one never asks for more than the screen.
TEST_F(EngineFixture, SearchRectanglesOfAnyIntValuesNeverAllocateBeyondTheScreen) {
  const struct {
    const char* line;
    int result;
    const char* traced;  // part of the trace
  } cases[] = {
      {"IMG 1,1,0,-2147483648,100,90", 0, "画像サイズ: -2147483648, 100\n失敗(デスクトップイメージが読み込めません)\n"},
      {"IMG_F 1,2147483647,0,-2147483648,100,90", -1,
       "画像サイズ: -2147483648, 100\n失敗(デスクトップイメージが読み込めません)\n"},
      {"CHK_IMG 1,0,-2147483648,100,2147483647,90", -1, "画像サイズ: 100, 1080\n"},
      {"CHK_IMG 1,100,100,100,200,90", -1, "画像サイズ: 0, 100\n失敗(デスクトップイメージが読み込めません)\n"},
      {"CHK_NOIMG 1,-2147483648,-2147483648,2147483647,2147483647,90", 0, "画像サイズ: 1920, 1080\n"},
      {"IMG_CLK 1,2147483647,2147483647,-2147483648,-2147483648,90", 0, "画像サイズ: -2147483648, -2147483648\n"},
  };
  for (const auto& c : cases) {
    trace::Capture traces;
    EXPECT_EQ(Run(c.line), c.result) << c.line;
    EXPECT_NE(traces.Text().find(c.traced), std::string::npos) << c.line << "\n" << sjis::ToUtf8(traces.Text());
  }
  EXPECT_TRUE(desk.Events().empty());
}

// A number that does not fit its type, and a threshold that is not a finite number, is
// the command's argument error (with its text where the command sets one), never
// another number: no move to a wrapped coordinate, no wait of another length.
TEST_F(EngineFixture, NumbersThatDoNotFitAreArgumentErrors) {
  const struct {
    const char* line;
    const char* errorText;
  } cases[] = {
      {"MOV 4294967396,100", "STRING's ARG ERROR : MOV 4294967396,100"},
      {"MOV 100,-2147483649", "STRING's ARG ERROR : MOV 100,-2147483649"},
      {"MOVE 2147483648,1", "STRING's ARG ERROR : MOVE 2147483648,1"},
      {"WAIT 4294968296", "STRING's ARG ERROR : WAIT 4294968296"},
      {"WAIT 2147483648", "STRING's ARG ERROR : WAIT 2147483648"},
      {"WAIT 99999999999999999999", "STRING's ARG ERROR : WAIT 99999999999999999999"},
      {"IMG 4294967297,0,0,9999,9999,90", "STRING's ARG ERROR : IMG 4294967297,0,0,9999,9999,90"},
      {"IMG_F 1,0,0,9999,9999,nan", "STRING's ARG ERROR : IMG_F 1,0,0,9999,9999,nan"},
      {"IMG_F 1,0,0,9999,9999,inf", "STRING's ARG ERROR : IMG_F 1,0,0,9999,9999,inf"},
      {"IMG 1,0,0,9999,9999,1e999", "STRING's ARG ERROR : IMG 1,0,0,9999,9999,1e999"},
      {"CHK_NOIMG 1,0,0,9999,9999,nan", ""},
      {"CHK_NOIMG 1,0,0,9999,9999,-inf", ""},
      {"CHK_IMG 1,0,0,9999,9999,NAN", ""},
      {"IMG_CLK 1,0,0,9999,9999,infinity", ""},
  };
  for (const auto& c : cases) {
    engine.m_errorText.clear();
    engine.m_runLog.clear();
    EXPECT_EQ(Run(c.line), -1) << c.line;
    EXPECT_EQ(engine.m_errorText, c.errorText) << c.line;
    EXPECT_EQ(engine.m_runLog, "") << c.line;
  }
  EXPECT_TRUE(desk.Events().empty());
  // The largest numbers that fit are read as written.
  EXPECT_EQ(Run("WAIT 2147483647"), 0);
  EXPECT_EQ(desk.SleptMilliseconds(), 2147483647u);
  EXPECT_EQ(Run("MOV -2147483648,2147483647"), 0);
}

// A lead byte pairs only with a trail byte: before a line feed, a space or a letter
// that cannot end a character it stands alone, and the byte after it keeps its meaning.
TEST_F(EngineFixture, ALeadByteWithoutItsTrailByteSwallowsNothing) {
  TempDir dir;
  const std::string script = dir.Write("lead.dat", "STR A\x81\nMOV 21,22\nSTR \x81");
  const ScriptRunResult run = RunScriptFileWith(desk, script);
  ASSERT_TRUE(run.loaded);
  EXPECT_EQ(run.result, 0);
  const std::string shown = sjis::ToUtf8(run.block);
  EXPECT_EQ(shown, sjis::ToUtf8("-----" + script + "実行開始-----\n文字列入力:A") + "?\n" +
                       sjis::ToUtf8("(21,22) へ移動\n文字列入力:") + "?\n" +
                       sjis::ToUtf8("-----" + script + "実行完了-----\n"));

  const struct {
    const char* text;
    std::vector<std::uint32_t> typed;  // key codes pressed, in order
  } typing[] = {
      {"\x81 A", {desktop::VK_SPACE, 'A'}},  // a space cannot end a character
      {"\x81"
       "A",
       {}},                  // 0x81 0x41 is one character
      {"\x83\x58X", {'X'}},  // ス, then X
      {"\xE0\x7F"
       "B",
       {'B'}},  // 0x7F cannot end a character; not typed itself
      {"\x81", {}},
  };
  for (const auto& t : typing) {
    desk.ClearEvents();
    EXPECT_EQ(engine.KeyInput(EVENT_STRING, t.text), static_cast<int>(std::strlen(t.text)));
    std::vector<std::uint32_t> pressed;
    for (const auto& e : Keys())
      if (!e.up) pressed.push_back(e.flags);
    EXPECT_EQ(pressed, t.typed) << testing::PrintToString(std::string(t.text));
  }
}

// Only regular files load, without blocking and within the size limit: anything else
// is a load failure, never an empty script that succeeds, a hang or an abort.
TEST(LoadScript, LoadsOnlyRegularFilesOfBoundedSize) {
  TempDir dir;
  const std::string folder = dir.Path() + "/x.dat";
  std::filesystem::create_directory(folder);
  const std::string fifo = dir.Path() + "/fifo.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string zero = dir.Path() + "/zero.dat";
  std::filesystem::create_symlink("/dev/zero", zero);
  const std::string huge = dir.Write("huge.dat", "");
  std::filesystem::resize_file(huge, sjis::kMaxTextFileBytes + 1);
  const std::string big = dir.Write("big.dat", std::string(sjis::kMaxTextFileBytes - 4, ';') + "\nCLK");
  for (const std::string& name : {folder, fifo, zero, huge}) {
    desktop::MemoryDesktop desk;
    trace::Capture traces;
    const ScriptRunResult run = RunScriptFileWith(desk, name);
    EXPECT_FALSE(run.loaded) << name;
    EXPECT_EQ(traces.Text().find("COM"), std::string::npos) << name;
  }
  desktop::MemoryDesktop desk;
  CEvent_Maker engine(desk);
  EXPECT_TRUE(engine.LoadScript(big.c_str()));
}

// A script is opened by its file system's name, as given or as the folder lists it;
// the CP932 form is for the log only. A name that CP932 cannot hold still opens, and
// never opens another file whose name is that form.
TEST(ScriptNames, AreOpenedByTheFileSystemsNameAndShownInCp932) {
  TempDir parent;
  // テスト: the folder's own name is not ASCII either.
  const std::string folder = parent.Path() + "/\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88";
  std::filesystem::create_directory(folder);
  const struct {
    std::string name;  // the file system's (UTF-8)
    std::string text;
    std::string shown;  // CP932
    std::string log;
  } files[] = {
      {"?.dat", "MOV 1,1\n", "?.dat", "(1,1) へ移動\n"},
      {"\xC3\xA9.dat", "MOV 2,2\n", "?.dat", "(2,2) へ移動\n"},  // é
      {"a\xE3\x80\x9C"
       "b.dat",
       "MOV 3,3\n",
       sjis::FromUtf8("a\xE3\x80\x9C"
                      "b.dat"),
       "(3,3) へ移動\n"},                                                           // a〜b
      {"\xE6\x97\xA5\xE6\x9C\xAC.dat", "MOV 4,4\n", "日本.dat", "(4,4) へ移動\n"},  // 日本
  };
  for (const auto& f : files) std::ofstream(folder + "/" + f.name, std::ios::binary) << f.text;

  const std::vector<std::string> listed = ListScripts(folder);
  ASSERT_EQ(listed.size(), std::size(files));
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  for (const auto& f : files) {
    EXPECT_NE(std::find(listed.begin(), listed.end(), f.name), listed.end()) << f.name;
    EXPECT_EQ(sjis::FileNameForDisplay(f.name), f.shown);
    desktop::MemoryDesktop desk;
    const ScriptRunResult run = RunScriptFileWith(desk, f.name);
    EXPECT_TRUE(run.loaded) << f.name;
    EXPECT_EQ(run.block, "-----" + f.shown + "実行開始-----\n" + f.log + "-----" + f.shown + "実行完了-----\n");
  }
  // é.dat given while only ?.dat exists: a load failure, not ?.dat's success.
  std::filesystem::remove(folder + "/\xC3\xA9.dat");
  desktop::MemoryDesktop desk;
  EXPECT_FALSE(RunScriptFileWith(desk, "\xC3\xA9.dat").loaded);
  std::filesystem::current_path(previous);
}

}  // namespace
