// The pure parts of tovamo-run: its options, the suite's slicing into shards, the CI
// variables, the JUnit file and the HTML report (checked with xmllint), the records
// that the parallel runner reads back, the progress lines and the PNG writer.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <set>

#include "HtmlReport.h"
#include "Junit.h"
#include "Markup.h"
#include "Options.h"
#include "Outcome.h"
#include "Png.h"
#include "Progress.h"
#include "Suite.h"
#include "sjis/Sjis.h"
#include "sjis/Trace.h"
#include "support/Process.h"
#include "support/ScratchFolder.h"

namespace {

using runner::Options;
using runner::ScriptOutcome;
using runner::Shard;
using runner::Status;

// ---------------------------------------------------------------- options

TEST(Options, ValidCommandLines) {
  struct Case {
    std::vector<std::string> args;
    std::function<void(const Options&)> check;
  };
  const Case cases[] = {
      {{},
       [](const Options& o) {
         EXPECT_TRUE(o.scripts.empty());
         EXPECT_FALSE(o.privateDisplay);
         EXPECT_EQ(o.jobs, 1);
         EXPECT_EQ(o.screenWidth, 1920);
         EXPECT_EQ(o.screenHeight, 1080);
         EXPECT_EQ(o.screenDepth, 24);
         EXPECT_TRUE(o.windowManager);
         EXPECT_FALSE(o.shard);
       }},
      {{"a.dat", "--xvfb", "b.dat"},
       [](const Options& o) {
         EXPECT_EQ(o.scripts, (std::vector<std::string>{"a.dat", "b.dat"}));
         EXPECT_TRUE(o.privateDisplay);
       }},
      {{"--display", "auto"}, [](const Options& o) { EXPECT_TRUE(o.privateDisplay); }},
      {{"--display=:7"},
       [](const Options& o) {
         EXPECT_FALSE(o.privateDisplay);
         EXPECT_EQ(o.display, ":7");
       }},
      {{"--screen", "1366x768", "--no-wm"},
       [](const Options& o) {
         EXPECT_EQ(o.screenWidth, 1366);
         EXPECT_EQ(o.screenHeight, 768);
         EXPECT_EQ(o.screenDepth, 24);
         EXPECT_FALSE(o.windowManager);
       }},
      {{"--screen=800x600x16"}, [](const Options& o) { EXPECT_EQ(o.screenDepth, 16); }},
      // --jobs means private displays.
      {{"--jobs", "4"},
       [](const Options& o) {
         EXPECT_EQ(o.jobs, 4);
         EXPECT_TRUE(o.privateDisplay);
       }},
      {{"--jobs=1"}, [](const Options& o) { EXPECT_FALSE(o.privateDisplay); }},
      {{"--shard", "2/4"},
       [](const Options& o) {
         EXPECT_EQ(o.shard, (Shard{2, 4}));
       }},
      {{"--shard=auto"},
       [](const Options& o) {
         EXPECT_TRUE(o.shardAuto);
         EXPECT_FALSE(o.shard);
       }},
      {{"--before", "app --flag", "--junit", "out/j.xml", "--report", "r", "--screenshots", "always"},
       [](const Options& o) {
         EXPECT_EQ(o.before, "app --flag");
         EXPECT_EQ(o.junit, "out/j.xml");
         EXPECT_EQ(o.report, "r");
         EXPECT_TRUE(o.screenshotsAlways);
       }},
      // After -- everything is a script, even what looks like an option.
      {{"--", "--xvfb", "-x.dat"},
       [](const Options& o) {
         EXPECT_FALSE(o.privateDisplay);
         EXPECT_EQ(o.scripts, (std::vector<std::string>{"--xvfb", "-x.dat"}));
       }},
      // A lone "-" is a name, as before.
      {{"-"}, [](const Options& o) { EXPECT_EQ(o.scripts, std::vector<std::string>{"-"}); }},
      {{"--help"}, [](const Options& o) { EXPECT_TRUE(o.help); }},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    Options o;
    std::string error;
    ASSERT_TRUE(runner::ParseOptions(c.args, o, error)) << error;
    c.check(o);
  }
}

TEST(Options, UsageErrorsNameTheProblem) {
  const struct {
    std::vector<std::string> args;
    const char* mentions;
  } cases[] = {
      {{"--frobnicate"}, "--frobnicate"},
      {{"-x"}, "-x"},
      {{"--junit"}, "--junit"},
      {{"--junit="}, "--junit"},
      {{"--before", ""}, "--before"},
      {{"--screen", "1920"}, "--screen"},
      {{"--screen", "0x100"}, "--screen"},
      {{"--screen", "100x100x7"}, "--screen"},
      {{"--screen", "100x-5"}, "--screen"},
      {{"--jobs", "0"}, "--jobs"},
      {{"--jobs", "two"}, "--jobs"},
      {{"--jobs", "3x"}, "--jobs"},
      {{"--shard", "0/4"}, "--shard"},
      {{"--shard", "5/4"}, "--shard"},
      {{"--shard", "1/0"}, "--shard"},
      {{"--shard", "1-4"}, "--shard"},
      {{"--shard", "/4"}, "--shard"},
      {{"--screenshots", "never"}, "--screenshots"},
      {{"--xvfb=yes"}, "--xvfb"},
      {{"--display", ":3", "--xvfb"}, "--display"},
      {{"--display", ":3", "--jobs", "2"}, "--jobs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
    Options o;
    std::string error;
    EXPECT_FALSE(runner::ParseOptions(c.args, o, error));
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

// The whole error line, one case per kind of mistake: scripts and people read these.
TEST(Options, UsageErrorTexts) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--frobnicate"}, "unknown option --frobnicate (see --help)"},
      {{"-h=1"}, "unknown option -h=1 (see --help)"},
      {{"-j"}, "option -j needs a value"},
      {{"--jobs="}, "option --jobs needs a value"},
      {{"--help=yes"}, "option --help takes no value"},
      {{"--no-wm=1"}, "option --no-wm takes no value"},
      {{"--screen", "9x9x9"}, "--screen wants WIDTHxHEIGHT or WIDTHxHEIGHTxDEPTH, not 9x9x9"},
      {{"--screenshots=some"}, "--screenshots wants always or failed, not some"},
      {{"-j", "65"}, "--jobs wants a number from 1 to 64, not 65"},
      {{"--shard", "3/2"}, "--shard wants I/N with 1 <= I <= N, or auto, not 3/2"},
      {{"--number-from", "0"}, "--number-from wants a positive number"},
      {{"--record"}, "option --record needs a value"},
      // Where the run happens: one display, named or private, and jobs only on private ones.
      {{"--display", ":3", "--xvfb"}, "--display NAME and --xvfb exclude each other"},
      {{"--xvfb", "--display=:3"}, "--display NAME and --xvfb exclude each other"},
      {{"--display", "auto", "--display", ":3"}, "--display NAME and --xvfb exclude each other"},
      {{"--display", ":3", "--xvfb", "--jobs", "2"}, "--display NAME and --xvfb exclude each other"},
      {{"--display", ":3", "--jobs", "2"}, "--jobs runs on private displays; it excludes --display NAME"},
      {{"-j", "2", "--display", ":3"}, "--jobs runs on private displays; it excludes --display NAME"},
      // The first mistake is the one reported.
      {{"--jobs", "0", "--bogus"}, "--jobs wants a number from 1 to 64, not 0"},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    Options o;
    std::string error;
    EXPECT_FALSE(runner::ParseOptions(c.args, o, error));
    EXPECT_EQ(error, c.error);
  }
}

// What the exclusion rules leave allowed.
TEST(Options, DisplayCombinationsThatAreAllowed) {
  const struct {
    std::vector<std::string> args;
    bool privateDisplay;
    const char* display;
    int jobs;
  } cases[] = {
      {{"--jobs", "2", "--xvfb"}, true, "", 2},
      {{"--display", "auto", "-j", "3"}, true, "", 3},
      {{"--jobs", "1", "--display", ":3"}, false, ":3", 1},
      {{"--xvfb", "--display", "auto"}, true, "", 1},
      {{"--display", ":3", "--display", ":4"}, false, ":4", 1},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    Options o;
    std::string error;
    ASSERT_TRUE(runner::ParseOptions(c.args, o, error)) << error;
    EXPECT_EQ(o.privateDisplay, c.privateDisplay);
    EXPECT_EQ(o.display, c.display);
    EXPECT_EQ(o.jobs, c.jobs);
  }
}

// --help shows every option but the ones kept for the parallel runner's own copies.
TEST(Options, HelpShowsExactlyTheOptionsNotHidden) {
  const std::string help = runner::kHelp;
  std::set<std::string> hidden;
  for (const runner::OptionName& option : runner::OptionNames()) {
    SCOPED_TRACE(option.name);
    // Followed by a space or a comma, so that --screen does not count for --screenshots.
    const bool shown = help.find(std::string(option.name) + " ") != std::string::npos ||
                       help.find(std::string(option.name) + ",") != std::string::npos;
    EXPECT_EQ(shown, !option.hidden);
    if (option.hidden) hidden.insert(option.name);
  }
  EXPECT_EQ(hidden, (std::set<std::string>{"--record", "--number-from"}));
}

// ---------------------------------------------------------------- shards

TEST(Shards, SlicesCoverEveryUnitOnceInOrderAndBalanced) {
  for (std::size_t units = 0; units <= 13; ++units) {
    for (int total = 1; total <= 6; ++total) {
      SCOPED_TRACE("units " + std::to_string(units) + ", shards " + std::to_string(total));
      const std::vector<std::size_t> ones(units, 1);
      std::vector<std::size_t> seen;
      std::size_t smallest = units;
      std::size_t largest = 0;
      for (int index = 1; index <= total; ++index) {
        const auto slice = runner::ShardSlice(ones, Shard{index, total});
        // Contiguous and after the previous slice: the concatenation is the list.
        for (std::size_t i = 1; i < slice.size(); ++i) EXPECT_EQ(slice[i], slice[i - 1] + 1);
        seen.insert(seen.end(), slice.begin(), slice.end());
        smallest = std::min(smallest, slice.size());
        largest = std::max(largest, slice.size());
      }
      std::vector<std::size_t> all(units);
      std::iota(all.begin(), all.end(), 0);
      EXPECT_EQ(seen, all);
      if (units > 0) {
        EXPECT_LE(largest - smallest, 1u);
      }
    }
  }
}

TEST(Shards, FoldersStayWholeAndScriptsBalance) {
  // A folder of 6 scripts among single scripts: it goes whole to one slice, and no
  // slice carries much more than its share.
  const std::vector<std::size_t> sizes = {1, 1, 6, 1, 1, 1, 1, 1, 1, 2};
  const std::size_t scripts = std::accumulate(sizes.begin(), sizes.end(), std::size_t{0});
  std::multiset<std::size_t> seen;
  for (int index = 1; index <= 4; ++index) {
    std::size_t load = 0;
    for (std::size_t unit : runner::ShardSlice(sizes, Shard{index, 4})) {
      seen.insert(unit);
      load += sizes[unit];
    }
    EXPECT_LE(load, scripts / 4 + 6) << "slice " << index;
  }
  EXPECT_EQ(seen.size(), sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) EXPECT_EQ(seen.count(i), 1u) << i;
  // The same list always gives the same slices.
  EXPECT_EQ(runner::ShardSlice(sizes, Shard{2, 4}), runner::ShardSlice(sizes, Shard{2, 4}));
}

TEST(Shards, AutoReadsTheCiVariables) {
  const struct {
    std::map<std::string, std::string> env;
    bool ok;
    std::optional<Shard> shard;
  } cases[] = {
      {{}, true, std::nullopt},
      {{{"CI_NODE_INDEX", "1"}, {"CI_NODE_TOTAL", "4"}}, true, Shard{1, 4}},  // GitLab counts from 1
      {{{"CI_NODE_INDEX", "4"}, {"CI_NODE_TOTAL", "4"}}, true, Shard{4, 4}},
      {{{"JOB_COMPLETION_INDEX", "0"}, {"JOB_COMPLETIONS", "4"}}, true, Shard{1, 4}},  // Kubernetes from 0
      {{{"JOB_COMPLETION_INDEX", "3"}, {"JOB_COMPLETIONS", "4"}}, true, Shard{4, 4}},
      {{{"CIRCLE_NODE_INDEX", "2"}, {"CIRCLE_NODE_TOTAL", "3"}}, true, Shard{3, 3}},
      {{{"BUILDKITE_PARALLEL_JOB", "0"}, {"BUILDKITE_PARALLEL_JOB_COUNT", "2"}}, true, Shard{1, 2}},
      {{{"CI_NODE_INDEX", ""}, {"CI_NODE_TOTAL", "4"}}, true, std::nullopt},  // empty counts as unset
      {{{"CI_NODE_INDEX", "0"}, {"CI_NODE_TOTAL", "4"}}, false, std::nullopt},
      {{{"CI_NODE_INDEX", "5"}, {"CI_NODE_TOTAL", "4"}}, false, std::nullopt},
      {{{"JOB_COMPLETION_INDEX", "4"}, {"JOB_COMPLETIONS", "4"}}, false, std::nullopt},
      {{{"JOB_COMPLETION_INDEX", "2"}}, false, std::nullopt},  // the total must be given
      {{{"CI_NODE_INDEX", "one"}, {"CI_NODE_TOTAL", "4"}}, false, std::nullopt},
      {{{"CI_NODE_INDEX", "1"}, {"CI_NODE_TOTAL", "0"}}, false, std::nullopt},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& [k, v] : c.env) joined += k + "=" + v + " ";
    SCOPED_TRACE(joined);
    const runner::GetEnv getenv = [&](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    std::optional<Shard> shard = Shard{9, 9};
    std::string error;
    EXPECT_EQ(runner::ShardFromEnvironment(getenv, shard, error), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(shard, c.shard);
    } else {
      EXPECT_NE(error.find("--shard auto"), std::string::npos);
    }
  }
}

// ---------------------------------------------------------------- markup

TEST(Markup, EscapesAndKeepsOnlyWhatXmlAllows) {
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain", "plain"},
      {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&#39;"},
      {"]]>", "]]&gt;"},
      {"tab\tline\ncr\r", "tab\tline\ncr\r"},
      {"実行開始", "実行開始"},
      {std::string("nul\0x", 5), "nul" + fffd + "x"},
      {"bell\x07", "bell" + fffd},
      {"\x1b[31m", fffd + "[31m"},
      {"\xFF\xFE", fffd + fffd},                 // not UTF-8 at all
      {"\xE5\xAE", fffd + fffd},                 // cut short
      {"\xC0\xBC", fffd + fffd},                 // overlong '<'
      {"\xED\xA0\x80", fffd + fffd + fffd},      // a surrogate
      {"\xEF\xBF\xBF", fffd},                    // U+FFFF
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // outside the BMP is fine
  };
  for (const auto& c : cases) EXPECT_EQ(runner::EscapeMarkup(c.in), c.out) << c.in;
}

// ---------------------------------------------------------------- JUnit and report

using test::CommandOutput;

class Files : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) { return folder_.Write(name, text); }
  test::ScratchFolder folder_;
};

