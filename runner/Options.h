// The command line of tovamo-run. Parsing is pure so that it can be tested as a table.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace runner {

// One slice of the ordered script list: index is 1..total.
struct Shard {
  int index = 1;
  int total = 1;
  bool operator==(const Shard&) const = default;
};

struct Options {
  std::vector<std::string> scripts;  // as given (UTF-8); empty: the current folder's list

  bool privateDisplay = false;  // --xvfb / --display auto
  std::string display;          // --display NAME (not auto): used instead of $DISPLAY
  int screenWidth = 1920;
  int screenHeight = 1080;
  int screenDepth = 24;
  bool windowManager = true;  // false with --no-wm

  std::string before;  // --before: shell command started on the run's display
  std::string junit;   // --junit FILE
  std::string report;  // --report DIR
  bool screenshotsAlways = false;
  int jobs = 1;
  std::optional<Shard> shard;  // --shard I/N
  bool shardAuto = false;      // --shard auto

  // Between the parallel runner and the copies of itself that it starts on each
  // display: where a copy appends what each script did, and the list number of its
  // first script (for unique picture names). Not shown in --help.
  std::string record;
  int numberFrom = 1;

  bool help = false;
};

// Parses argv[1..]. False with a one-line error for a usage error.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);

// The long name of every option ParseOptions knows, and whether --help leaves it out.
struct OptionName {
  const char* name;
  bool hidden;
};
std::vector<OptionName> OptionNames();

// "I/N" with 1 <= I <= N; false otherwise.
bool ParseShard(const std::string& text, Shard& out);

extern const char kHelp[];

}  // namespace runner
