// The POSIX files that are not regular: a FIFO (opening one for reading would wait for
// a writer) and a link to an endless device.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../EngineTestUtil.h"

std::vector<std::string> PlatformSpecialFiles(const TempDir& dir) {
  const std::string fifo = dir.Path() + "/fifo.dat";
  EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string toZero = dir.Path() + "/zero.dat";
  std::filesystem::create_symlink("/dev/zero", toZero);
  return {fifo, toZero};
}