// A suite with every kind of outcome, and texts that need escaping.
std::vector<ScriptOutcome> MixedSuite() {
  std::vector<ScriptOutcome> o(5);
  o[0].label = "01-pass.dat";
  o[0].status = Status::Passed;
  o[0].seconds = 1.25;
  o[0].block = "-----01-pass.dat実行開始-----\n(10,20) へ移動\n-----01-pass.dat実行完了-----\n";
  o[1].label = "login/02-<fail>&.dat";
  o[1].status = Status::Failed;
  o[1].seconds = 0.5;
  o[1].error = "Can't find Image Images\\3.bmp";
  o[1].block =
      "-----02-<fail>&.dat実行開始-----\nエラーが発生しました: Can't find Image Images\\3.bmp"
      "-----02-<fail>&.dat実行完了-----\n\x01";
  runner::ImageEvidence e;
  e.templatePath = "Images\\3.bmp";
  e.left = 250;
  e.top = 190;
  e.width = 40;
  e.height = 30;
  e.score = 0.98765;
  e.threshold = 99.5;
  e.templatePng = "002-template.png";
  e.candidatePng = "002-candidate.png";
  o[1].image = e;
  o[1].screenshot = "002-screen.png";
  o[1].screenWidth = 1920;
  o[1].screenHeight = 1080;
  o[2].label = "03-stop.dat";
  o[2].status = Status::Stopped;
  o[2].error = "キャンセルされました";
  o[2].block = "-----03-stop.dat実行開始-----\nキャンセルされました\n-----03-stop.dat実行完了-----\n";
  o[3].label = "04-missing.dat";
  o[3].status = Status::NotLoaded;
  o[3].error = "cannot load 04-missing.dat";
  o[4].label = "05-after.dat";
  o[4].status = Status::Skipped;
  o[4].error = "not run after a failure";
  return o;
}

