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

namespace {

using fuzz::Check;

// A 24-bit bitmap of w x h pixels in a gradient, as the template 1.bmp.
std::string Bitmap(int w, int h) {
  const int row = (w * 3 + 3) / 4 * 4;
  const int size = 54 + row * h;
  std::string out(static_cast<std::size_t>(size), '\0');
  const auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(at + i)] = static_cast<char>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<std::uint32_t>(size));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  out[26] = 1;
  out[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        out[static_cast<std::size_t>(54 + y * row + x * 3 + c)] = static_cast<char>((x * 40 + y * 20 + c * 70) & 0xFF);
  return out;
}

// The folder the scripts run in: the script file and Images/1.bmp, made once and
// removed at the end.
struct Workspace {
  fuzz::ScratchFolder folder{"script"};
  std::string script = folder.File("fuzz.dat");
  Workspace() {
    if (chdir(folder.Path().c_str()) != 0) std::abort();
    mkdir("Images", 0700);
    std::ofstream("Images/1.bmp", std::ios::binary) << Bitmap(6, 5);
    std::ofstream("Images/2.bmp", std::ios::binary) << "not a bitmap";
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Workspace workspace;
  fuzz::WriteInput(workspace.script, data, size);
  desktop::MemoryDesktop desk(40, 30);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x)
      desk.SetPixel(10 + x, 12 + y, static_cast<std::uint8_t>((x * 40 + (4 - y) * 20) & 0xFF),
                    static_cast<std::uint8_t>((x * 40 + (4 - y) * 20 + 70) & 0xFF),
                    static_cast<std::uint8_t>((x * 40 + (4 - y) * 20 + 140) & 0xFF));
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
