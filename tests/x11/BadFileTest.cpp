// tovamo-run given files that are not regular scripts: each is a load failure (exit 3),
// never an empty script that succeeds, a hang on a FIFO or an endless read; a name
// that CP932 cannot hold never opens the file named by its "?" form.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "X11TestUtil.h"

namespace {

TEST(BadFiles, AreLoadFailuresOrMissesNeverHangsOrSuccesses) {
  x11test::TempDir dir;
  std::filesystem::create_directory(dir.Path() + "/x.dat");
  ASSERT_EQ(::mkfifo((dir.Path() + "/fifo.dat").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir.Path() + "/zero.dat");
  dir.WriteText("?.dat", "CLK\n");
  for (const std::string name : {"x.dat", "fifo.dat", "zero.dat", "\xC3\xA9.dat"}) {
    SCOPED_TRACE(name);
    const x11test::RunResult r = x11test::RunProgram({TOVAMO_RUN_PATH, name}, {dir.Path(), {}, {}}, dir.Path());
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("cannot load"), std::string::npos) << r.err;
  }
  // A template that is a FIFO is a template that cannot be read: the search misses.
  std::filesystem::create_directory(dir.Path() + "/Images");
  ASSERT_EQ(::mkfifo((dir.Path() + "/Images/1.bmp").c_str(), 0600), 0);
  dir.WriteText("image.dat", "IMG_F 1,0,0,9999,9999,90\n");
  const x11test::RunResult r = x11test::RunProgram({TOVAMO_RUN_PATH, "image.dat"}, {dir.Path(), {}, {}}, dir.Path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("エラーが発生しました: Can't find Image Images\\1.bmp"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("失敗(Images\\1.bmpが読み込めません)"), std::string::npos) << r.err;
}

}  // namespace