runner::SuiteInfo Suite() {
  runner::SuiteInfo s;
  s.seconds = 3.5;
  s.timestamp = "2026-12-16T06:00:00";
  s.hostname = "ci-runner-1";
  return s;
}

TEST_F(Files, JunitIsValidWithTheRightCountsAndTexts) {
  const std::string xml = runner::JunitXml(MixedSuite(), Suite());
  const std::string file = Write("junit.xml", xml);
  const std::string lint = folder_.File("lint");
  ASSERT_EQ(std::system(("xmllint --noout --schema " JUNIT_XSD " " + file + " 2>" + lint).c_str()), 0)
      << CommandOutput("cat " + lint) << xml;
  // xmllint ends what it prints with a line feed of its own.
  const auto x = [&](const std::string& path) {
    std::string out = CommandOutput("xmllint --xpath '" + path + "' " + file);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  };
  EXPECT_EQ(x("string(/testsuites/testsuite/@tests)"), "5");
  EXPECT_EQ(x("string(/testsuites/testsuite/@failures)"), "1");
  EXPECT_EQ(x("string(/testsuites/testsuite/@errors)"), "2");
  EXPECT_EQ(x("string(/testsuites/testsuite/@skipped)"), "1");
  EXPECT_EQ(x("string(/testsuites/@tests)"), "5");
  EXPECT_EQ(x("count(//testcase)"), "5");
  EXPECT_EQ(x("count(//testcase[@name=\"01-pass.dat\"]/*[self::failure or self::error or self::skipped])"), "0");
  EXPECT_EQ(x("string(//testcase[@name=\"01-pass.dat\"]/@time)"), "1.250");
  EXPECT_EQ(x("string(//testcase[1]/system-out)"), MixedSuite()[0].block);
  // The folder becomes the class, the file the case; escaped texts come back as they were.
  EXPECT_EQ(x("string(//testcase[2]/@classname)"), "login");
  EXPECT_EQ(x("string(//testcase[2]/@name)"), "02-<fail>&.dat");
  EXPECT_EQ(x("string(//testcase[2]/failure/@message)"), "Can't find Image Images\\3.bmp");
  const std::string failure = x("string(//testcase[2]/failure)");
  EXPECT_NE(failure.find("best candidate at (250, 190)"), std::string::npos) << failure;
  EXPECT_NE(failure.find("score 0.9877"), std::string::npos) << failure;
  EXPECT_NE(failure.find("threshold 99.5"), std::string::npos) << failure;
  EXPECT_NE(x("string(//testcase[2]/system-out)").find("\xEF\xBF\xBD"), std::string::npos)
      << "a control character must not break the file";
  EXPECT_EQ(x("string(//testcase[3]/error/@type)"), "stopped");
  EXPECT_EQ(x("string(//testcase[3]/error/@message)"), "キャンセルされました");
  EXPECT_EQ(x("string(//testcase[4]/error/@type)"), "not-loaded");
  EXPECT_EQ(x("string(//testcase[5]/skipped/@message)"), "not run after a failure");
  EXPECT_EQ(x("count(//testcase[5]/system-out)"), "0");
}

