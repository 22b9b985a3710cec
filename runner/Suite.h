// The list of what a run replays: scripts, and folders kept together as sequences.
// Also the slicing of that list into shards.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Options.h"

namespace runner {

// A script on its own, or a folder's scripts that run in order, in that folder, on one
// display. The unit is what jobs and shards hand out.
struct Unit {
  std::string arg;                   // as given on the command line (UTF-8); names it to a copy of tovamo-run
  std::string folder;                // file-system folder to run in (UTF-8); empty: the current one
  std::vector<std::string> scripts;  // the file system's names, relative to folder
};

// A folder argument becomes one unit with its .dat files in list order; a script
// argument a unit of its own. No arguments: the current folder's scripts, each on its own.
std::vector<Unit> BuildSuite(const std::vector<std::string>& args);

// How a script is named in reports and progress (UTF-8): the folder, a slash, the name.
std::string ScriptLabel(const Unit& unit, const std::string& script);

// The units (by position) of the shard's slice of a list whose units hold these many
// scripts: contiguous slices in list order, balanced by scripts, and every unit in
// exactly one slice of the N.
std::vector<std::size_t> ShardSlice(const std::vector<std::size_t>& scriptsPerUnit, const Shard& shard);

// The shard that CI variables name (see --help), through getenv. Nothing set: no shard.
// False with an error when the variables are there but do not make a shard.
using GetEnv = std::function<const char*(const char*)>;
bool ShardFromEnvironment(const GetEnv& getenv, std::optional<Shard>& out, std::string& error);

}  // namespace runner
