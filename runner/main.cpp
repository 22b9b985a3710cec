// tovamo-run: replays scripts without the window, for terminals and CI.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ExitStatus.h"
#include "LocalRun.h"
#include "Options.h"
#include "OutputFile.h"
#include "Parallel.h"
#include "Reports.h"
#include "Suite.h"
#include "desktop/TemplateMatcher.h"

int main(int argc, char** argv) {
  runner::Options options;
  std::string error;
  if (!runner::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "tovamo-run: %s\n", error.c_str());
    return runner::kUsage;
  }
  if (options.help) {
    std::fputs(runner::kHelp, stdout);
    return 0;
  }
  // Folders may change during the run; the files asked for stay where they were meant.
  options.junit = runner::AbsolutePath(options.junit);
  options.report = runner::AbsolutePath(options.report);
  options.record = runner::AbsolutePath(options.record);

  std::vector<runner::Unit> units = runner::BuildSuite(options.scripts);
  if (options.shardAuto && !runner::ShardFromEnvironment(std::getenv, options.shard, error)) {
    std::fprintf(stderr, "tovamo-run: %s\n", error.c_str());
    return runner::kUsage;
  }
  if (options.shard) {
    std::vector<std::size_t> sizes;
    for (const runner::Unit& unit : units) sizes.push_back(unit.scripts.size());
    std::vector<runner::Unit> slice;
    for (std::size_t i : runner::ShardSlice(sizes, *options.shard)) slice.push_back(std::move(units[i]));
    units = std::move(slice);
  }
  // The parallel runner only starts copies of itself; the copies and a run in this
  // process search, and their searches want the process tuned.
  if (options.privateDisplay) return runner::RunOnPrivateDisplays(options, units);
  desktop::TuneProcessForSearches();
  return runner::RunInThisProcess(options, units);
}