TEST_F(Files, EmptySuiteIsValidToo) {
  const std::string file = Write("empty.xml", runner::JunitXml({}, Suite()));
  EXPECT_EQ(std::system(("xmllint --noout --schema " JUNIT_XSD " " + file + " 2>/dev/null").c_str()), 0);
}

TEST(HtmlReport, ShowsWhyAnImageCheckFailed) {
  const std::string html = runner::HtmlReport(MixedSuite(), Suite());
  const auto has = [&](const std::string& part) { return html.find(part) != std::string::npos; };
  EXPECT_TRUE(has("<meta charset=\"utf-8\">"));
  EXPECT_TRUE(has("5 scripts, 1 ok, 1 FAILED, 1 stopped, 1 not loaded, 1 skipped"));
  // Escaped label, open because it failed, with the three pictures and the verdict.
  EXPECT_TRUE(has("login/02-&lt;fail&gt;&amp;.dat"));
  EXPECT_FALSE(has("02-<fail>"));
  EXPECT_TRUE(has("<details class=\"script\" id=\"s2\" open>"));
  EXPECT_TRUE(has("<details class=\"script\" id=\"s1\">"));
  EXPECT_TRUE(has("src=\"002-template.png\""));
  EXPECT_TRUE(has("src=\"002-candidate.png\""));
  EXPECT_TRUE(has("src=\"002-screen.png\""));
  EXPECT_TRUE(has("best candidate on the screen at (250, 190)"));
  EXPECT_TRUE(has("score 0.9877 &times; 100 = 98.77, threshold 99.5: not above the threshold, not found"));
  // The candidate is marked on the screenshot where it is: 250/1920 from the left.
  EXPECT_TRUE(has("class=\"candidate\" style=\"left:13.021%;top:17.593%;width:2.083%;height:2.778%\""));
  // Self-contained: nothing is fetched from elsewhere.
  EXPECT_FALSE(has("http:"));
  EXPECT_FALSE(has("https:"));
  EXPECT_FALSE(has("<script"));
}

