#include "Options.h"

#include <charconv>
#include <cstdio>

namespace runner {
namespace {

bool ParseInt(const std::string& text, int& out) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

// "WxH" or "WxHxD".
bool ParseScreen(const std::string& text, Options& out) {
  const std::size_t x1 = text.find('x');
  if (x1 == std::string::npos) return false;
  const std::size_t x2 = text.find('x', x1 + 1);
  int w = 0;
  int h = 0;
  int d = 24;
  if (!ParseInt(text.substr(0, x1), w)) return false;
  if (!ParseInt(text.substr(x1 + 1, x2 == std::string::npos ? std::string::npos : x2 - x1 - 1), h)) return false;
  if (x2 != std::string::npos && !ParseInt(text.substr(x2 + 1), d)) return false;
  // Xvfb's own limits; depths it serves.
  if (w < 1 || h < 1 || w > 32767 || h > 32767) return false;
  if (d != 8 && d != 15 && d != 16 && d != 24 && d != 30 && d != 32) return false;
  out.screenWidth = w;
  out.screenHeight = h;
  out.screenDepth = d;
  return true;
}

}  // namespace

const char kHelp[] =
    "Usage: tovamo-run [OPTIONS] [SCRIPT.dat | FOLDER ...]\n"
    "\n"
    "Replays test scripts on the X display named by $DISPLAY, as the Tovamo window's\n"
    "Start button does: each script with a fresh engine, in order, stopping at the first\n"
    "script that does not succeed. Without arguments it runs every .dat file of the\n"
    "current folder in the order of Tovamo's list (sorted, ignoring letter case).\n"
    "A FOLDER is one sequence: its .dat files in list order, run inside that folder.\n"
    "Hold the right Ctrl key to stop before the next script line.\n"
    "\n"
    "Standard output: the log block of each script, as Tovamo appends it to its log.\n"
    "Standard error:  trace lines, and progress lines when it is a terminal.\n"
    "\n"
    "Options:\n"
    "  --xvfb, --display auto  run on a private Xvfb started for the run and stopped after it\n"
    "  --display NAME          run on the display NAME instead of $DISPLAY\n"
    "  --screen WxH[xD]        size of the private display (default 1920x1080x24)\n"
    "  --no-wm                 no window manager on the private display (default: openbox)\n"
    "  --before CMD            shell command started on the run's display before the scripts\n"
    "                          and stopped with its children after them; its output goes to\n"
    "                          before.log (before-N.log per job) in the report folder, else\n"
    "                          beside the JUnit file, else to standard error\n"
    "  --junit FILE            write a JUnit XML file (one testcase per script)\n"
    "  --report DIR            write an HTML report DIR/index.html with screenshots\n"
    "  --screenshots WHEN      'failed' (default): only of failed or stopped scripts;\n"
    "                          'always': after every script\n"
    "  --jobs N                run on N private displays at once (implies --xvfb); every\n"
    "                          script or folder runs on its own, a failure stops only its\n"
    "                          own folder; results in list order\n"
    "  --shard I/N             run only the I-th of N slices of the list (1 <= I <= N)\n"
    "  --shard auto            take I and N from CI_NODE_INDEX/CI_NODE_TOTAL (GitLab),\n"
    "                          JOB_COMPLETION_INDEX/JOB_COMPLETIONS (Kubernetes Indexed Job),\n"
    "                          CIRCLE_NODE_INDEX/CIRCLE_NODE_TOTAL or\n"
    "                          BUILDKITE_PARALLEL_JOB/BUILDKITE_PARALLEL_JOB_COUNT;\n"
    "                          the whole list when none is set\n"
    "  -h, --help              this text\n"
    "\n"
    "Exit status: 0 all succeeded, 1 a script failed (or its job was killed from\n"
    "             outside), 2 stopped by the right Ctrl key, 3 a script could not be\n"
    "             loaded, 4 usage error, no display, the display lost or a report not\n"
    "             written, 5 a --before command ended with a failure before the scripts\n"
    "             did, 128 + N stopped by signal N (SIGINT, SIGTERM);\n"
    "             with --jobs the highest of the jobs' statuses.\n";

bool ParseShard(const std::string& text, Shard& out) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return false;
  Shard s;
  if (!ParseInt(text.substr(0, slash), s.index) || !ParseInt(text.substr(slash + 1), s.total)) return false;
  if (s.total < 1 || s.index < 1 || s.index > s.total) return false;
  out = s;
  return true;
}

