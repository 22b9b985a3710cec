// Fuzz target: the script reader and the line executor, on an in-memory desktop that
// shows a small screen, a template bitmap in Images/ and a few windows. Besides the
// sanitizers it checks what must hold for any script: a known result, a log block of
// whole lines, and a conversion to UTF-8 that keeps every line break.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "desktop/MemoryDesktop.h"
#include "desktop/TemplateMatcher.h"
#include "engine/EventMaker.h"
#include "engine/ScriptRun.h"
#include "sjis/Sjis.h"
#include "sjis/Trace.h"
#include "support/Bitmap.h"

namespace {

using fuzz::Check;

// A gradient of 6 x 5 pixels: the template 1.bmp, and shown on the screen at 10, 12.
constexpr int kPictureWidth = 6;
constexpr int kPictureHeight = 5;
std::uint8_t Shade(int x, int y, int channel) {
  return static_cast<std::uint8_t>((x * 40 + (kPictureHeight - 1 - y) * 20 + channel * 70) & 0xFF);
}

// The folder the scripts run in: the script file and Images/1.bmp, made once and
// removed at the end.
struct Workspace {
  fuzz::ScratchFolder folder{"script"};
  std::string script = folder.File("fuzz.dat");
  Workspace() {
    if (chdir(folder.Path().c_str()) != 0) std::abort();
    mkdir("Images", 0700);
    std::ofstream("Images/1.bmp", std::ios::binary) << test::Bitmap24(kPictureWidth, kPictureHeight, [](int x, int y) {
      return std::uint32_t{Shade(x, y, 2)} << 16 | std::uint32_t{Shade(x, y, 1)} << 8 | Shade(x, y, 0);
    });
    std::ofstream("Images/2.bmp", std::ios::binary) << "not a bitmap";
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Workspace workspace;
  fuzz::WriteInput(workspace.script, data, size);
  desktop::MemoryDesktop desk(40, 30);
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x)
      desk.SetPixel(10 + x, 12 + y, Shade(x, y, 0), Shade(x, y, 1), Shade(x, y, 2));
  desk.Windows() = {{11, "Tovamo", {0, 0, 30, 20}, false, true},
                    {12, "\x90\xdd\x92\xe8 A", {-5, 3, 10, 8}, true, true},
                    {13, "gone", {1, 2, 3, 4}, false, false}};

  static desktop::TemplateMatcher matcher;
  CEvent_Maker engine(desk, &matcher);
  if (engine.LoadScript(workspace.script.c_str())) {
    for (const std::string& line : engine.m_commands)
      Check(!line.empty() && line.size() <= kMaxLineBytes, "a command line is 1 to 1023 bytes");
    const int result = engine.RunScript();
    Check(result == 0 || result == 1 || result == -1, "the run ends with 0, 1 or -1");
    Check(engine.m_runLog.empty() || engine.m_runLog.back() == '\n', "the run log is whole lines");
    const std::string block = BuildLogBlock("fuzz.dat", engine.m_runLog, result, engine.m_errorText);
    const std::string shown = sjis::ToUtf8(block);
    Check(std::count(shown.begin(), shown.end(), '\n') == std::count(block.begin(), block.end(), '\n'),
          "the block shown in UTF-8 keeps every line break");
  }
  desk.ReleaseHeld();
  return 0;
}