TEST_F(Files, HtmlReportParses) {
  // libxml2's HTML parser does not know the HTML5 elements (details, figure); anything
  // else it reports is a real fault in the page.
  const std::string file = Write("index.html", runner::HtmlReport(MixedSuite(), Suite()));
  const std::string lint = CommandOutput("xmllint --html --noout " + file +
                                         " 2>&1 | grep -v 'Tag .* invalid' | grep -E "
                                         "'error|warning' ; true");
  EXPECT_EQ(lint, "");
}

// ---------------------------------------------------------------- records

TEST(Records, RoundTripKeepsEveryFieldAndStopsAtDamage) {
  std::vector<ScriptOutcome> in = MixedSuite();
  in[0].block += std::string("\0binary\nend\nlabel 3\n", 20);  // looks like record syntax
  in[1].seconds = 0.1 + 0.2;
  in[1].image->areaLeft = -5;
  in[1].image->areaTop = 7;
  in[1].image->areaRight = 1919;
  in[1].image->areaBottom = 1079;
  in[1].image->hit = true;
  std::string text;
  for (const ScriptOutcome& o : in) text += runner::EncodeOutcome(o);
  std::vector<ScriptOutcome> out;
  ASSERT_TRUE(runner::DecodeOutcomes(text, out));
  // Every field back exactly, the image evidence's and awkward numbers included.
  EXPECT_EQ(out, in);

  // A copy killed while writing leaves half a record: the whole ones before it count.
  std::vector<ScriptOutcome> partial;
  const std::string cut = runner::EncodeOutcome(in[0]) + runner::EncodeOutcome(in[1]).substr(0, 30);
  EXPECT_FALSE(runner::DecodeOutcomes(cut, partial));
  ASSERT_EQ(partial.size(), 1u);
  EXPECT_EQ(partial[0].block, in[0].block);
}