namespace {

// The plain cases: an option that stores its value, and a flag that sets a member.
template <std::string Options::*member>
bool Store(const std::string& value, Options& o, std::string&) {
  o.*member = value;
  return true;
}
template <bool Options::*member, bool to>
bool Set(const std::string&, Options& o, std::string&) {
  o.*member = to;
  return true;
}

// One option: its names, whether it takes a value (as "--name value" or "--name=value";
// an empty value counts as none) and what it does to the options. Apply gets the value
// ("" for a flag) and returns false with the error set. A new option is one row here
// and, unless it is hidden, its lines in kHelp. Hidden ones are only for the copies
// that the parallel runner starts.
enum Takes { kFlag, kValue };
enum Shown { kShown, kHidden };
struct OptionRow {
  const char* name;
  const char* alias;  // nullptr: none
  Takes takes;
  Shown shown;
  bool (*apply)(const std::string& value, Options& o, std::string& error);
};

constexpr OptionRow kOptionRows[] = {
    {"--help", "-h", kFlag, kShown, Set<&Options::help, true>},
    {"--xvfb", nullptr, kFlag, kShown, Set<&Options::privateDisplay, true>},
    {"--no-wm", nullptr, kFlag, kShown, Set<&Options::windowManager, false>},
    {"--display", nullptr, kValue, kShown,
     [](const std::string& v, Options& o, std::string&) {
       if (v == "auto")
         o.privateDisplay = true;
       else
         o.display = v;
       return true;
     }},
    {"--screen", nullptr, kValue, kShown,
     [](const std::string& v, Options& o, std::string& error) {
       if (ParseScreen(v, o)) return true;
       error = "--screen wants WIDTHxHEIGHT or WIDTHxHEIGHTxDEPTH, not " + v;
       return false;
     }},
    {"--before", nullptr, kValue, kShown, Store<&Options::before>},
    {"--junit", nullptr, kValue, kShown, Store<&Options::junit>},
    {"--report", nullptr, kValue, kShown, Store<&Options::report>},
    {"--screenshots", nullptr, kValue, kShown,
     [](const std::string& v, Options& o, std::string& error) {
       if (v != "always" && v != "failed") {
         error = "--screenshots wants always or failed, not " + v;
         return false;
       }
       o.screenshotsAlways = v == "always";
       return true;
     }},
    {"--jobs", "-j", kValue, kShown,
     [](const std::string& v, Options& o, std::string& error) {
       if (ParseInt(v, o.jobs) && o.jobs >= 1 && o.jobs <= 64) return true;
       error = "--jobs wants a number from 1 to 64, not " + v;
       return false;
     }},
    {"--shard", nullptr, kValue, kShown,
     [](const std::string& v, Options& o, std::string& error) {
       Shard s;
       if (v == "auto") {
         o.shardAuto = true;
       } else if (ParseShard(v, s)) {
         o.shard = s;
       } else {
         error = "--shard wants I/N with 1 <= I <= N, or auto, not " + v;
         return false;
       }
       return true;
     }},
    {"--record", nullptr, kValue, kHidden, Store<&Options::record>},
    {"--number-from", nullptr, kValue, kHidden,
     [](const std::string& v, Options& o, std::string& error) {
       if (ParseInt(v, o.numberFrom) && o.numberFrom >= 1) return true;
       error = "--number-from wants a positive number";
       return false;
     }},
};

// Options that cannot go together, checked once every option is read; the first rule
// broken is the one reported.
struct Exclusion {
  bool (*broken)(const Options& o);
  const char* error;
};

constexpr Exclusion kExclusions[] = {
    {[](const Options& o) { return !o.display.empty() && o.privateDisplay; },
     "--display NAME and --xvfb exclude each other"},
    {[](const Options& o) { return o.jobs > 1 && !o.display.empty(); },
     "--jobs runs on private displays; it excludes --display NAME"},
};

const OptionRow* FindOption(const std::string& name) {
  for (const OptionRow& row : kOptionRows)
    if (name == row.name || (row.alias && name == row.alias)) return &row;
  return nullptr;
}

}  // namespace

std::vector<OptionName> OptionNames() {
  std::vector<OptionName> names;
  for (const OptionRow& row : kOptionRows) names.push_back({row.name, row.shown == kHidden});
  return names;
}

bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
  Options o;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      o.scripts.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // --name=value is the same as --name value.
    std::optional<std::string> inlineValue;
    if (const std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      inlineValue = arg.substr(eq + 1);
      arg.resize(eq);
    }
    const OptionRow* row = FindOption(arg);
    if (!row) {
      error = "unknown option " + arg + " (see --help)";
      return false;
    }
    std::string value;
    if (row->takes == kFlag && inlineValue) {
      error = "option " + arg + " takes no value";
      return false;
    }
    if (row->takes == kValue) {
      if (inlineValue)
        value = *inlineValue;
      else if (i + 1 < args.size())
        value = args[++i];
      if (value.empty()) {
        error = "option " + arg + " needs a value";
        return false;
      }
    }
    if (!row->apply(value, o, error)) return false;
  }
  for (const Exclusion& rule : kExclusions) {
    if (rule.broken(o)) {
      error = rule.error;
      return false;
    }
  }
  // More than one job means private displays.
  if (o.jobs > 1) o.privateDisplay = true;
  out = std::move(o);
  return true;
}

}  // namespace runner
