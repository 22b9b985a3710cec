#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestUtil.h"
#include "sjis/Trace.h"

namespace {

struct LoadCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

class LoadScript : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadScript, TurnsTheFileIntoCommandLines) {
  TempDir dir;
  desktop::MemoryDesktop desk;
  CEvent_Maker engine(desk);
  trace::Capture traces;
  ASSERT_TRUE(engine.LoadScript(dir.Write("s.dat", GetParam().bytes).c_str()));
  EXPECT_EQ(engine.m_commands, GetParam().lines);
}

const std::string k1500(1500, 'x');
const std::string k1023(1023, 'y');

INSTANTIATE_TEST_SUITE_P(Cases, LoadScript,
                         ::testing::Values(LoadCase{"BlankLinesSkipped", "CLK\n\n\nWAIT 10\n\n", {"CLK", "WAIT 10"}},
                                           LoadCase{"CrLfReadsAsLf", "CLK\r\nWAIT 10\r\n\r\n", {"CLK", "WAIT 10"}},
                                           LoadCase{"LoneCrStaysInTheLine", "A\rB\rC", {"A\rB\rC"}},
                                           LoadCase{"CrBeforeCrLfKept", "CLK\r\r\n", {"CLK\r"}},
                                           LoadCase{"SpacesAndTabsKept", "   \n\tCLK \n", {"   ", "\tCLK "}},
                                           LoadCase{"NulEndsTheLine", std::string("AB\0CD\nEF\n", 9), {"AB", "EF"}},
                                           LoadCase{"NulAtStartSkipsTheRead", std::string("\0CD\nEF", 6), {"EF"}},
                                           LoadCase{"LongLineInPiecesOf1023",
                                                    k1500 + "\nCLK\n",
                                                    {k1500.substr(0, 1023), k1500.substr(1023), "CLK"}},
                                           LoadCase{"Exactly1023ThenLineFeed", k1023 + "\nCLK", {k1023, "CLK"}},
                                           LoadCase{"NoFinalLineFeed", "CLK\nWAIT 5", {"CLK", "WAIT 5"}},
                                           LoadCase{"EmptyFile", "", {}}),
                         [](const ::testing::TestParamInfo<LoadCase>& p) { return std::string(p.param.name); });

TEST(LoadScriptFile, MissingFileFailsWithoutTrace) {
  desktop::MemoryDesktop desk;
  CEvent_Maker engine(desk);
  trace::Capture traces;
  EXPECT_FALSE(engine.LoadScript("/nonexistent/folder/none.dat"));
  EXPECT_TRUE(engine.m_commands.empty());
  EXPECT_EQ(traces.Text(), "");
}

TEST(LoadScriptFile, TracesEachLineThenTheList) {
  TempDir dir;
  desktop::MemoryDesktop desk;
  CEvent_Maker engine(desk);
  trace::Capture traces;
  ASSERT_TRUE(engine.LoadScript(dir.Write("s.dat", "CLK\n;\nWAIT 0\n").c_str()));
  EXPECT_EQ(traces.Text(),
            "COM: [CLK]\nCOM: [;]\nCOM: [WAIT 0]\n"
            "COMLIST: [CLK]\nCOMLIST: [;]\nCOMLIST: [WAIT 0]\n");
  traces.Clear();
  EXPECT_EQ(engine.RunScript(), 0);
  EXPECT_EQ(traces.Text(), "COMLIST: [CLK]\nCOMLIST: [;]\nCOMLIST: [WAIT 0]\n");
}

TEST(LoadScriptFile, SecondLoadAppends) {
  TempDir dir;
  desktop::MemoryDesktop desk;
  CEvent_Maker engine(desk);
  trace::Capture traces;
  ASSERT_TRUE(engine.LoadScript(dir.Write("a.dat", "CLK\n").c_str()));
  ASSERT_TRUE(engine.LoadScript(dir.Write("b.dat", "RCLICK\n").c_str()));
  EXPECT_EQ(engine.m_commands, (std::vector<std::string>{"CLK", "RCLICK"}));
}

}  // namespace
