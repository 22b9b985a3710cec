// Fuzz target: the step-file reader. Besides the sanitizers it checks that a file
// loaded and saved again loads as the same number of steps, and that what the editor
// saves it loads back unchanged (load, save and load again give the same steps).
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "plotwick/StepFile.h"
#include "plotwick/TestStep.h"

namespace {

using fuzz::Check;

// The input file and the saved file, in a folder made once.
struct Workspace {
  fuzz::ScratchFolder folder{"steps"};
  std::string input = folder.File("input.dat");
  std::string saved = folder.File("saved.dat");
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Workspace workspace;
  fuzz::WriteInput(workspace.input, data, size);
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
