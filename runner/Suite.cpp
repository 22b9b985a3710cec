#include "Suite.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/ScriptRun.h"
#include "sjis/Sjis.h"
#include "sjis/TextFile.h"

namespace runner {
namespace {

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool EndsWithDat(std::string name) {
  if (name.size() < 4) return false;
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name.ends_with(".dat");
}

}  // namespace

std::vector<Unit> BuildSuite(const std::vector<std::string>& args) {
  std::vector<Unit> units;
  if (args.empty()) {
    for (std::string& name : ListScripts(".")) units.push_back({name, "", {name}});
    return units;
  }
  for (const std::string& arg : args) {
    // A folder named like a script is still loaded as one, as the script list would.
    if (IsFolder(arg) && !EndsWithDat(arg)) {
      std::vector<std::string> scripts = ListScripts(arg);
      if (!scripts.empty()) units.push_back({arg, arg, std::move(scripts)});
    } else {
      // Opened by the name as given; its CP932 form is only for the log.
      units.push_back({arg, "", {arg}});
    }
  }
  return units;
}

std::string ScriptLabel(const Unit& unit, const std::string& script) {
  // As the log shows the name.
  const std::string shown = sjis::ToUtf8(sjis::FileNameForDisplay(script));
  if (unit.folder.empty()) return shown;
  std::string folder = unit.folder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder + "/" + shown;
}

std::vector<std::size_t> ShardSlice(const std::vector<std::size_t>& scriptsPerUnit, const Shard& shard) {
  std::size_t total = 0;
  for (std::size_t n : scriptsPerUnit) total += n;
  std::vector<std::size_t> slice;
  std::size_t before = 0;
  for (std::size_t i = 0; i < scriptsPerUnit.size(); ++i) {
    // A unit belongs to the slice that holds its middle script; with units of one script
    // the slices' sizes differ by at most one.
    const std::size_t twiceMiddle = 2 * before + scriptsPerUnit[i];
    const std::size_t owner =
        total == 0 ? 0
                   : std::min<std::size_t>(twiceMiddle * static_cast<std::size_t>(shard.total) / (2 * total),
                                           static_cast<std::size_t>(shard.total) - 1);
    if (owner == static_cast<std::size_t>(shard.index - 1)) slice.push_back(i);
    before += scriptsPerUnit[i];
  }
  return slice;
}

bool ShardFromEnvironment(const GetEnv& getenv, std::optional<Shard>& out, std::string& error) {
  struct Source {
    const char* index;
    const char* total;
    int firstIndex;
  };
  static constexpr Source kSources[] = {
      {"CI_NODE_INDEX", "CI_NODE_TOTAL", 1},                          // GitLab parallel jobs
      {"JOB_COMPLETION_INDEX", "JOB_COMPLETIONS", 0},                 // Kubernetes Indexed Job
      {"CIRCLE_NODE_INDEX", "CIRCLE_NODE_TOTAL", 0},                  // CircleCI
      {"BUILDKITE_PARALLEL_JOB", "BUILDKITE_PARALLEL_JOB_COUNT", 0},  // Buildkite
  };
  const auto number = [](const char* text, int& v) {
    const char* end = text + std::char_traits<char>::length(text);
    const auto [ptr, ec] = std::from_chars(text, end, v);
    return ec == std::errc() && ptr == end && ptr != text;
  };
  out.reset();
  for (const Source& source : kSources) {
    const char* index = getenv(source.index);
    if (!index || !*index) continue;
    const char* total = getenv(source.total);
    int i = 0;
    int n = 0;
    if (!total || !*total) {
      error = std::string("--shard auto: ") + source.index + " is set but " + source.total + " is not";
      return false;
    }
    if (!number(index, i) || !number(total, n) || n < 1 || i - source.firstIndex < 0 || i - source.firstIndex >= n) {
      error = std::string("--shard auto: ") + source.index + "=" + index + " and " + source.total + "=" + total +
              " do not name a shard";
      return false;
    }
    out = Shard{i - source.firstIndex + 1, n};
    return true;
  }
  return true;
}

}  // namespace runner