// One record as a copy of tovamo-run writes it, by hand: the format is what the parent
// and its copies agree on, so it is pinned here rather than only round-tripped.
const std::string kFailedRecord =
    "label 11\nlogin/a.dat\n"
    "status 6\nFAILED\n"
    "seconds 3\n2.5\n"
    "block 9\nline\nend\n\n"
    "error 18\nCan't find Image x\n"
    "screenshot 14\n001-screen.png\n"
    "screen-width 3\n640\n"
    "screen-height 3\n480\n"
    "image 5\nx.bmp\n"
    "image-template 16\n001-template.png\n"
    "image-candidate 17\n001-candidate.png\n"
    "area-left 1\n0\n"
    "area-top 2\n10\n"
    "area-right 3\n640\n"
    "area-bottom 3\n470\n"
    "left 3\n-12\n"
    "top 2\n33\n"
    "width 1\n8\n"
    "height 1\n9\n"
    "hit 1\n1\n"
    "score 4\n0.75\n"
    "threshold 2\n90\n"
    "end\n";
const std::string kSkippedRecord =
    "label 5\nb.dat\nstatus 7\nskipped\nseconds 1\n0\nblock 0\n\nerror 0\n\nscreenshot 0\n\n"
    "screen-width 1\n0\nscreen-height 1\n0\nend\n";

TEST(Records, FixedTextDecodesToTheOutcome) {
  ScriptOutcome failed;
  failed.label = "login/a.dat";
  failed.status = Status::Failed;
  failed.seconds = 2.5;
  failed.block = "line\nend\n";
  failed.error = "Can't find Image x";
  failed.screenshot = "001-screen.png";
  failed.screenWidth = 640;
  failed.screenHeight = 480;
  failed.image = runner::ImageEvidence{.templatePath = "x.bmp",
                                       .areaLeft = 0,
                                       .areaTop = 10,
                                       .areaRight = 640,
                                       .areaBottom = 470,
                                       .left = -12,
                                       .top = 33,
                                       .width = 8,
                                       .height = 9,
                                       .score = 0.75,
                                       .threshold = 90.0,
                                       .hit = true,
                                       .templatePng = "001-template.png",
                                       .candidatePng = "001-candidate.png"};
  ScriptOutcome skipped;
  skipped.label = "b.dat";
  skipped.status = Status::Skipped;

  std::vector<ScriptOutcome> out;
  ASSERT_TRUE(runner::DecodeOutcomes(kFailedRecord + kSkippedRecord, out));
  EXPECT_EQ(out, (std::vector<ScriptOutcome>{failed, skipped}));
  // And the encoder writes exactly that text.
  EXPECT_EQ(runner::EncodeOutcome(failed) + runner::EncodeOutcome(skipped), kFailedRecord + kSkippedRecord);
}

