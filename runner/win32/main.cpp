// tovamo-run.exe: replays scripts without the window, on the Windows desktop. The
// options of the Linux runner for CI (private displays, parallel jobs, shards, reports,
// a command before the run) rest on POSIX processes, Xvfb and libpng and are not part
// of the Windows build; the scripts, their output and the exit codes are the same.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "desktop/DesktopLoader.h"
#include "desktop/TemplateMatcher.h"
#include "engine/ScriptRun.h"
#include "sjis/Files.h"
#include "sjis/Sjis.h"
#include "sjis/TextFile.h"
#include "sjis/Trace.h"

namespace {

enum Exit { kAllSucceeded = 0, kFailed = 1, kStopped = 2, kNotLoaded = 3, kUsage = 4 };

const char kHelp[] =
    "Usage: tovamo-run [SCRIPT.dat ...]\n"
    "\n"
    "Replays test scripts on this Windows desktop, as the Tovamo window's\n"
    "Start button does: each script with a fresh engine, in order, stopping at the first\n"
    "script that does not succeed. Without arguments it runs every .dat file of the\n"
    "current folder in the order of Tovamo's list (sorted, ignoring letter case).\n"
    "Hold the right Ctrl key to stop before the next script line.\n"
    "\n"
    "Standard output: the log block of each script, as Tovamo appends it to its log.\n"
    "Standard error:  trace lines.\n"
    "\n"
    "Exit status: 0 all succeeded, 1 a script failed, 2 stopped by the right Ctrl key,\n"
    "             3 a script could not be loaded, 4 usage error or no desktop.\n"
    "\n"
    "The options of the Linux build for CI (--xvfb, --jobs, --shard, --junit, --report,\n"
    "--before, ...) are not part of the Windows build.\n";

void PrintUtf8(std::FILE* stream, const std::string& cp932) {
  const std::string utf8 = sjis::ToUtf8(cp932);
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv) {
  sjis::PrepareStandardStreams();
  std::vector<std::string> scripts;
  // The arguments are file names as the programs keep them (UTF-8 of the wide command
  // line), whatever the ANSI code page.
  for (const std::string& arg : sjis::CommandLineArguments(argc, argv)) {
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return kAllSucceeded;
    }
    if (arg.size() > 1 && arg[0] == '-') {
      // Arguments are UTF-8 here, as file names are kept.
      std::fprintf(stderr, "tovamo-run: unknown option %s (see --help)\n", arg.c_str());
      return kUsage;
    }
    scripts.push_back(arg);
  }
  if (scripts.empty()) scripts = ListScripts(".");

  trace::SetOutput(stderr);
  std::string error;
  const std::unique_ptr<desktop::Desktop> desktop = desktop::OpenDesktop(error);
  if (!desktop) {
    std::fprintf(stderr, "tovamo-run: %s\n", error.c_str());
    return kUsage;
  }
  // One matcher for all the scripts, so that its work memory stays warm.
  desktop::TuneProcessForSearches();
  desktop::TemplateMatcher matcher;

  int status = kAllSucceeded;
  for (const std::string& name : scripts) {
    const ScriptRunResult run = RunScriptFileWith(*desktop, name, &matcher);
    if (!run.loaded) {
      PrintUtf8(stderr, "tovamo-run: cannot load " + sjis::FileNameForDisplay(name) + "\n");
      status = kNotLoaded;
      break;
    }
    PrintUtf8(stdout, run.block);
    if (run.result != 0) {
      status = run.result > 0 ? kStopped : kFailed;
      break;
    }
  }
  // A stopped or failed script must not leave the user's keys or buttons pressed.
  desktop->ReleaseHeld();
  return status;
}
