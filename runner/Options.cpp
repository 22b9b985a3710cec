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
    "Exit status: 0 all succeeded, 1 a script failed, 2 stopped by the right Ctrl key,\n"
    "             3 a script could not be loaded, 4 usage error, no display or the\n"
    "             display lost, 128 + N stopped by signal N (SIGINT, SIGTERM);\n"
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
    const auto value = [&](std::string& v) {
      if (inlineValue)
        v = *inlineValue;
      else if (i + 1 < args.size())
        v = args[++i];
      else
        v.clear();
      if (v.empty()) error = "option " + arg + " needs a value";
      return !v.empty();
    };
    const auto flag = [&] {
      if (inlineValue) error = "option " + arg + " takes no value";
      return !inlineValue;
    };
    std::string v;
    if (arg == "-h" || arg == "--help") {
      if (!flag()) return false;
      o.help = true;
    } else if (arg == "--xvfb") {
      if (!flag()) return false;
      o.privateDisplay = true;
    } else if (arg == "--no-wm") {
      if (!flag()) return false;
      o.windowManager = false;
    } else if (arg == "--display") {
      if (!value(v)) return false;
      if (v == "auto")
        o.privateDisplay = true;
      else
        o.display = v;
    } else if (arg == "--screen") {
      if (!value(v)) return false;
      if (!ParseScreen(v, o)) {
        error = "--screen wants WIDTHxHEIGHT or WIDTHxHEIGHTxDEPTH, not " + v;
        return false;
      }
    } else if (arg == "--before") {
      if (!value(o.before)) return false;
    } else if (arg == "--junit") {
      if (!value(o.junit)) return false;
    } else if (arg == "--report") {
      if (!value(o.report)) return false;
    } else if (arg == "--screenshots") {
      if (!value(v)) return false;
      if (v != "always" && v != "failed") {
        error = "--screenshots wants always or failed, not " + v;
        return false;
      }
      o.screenshotsAlways = v == "always";
    } else if (arg == "--jobs" || arg == "-j") {
      if (!value(v)) return false;
      if (!ParseInt(v, o.jobs) || o.jobs < 1 || o.jobs > 64) {
        error = "--jobs wants a number from 1 to 64, not " + v;
        return false;
      }
    } else if (arg == "--shard") {
      if (!value(v)) return false;
      Shard s;
      if (v == "auto") {
        o.shardAuto = true;
      } else if (ParseShard(v, s)) {
        o.shard = s;
      } else {
        error = "--shard wants I/N with 1 <= I <= N, or auto, not " + v;
        return false;
      }
    } else if (arg == "--record") {
      if (!value(o.record)) return false;
    } else if (arg == "--number-from") {
      if (!value(v)) return false;
      if (!ParseInt(v, o.numberFrom) || o.numberFrom < 1) {
        error = "--number-from wants a positive number";
        return false;
      }
    } else {
      error = "unknown option " + arg + " (see --help)";
      return false;
    }
  }
  if (!o.display.empty() && o.privateDisplay) {
    error = "--display NAME and --xvfb exclude each other";
    return false;
  }
  if (o.jobs > 1) {
    if (!o.display.empty()) {
      error = "--jobs runs on private displays; it excludes --display NAME";
      return false;
    }
    o.privateDisplay = true;
  }
  out = std::move(o);
  return true;
}

}  // namespace runner