TEST(Records, EveryStatusTravelsAsItsWord) {
  for (Status s : {Status::Passed, Status::Failed, Status::Stopped, Status::NotLoaded, Status::Skipped}) {
    ScriptOutcome o;
    o.status = s;
    const std::string text = runner::EncodeOutcome(o);
    const std::string word = runner::StatusWord(s);
    EXPECT_NE(text.find("status " + std::to_string(word.size()) + "\n" + word + "\n"), std::string::npos) << text;
    std::vector<ScriptOutcome> out;
    ASSERT_TRUE(runner::DecodeOutcomes(text, out)) << word;
    EXPECT_EQ(out.at(0).status, s) << word;
  }
}

TEST(Records, DamagedRecordsAreRefused) {
  std::vector<ScriptOutcome> whole;
  ASSERT_TRUE(runner::DecodeOutcomes(kSkippedRecord + kFailedRecord, whole));  // each case breaks one thing
  const auto replaced = [](const std::string& from, const std::string& to) {
    std::string text = kFailedRecord;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"unknown status word", replaced("status 6\nFAILED\n", "status 6\nPASSED\n")},
      {"status as a number", replaced("status 6\nFAILED\n", "status 1\n1\n")},
      {"missing field", replaced("seconds 3\n2.5\n", "")},
      {"missing image field", replaced("threshold 2\n90\n", "")},
      {"length too long", replaced("label 11\n", "label 12\n")},
      {"length too short", replaced("label 11\n", "label 10\n")},
      {"length past the end", replaced("label 11\n", "label 9999\n")},
      {"length not a number", replaced("label 11\n", "label x\n")},
      {"head without length", replaced("label 11\n", "label\n")},
      {"number with junk", replaced("screen-width 3\n640\n", "screen-width 3\n6x0\n")},
      {"empty number", replaced("seconds 3\n2.5\n", "seconds 0\n\n")},
      {"flag not 0 or 1", replaced("hit 1\n1\n", "hit 1\n2\n")},
      {"no end", kFailedRecord.substr(0, kFailedRecord.size() - 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ScriptOutcome> out;
    EXPECT_FALSE(runner::DecodeOutcomes(kSkippedRecord + c.text, out));
    ASSERT_EQ(out.size(), 1u);  // the whole record before the damage counts
    EXPECT_EQ(out[0].label, "b.dat");
  }
}

// ---------------------------------------------------------------- progress

TEST(Progress, LinesAndSummary) {
  std::vector<ScriptOutcome> o = MixedSuite();
  o[0].seconds = 1.23;
  EXPECT_EQ(runner::Progress::Line(3, 12, o[0]), "[3/12] 01-pass.dat \u2026 ok (1.2 s)");
  EXPECT_EQ(runner::Progress::Line(4, 12, o[1]), "[4/12] login/02-<fail>&.dat \u2026 FAILED (0.5 s)");
  EXPECT_EQ(runner::Progress::Line(12, 12, o[4]), "[12/12] 05-after.dat \u2026 skipped");
  EXPECT_EQ(runner::Progress::SummaryLine(o, 65.04),
            "5 scripts: 1 ok, 1 FAILED, 1 stopped, 1 not loaded, 1 skipped in 65.0 s");
  EXPECT_EQ(runner::Progress::SummaryLine({}, 0), "0 scripts: 0 ok in 0.0 s");

  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&text, &size);
  {
    runner::Progress quiet(stream, 2, false);
    quiet.Done(o[0]);
    quiet.Summary(o, 1.0);
    runner::Progress shown(stream, 2, true);
    shown.Done(o[0]);
    shown.Done(o[4]);
  }
  std::fclose(stream);
  EXPECT_EQ(std::string(text, size), "[1/2] 01-pass.dat \u2026 ok (1.2 s)\n[2/2] 05-after.dat \u2026 skipped\n");
  std::free(text);
}

// ---------------------------------------------------------------- terminal escapes

