// Fuzz target: the step-file reader. Besides the sanitizers it checks that a file
// loaded and saved again loads as the same number of steps, and that what the editor
// saves it loads back unchanged (load, save and load again give the same steps).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "plotwick/StepFile.h"
#include "plotwick/TestStep.h"
#include "sjis/Trace.h"

namespace {

struct Workspace {
  std::string dir;
  std::string input;
  std::string saved;
  ~Workspace() { std::filesystem::remove_all(dir); }
  Workspace() {
    // tmpfs: the saves sync their files, which a disk would make slow.
    char pattern[] = "/dev/shm/tovamo-fuzz-steps-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) std::abort();
    dir = made;
    input = dir + "/input.dat";
    saved = dir + "/saved.dat";
    trace::SetOutput(std::fopen("/dev/null", "w"));
  }
};

// Reports a property that does not hold as a crash, which keeps the input.
void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property does not hold: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Workspace workspace;
  {
    std::ofstream file(workspace.input, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  plotwick::StepList loaded;
  Check(plotwick::LoadStepFile(workspace.input, loaded), "a regular file loads");
  Check(plotwick::SaveStepFile(workspace.saved, loaded), "the steps save");
  plotwick::StepList again;
  Check(plotwick::LoadStepFile(workspace.saved, again), "the saved file loads");
  Check(again.Size() == loaded.Size(), "saving and loading keeps the number of steps");
  Check(plotwick::SaveStepFile(workspace.saved, again), "the loaded steps save");
  plotwick::StepList third;
  Check(plotwick::LoadStepFile(workspace.saved, third), "the saved file loads again");
  Check(third == again, "what the editor saved loads back unchanged");
  return 0;
}
