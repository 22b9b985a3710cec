// The program itself without an X display: one line on standard error, a failing exit
// status, and no crash, whatever Qt platform is asked for.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "TovamoTestUtil.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

class NoDisplayTest : public ::testing::TestWithParam<const char*> {};

TEST_P(NoDisplayTest, SaysSoInOneLineAndFails) {
  WorkFolder folder;
  folder.Write("a.dat", "CLK\n");
  const std::string platform = GetParam();
  const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") +
                              (platform.empty() ? "-u QT_QPA_PLATFORM" : "QT_QPA_PLATFORM=" + platform) + " " +
                              TOVAMO_PROGRAM + " >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string err = ReadFile("err.txt");
  EXPECT_TRUE(err.starts_with("tovamo: ")) << err;
  EXPECT_NE(err.find("display"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(ReadFile("out.txt"), "");
}

INSTANTIATE_TEST_SUITE_P(Platforms, NoDisplayTest, ::testing::Values("", "xcb", "offscreen"),
                         [](const auto& param) { return param.param[0] ? std::string(param.param) : "Default"; });

}  // namespace