// What a script's file name or line may hold, and how the terminal gets it.
const struct {
  const char* what;
  std::string raw;
  std::string shown;
} kControlCases[] = {
    {"clear screen", "\x1b[2J", "\\x1b[2J"},
    {"bell", "a\ab", "a\\x07b"},
    {"carriage return", "ok\rFAILED", "ok\\x0dFAILED"},
    {"NUL", std::string("a\0b", 3), "a\\x00b"},
    {"DEL", "a\x7f", "a\\x7f"},
    {"8-bit CSI",
     "\xc2\x9b"
     "2J",
     "\\x9b2J"},
    {"first and last C1", "\xc2\x80\xc2\x9f", "\\x80\\x9f"},
    {"no-break space is text",
     "a\xc2\xa0"
     "b",
     "a\xc2\xa0"
     "b"},
    {"Japanese name", "\xe3\x83\xad\xe3\x82\xb0\xe3\x82\xa4\xe3\x83\xb3.dat",
     "\xe3\x83\xad\xe3\x82\xb0\xe3\x82\xa4\xe3\x83\xb3.dat"},
    {"four-byte character", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
    {"tab and line feed", "a\tb\n", "a\tb\n"},
    {"backslash", "Images\\3.bmp", "Images\\3.bmp"},
    {"stray 8-bit CSI byte",
     "a\x9b"
     "2J",
     "a\\x9b2J"},
    {"cut sequence",
     "\xe3\x83"
     "a",
     "\\xe3\\x83a"},
    {"overlong lead", "\xc0\x9b", "\\xc0\\x9b"},
};

TEST(TerminalEscapes, ControlBytesShowEscaped) {
  for (const auto& c : kControlCases) EXPECT_EQ(sjis::EscapeControls(c.raw), c.shown) << c.what;
}

TEST(TerminalEscapes, ProgressLineShowsTheNameEscaped) {
  for (const auto& c : kControlCases) {
    if (c.raw.find('\n') != std::string::npos) continue;
    ScriptOutcome o;
    o.label = "dir/" + c.raw;
    o.status = Status::Passed;
    o.seconds = 1.0;
    EXPECT_EQ(runner::Progress::Line(1, 2, o), "[1/2] dir/" + c.shown + " \u2026 ok (1.0 s)") << c.what;
  }
}

// The traces echo the script's name and lines; what reaches the stream is escaped, while
// a capture keeps the CP932 bytes as they were.
TEST(TerminalEscapes, TracesShowControlBytesEscaped) {
  const std::string name = "\x1b[2J\x83\x8d\x83\x4f.dat";  // ESC [ 2 J ログ.dat in CP932
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&text, &size);
  trace::SetOutput(stream);
  trace::Printf("COM: [%s]\n", "STR \x07\r\t");
  {
    trace::Capture capture;
    trace::Write(name);
    EXPECT_EQ(capture.Text(), name);
  }
  trace::Write(name + "\n");
  trace::SetOutput(nullptr);
  std::fclose(stream);
  const std::string shown(text, size);
  std::free(text);
  EXPECT_NE(shown.find("COM: [STR \\x07\\x0d\t]\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\\x1b[2J\xe3\x83\xad\xe3\x82\xb0.dat\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
}

// ---------------------------------------------------------------- PNG

TEST_F(Files, PngHoldsThePixelsInRgb) {
  desktop::Image image;
  image.Resize(7, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      std::uint8_t* p = image.Row(y) + x * 3;
      p[0] = static_cast<std::uint8_t>(x * 30);   // blue
      p[1] = static_cast<std::uint8_t>(y * 50);   // green
      p[2] = static_cast<std::uint8_t>(200 + x);  // red
    }
  const std::string path = folder_.File("p.png");
  std::string error;
  ASSERT_TRUE(runner::WritePng(path, image, error)) << error;

  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&read, path.c_str()));
  read.format = PNG_FORMAT_BGR;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(read));
  ASSERT_TRUE(png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr));
  EXPECT_EQ(read.width, 7u);
  EXPECT_EQ(read.height, 5u);
  EXPECT_EQ(pixels, image.pixels);

  EXPECT_FALSE(runner::WritePng(folder_.File("no/such/folder.png"), image, error));
  EXPECT_FALSE(runner::WritePng(path, desktop::Image{}, error));
}

TEST(Png, CropClipsToThePicture) {
  desktop::Image image;
  image.Resize(4, 3);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i);
  const desktop::Image inside = runner::Crop(image, 1, 1, 2, 2);
  ASSERT_EQ(inside.width, 2);
  ASSERT_EQ(inside.height, 2);
  EXPECT_EQ(inside.Row(0)[0], image.Row(1)[3]);
  EXPECT_EQ(inside.Row(1)[5], image.Row(2)[8]);
  EXPECT_EQ(runner::Crop(image, 3, 2, 5, 5).width, 1);
  EXPECT_EQ(runner::Crop(image, -1, -1, 2, 2).width, 1);
  EXPECT_EQ(runner::Crop(image, 2147483000, 0, 2147483000, 1).width, 0);
  EXPECT_EQ(runner::Crop(image, 4, 0, 1, 1).width, 0);
}

}  // namespace
