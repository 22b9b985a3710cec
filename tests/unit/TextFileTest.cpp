// The one reader of the files users name, and the number scanner of script lines.
// What only one platform has (FIFOs, devices, sparse files) is in posix/ and win32/.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineTestUtil.h"
#include "sjis/Numbers.h"
#include "sjis/TextFile.h"

// Names of the platform's own files that are not regular files (FIFOs, devices), made
// in dir where they need making (posix/ and win32/ give them).
std::vector<std::string> PlatformSpecialFiles(const TempDir& dir);

namespace {

using sjis::FileError;

// Only regular files are read; anything else fails at once, never blocking.
TEST(TextFile, ReadsOnlyRegularFiles) {
  TempDir dir;
  const std::string file = dir.Write("a.dat", "CLK\r\nWAIT 1\r\r\n");
  const std::string folder = dir.Path() + "/x.dat";
  std::filesystem::create_directory(folder);

  struct Case {
    std::string name;
    bool ok;
    FileError error;
  };
  std::vector<Case> cases = {
      {file, true, FileError::None},
      {folder, false, FileError::NotRegular},
      {dir.Path() + "/missing.dat", false, FileError::Open},
  };
  for (const std::string& special : PlatformSpecialFiles(dir)) cases.push_back({special, false, FileError::NotRegular});
  for (const auto& c : cases) {
    std::string text = "untouched";
    FileError error = FileError::Read;
    EXPECT_EQ(sjis::ReadTextFile(c.name, text, &error), c.ok) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_EQ(text, c.ok ? "CLK\nWAIT 1\r\n" : "untouched") << c.name;
  }
}

TEST(TextFile, RefusesFilesAboveTheLimit) {
  TempDir dir;
  const std::string name = dir.Write("big.dat", std::string(1000, 'x'));
  std::string bytes;
  FileError error = FileError::None;
  EXPECT_TRUE(sjis::ReadFileBytes(name, 1000, bytes, &error));
  EXPECT_EQ(bytes.size(), 1000u);
  EXPECT_FALSE(sjis::ReadFileBytes(name, 999, bytes, &error));
  EXPECT_EQ(error, FileError::TooLarge);
  // A file as large as the text limit plus one byte is refused without reading it.
  const std::string big = dir.Path() + "/sparse.dat";
  std::filesystem::resize_file(dir.Write("sparse.dat", ""), sjis::kMaxTextFileBytes + 1);
  EXPECT_FALSE(sjis::ReadTextFile(big, bytes, &error));
  EXPECT_EQ(error, FileError::TooLarge);
}

// The numbers of script and step-file lines are read as the formatted scan reads them,
// except that one that does not fit its type is a mismatch, never another number.
TEST(Numbers, ScanAsTheFormattedScanExceptOutOfRange) {
  const struct {
    const char* text;
    const char* format;
    int count;
    std::int32_t a, b;
  } ints[] = {
      {"MOV 10,20", "MOV %d,%d", 2, 10, 20},
      {"MOV 100, 200", "MOV %d,%d", 2, 100, 200},
      {"MOV   -5,+7", "MOV %d,%d", 2, -5, 7},
      {"MOV100,200", "MOV %d,%d", 2, 100, 200},
      {"MOV 100 ,200", "MOV %d,%d", 1, 100, 0},
      {"MOV 4294967396,100", "MOV %d,%d", 0, 0, 0},
      {"MOV 100,4294967396", "MOV %d,%d", 1, 100, 0},
      {"MOV 2147483647,-2147483648", "MOV %d,%d", 2, 2147483647, -2147483647 - 1},
      {"MOV 2147483648,1", "MOV %d,%d", 0, 0, 0},
      {"MOV -2147483649,1", "MOV %d,%d", 0, 0, 0},
      {"MOV 99999999999999999999999,1", "MOV %d,%d", 0, 0, 0},
      {"WAIT 0500", "WAIT %d", 1, 500, 0},
      {"WAIT 4294968296", "WAIT %d", 0, 0, 0},
      {"WAIT 2147483648", "WAIT %d", 0, 0, 0},
      {"WAIT abc", "WAIT %d", 0, 0, 0},
      {"WAIT", "WAIT %d", 0, 0, 0},
      {"WAIT -", "WAIT %d", 0, 0, 0},
      {"WAIT 12abc", "WAIT %d", 1, 12, 0},
  };
  for (const auto& c : ints) {
    std::int32_t a = 0, b = 0;
    EXPECT_EQ(sjis::ScanNumbers(c.text, c.format, {&a, &b}), c.count) << c.text;
    EXPECT_EQ(a, c.a) << c.text;
    EXPECT_EQ(b, c.b) << c.text;
  }

  const struct {
    const char* text;
    int count;
    double threshold;
  } images[] = {
      {"3,0,0,9999,9999,90.0", 6, 90.0},     {"3, 0, 0, 9999, 9999, 90", 6, 90.0},
      {"3,0,0,9999,9999,9e1 tail", 6, 90.0}, {"3,0,0,9999,9999,+.5", 6, 0.5},
      {"3,0,0,9999,9999,-1", 6, -1.0},       {"3,0,0,9999,9999", 5, 0.0},
      {"3,0,0,9999,9999,nan", 5, 0.0},       {"3,0,0,9999,9999,NAN", 5, 0.0},
      {"3,0,0,9999,9999,inf", 5, 0.0},       {"3,0,0,9999,9999,-infinity", 5, 0.0},
      {"3,0,0,9999,9999,1e999", 5, 0.0},     {"3,0,0,9999,9999,+-1", 5, 0.0},
      {"3,0,0,99999999999,9999,90", 3, 0.0},
  };
  for (const auto& c : images) {
    std::int32_t n = 0, l = 0, t = 0, r = 0, b = 0;
    double threshold = 0.0;
    EXPECT_EQ(sjis::ScanNumbers(c.text, "%d,%d,%d,%d,%d,%lf", {&n, &l, &t, &r, &b, &threshold}), c.count) << c.text;
    EXPECT_EQ(threshold, c.threshold) << c.text;
  }
}

}  // namespace
