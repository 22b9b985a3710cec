// tovamo-run as a CI job starts it: on private displays of its own (--xvfb, --jobs),
// with reports, shards and progress. The binary runs on a private display of the test
// command too, for the runs that use $DISPLAY.
#include <gtest/gtest.h>
// After the test framework: Xlib's macros would break its headers.
#include <dirent.h>
#include <png.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "../screen/XTestWindows.h"
#include "../x11/X11TestUtil.h"
#include "support/Bitmap.h"
#include "support/Pictures.h"

namespace {

using test::Cut;
using test::ReadBytes;
using x11test::ChildOptions;
using x11test::RunResult;

using namespace std::chrono_literals;

// The script names of the log blocks in stdout, in order.
std::vector<std::string> BlockNames(const std::string& out) {
  static const std::regex opening("-----(.*)実行開始-----");
  std::vector<std::string> names;
  for (std::sregex_iterator it(out.begin(), out.end(), opening), end; it != end; ++it) names.push_back((*it)[1]);
  return names;
}

// What the shell command prints, without its last line feed.
std::string Output(const std::string& command) {
  std::string out = test::CommandOutput(command);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

bool ValidJunit(const std::string& file) {
  return std::system(("xmllint --noout --schema " JUNIT_XSD " " + file + " 2>/dev/null").c_str()) == 0;
}
std::string XPath(const std::string& file, const std::string& path) {
  return Output("xmllint --xpath '" + path + "' " + file);
}

// /proc/PID/NAME, or "" once the process is gone (reading it then fails with ESRCH,
// which the standard streams turn into an exception).
std::string ProcFile(pid_t pid, const char* name) {
  std::string text;
  const int fd = open(("/proc/" + std::to_string(pid) + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[1024];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return n < 0 ? std::string() : text;
}

// Every process below pid, found through the parent links in /proc.
std::vector<pid_t> Descendants(pid_t pid) {
  std::map<pid_t, pid_t> parent;
  if (DIR* proc = opendir("/proc")) {
    while (const dirent* entry = readdir(proc)) {
      const pid_t p = static_cast<pid_t>(std::atoi(entry->d_name));
      if (p <= 0) continue;
      const std::string stat = ProcFile(p, "stat");
      const std::size_t close = stat.rfind(')');
      if (close == std::string::npos) continue;
      char state = 0;
      int ppid = 0;
      if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2) parent[p] = ppid;
    }
    closedir(proc);
  }
  std::vector<pid_t> out;
  for (const auto& [p, pp] : parent) {
    for (pid_t up = pp; up > 1; up = parent.count(up) ? parent[up] : 0) {
      if (up == pid) {
        out.push_back(p);
        break;
      }
    }
  }
  return out;
}

bool Alive(pid_t pid) {
  // A zombie not yet reaped by its new parent is as good as gone.
  const std::string stat = ProcFile(pid, "stat");
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && stat.size() > close + 2 && stat[close + 2] != 'Z';
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// A socket file that no server listens on any more: connecting is refused.
bool StaleSocket(const std::string& path) {
  if (!Exists(path)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  const bool refused =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno == ECONNREFUSED;
  close(fd);
  return refused;
}

class Ci : public ::testing::Test {
 protected:
  RunResult Run(const std::vector<std::string>& args, ChildOptions options = {}) {
    std::vector<std::string> argv = {TOVAMO_RUN_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    options.cwd = dir.Path();
    return x11test::RunProgram(argv, options, dir.Path());
  }
  // A run started in the test's folder with its outputs in out.txt and err.txt there,
  // for tests that need its process id while it runs.
  test::Child Start(const std::vector<std::string>& argv,
                    const std::vector<std::pair<std::string, std::string>>& env = {}) const {
    return test::Child(argv, {dir.Path(), {}, env}, Path("out.txt"), Path("err.txt"));
  }
  std::string Path(const std::string& name) const { return dir.Path() + "/" + name; }
  void Folder(const std::string& name) const { std::filesystem::create_directories(Path(name)); }

  x11test::TempDir dir;
};

// ---------------------------------------------------------------- --xvfb

class PrivateDisplay : public Ci, public ::testing::WithParamInterface<std::tuple<bool, int>> {};

// Normal end, SIGINT and SIGTERM (a Ctrl+C, a CI timeout), with and without openbox:
// afterwards no server, window manager, --before command or job is left, and neither
// the server's socket nor its lock file.
TEST_P(PrivateDisplay, LeavesNoProcessSocketOrLockBehind) {
  const auto [windowManager, sig] = GetParam();
  dir.WriteText("long.dat", sig ? "WAIT 30000\n" : "WAIT 300\n");
  std::vector<std::string> argv = {
      TOVAMO_RUN_PATH, "--xvfb",    "--before", "echo $DISPLAY > display.txt; exec sleep 600",
      "--junit",       "junit.xml", "long.dat"};
  if (!windowManager) argv.insert(argv.begin() + 2, "--no-wm");
  test::Child run = Start(argv);
  ASSERT_GT(run.Pid(), 0);

  // Everything is up once the script's copy of the runner has started.
  std::vector<pid_t> started;
  std::string display;
  ASSERT_TRUE(xtest::WaitUntil(
      [&] {
        started = Descendants(run.Pid());
        display = ReadBytes(Path("display.txt"));
        const bool jobRunning = std::any_of(started.begin(), started.end(), [](pid_t p) {
          return ProcFile(p, "cmdline").find("--record") != std::string::npos;
        });
        return jobRunning && !display.empty();
      },
      20s))
      << ReadBytes(Path("err.txt"));
  display = display.substr(0, display.find('\n'));
  ASSERT_EQ(display.front(), ':');
  const std::string number = display.substr(1);
  const std::string socket = "/tmp/.X11-unix/X" + number;
  const std::string lock = "/tmp/.X" + number + "-lock";
  EXPECT_TRUE(Exists(socket)) << socket;
  // xvfb, openbox (unless --no-wm), sh or sleep, the job's copy of the runner
  EXPECT_GE(started.size(), windowManager ? 4u : 3u);

  if (sig) {
    std::this_thread::sleep_for(300ms);
    kill(run.Pid(), sig);
  }
  const int status = run.Wait();
  EXPECT_EQ(status, sig ? 128 + sig : 0) << ReadBytes(Path("err.txt"));
  if (!sig) {
    EXPECT_EQ(ReadBytes(Path("out.txt")), "-----long.dat実行開始-----\n300ms待つ\n-----long.dat実行完了-----\n");
  }
  // The reports are written either way; a stopped script is an error, not a pass.
  const std::string junit = Path("junit.xml");
  EXPECT_TRUE(ValidJunit(junit)) << ReadBytes(junit);
  EXPECT_EQ(XPath(junit, "string(//testcase/error/@type)"), sig ? "stopped" : "");
  EXPECT_EQ(XPath(junit, "string(//testsuite/@tests)"), "1");

  // Generous: a loaded machine can take a while to deliver the last SIGCHLDs.
  for (pid_t p : started) EXPECT_TRUE(xtest::WaitUntil([&] { return !Alive(p); }, 10s)) << "left running: " << p;
  // The number may already serve someone else's new server (ours are all gone, as
  // checked above): only a socket file that nobody serves is one left behind.
  EXPECT_FALSE(StaleSocket(socket)) << socket;
  const std::string lockOwner = ReadBytes(lock);
  for (pid_t p : started) EXPECT_NE(std::atoi(lockOwner.c_str()), p) << lock;
}

INSTANTIATE_TEST_SUITE_P(Ends, PrivateDisplay,
                         ::testing::Combine(::testing::Values(true, false), ::testing::Values(0, SIGINT, SIGTERM)),
                         [](const auto& p) {
                           const int sig = std::get<1>(p.param);
                           return std::string(std::get<0>(p.param) ? "Openbox" : "NoWm") + (sig == SIGINT ? "Sigint"
                                                                                            : sig == SIGTERM
                                                                                                ? "Sigterm"
                                                                                                : "NormalEnd");
                         });

// ---------------------------------------------------------------- --jobs

TEST_F(Ci, FourJobsOnFourDisplaysPrintWhatOneSequentialRunPrints) {
  std::vector<std::string> names;
  for (int i = 1; i <= 8; ++i) {
    const std::string name = "s" + std::to_string(i) + ".dat";
    names.push_back(name);
    dir.WriteText(name, "MOV " + std::to_string(10 * i) + "," + std::to_string(20 * i) + "\nWAIT 400\nSTR ABC " +
                            std::to_string(i) + "\nCLK\nOPE RET\n");
  }
  const RunResult sequential = Run({"--xvfb"});
  ASSERT_EQ(sequential.status, 0) << sequential.err;
  EXPECT_EQ(BlockNames(sequential.out), names);

  const RunResult parallel = Run({"--jobs", "4", "--before", "echo $DISPLAY >> displays.txt"});
  ASSERT_EQ(parallel.status, 0) << parallel.err;
  EXPECT_EQ(parallel.out, sequential.out);
  std::istringstream lines(ReadBytes(Path("displays.txt")));
  std::set<std::string> displays;
  for (std::string line; std::getline(lines, line);) displays.insert(line);
  EXPECT_EQ(displays.size(), 4u) << ReadBytes(Path("displays.txt"));
}

TEST_F(Ci, JobsRunEveryUnitAndAFailureStopsOnlyItsOwnFolder) {
  dir.WriteText("a.dat", "WAIT 10\n");
  dir.WriteText("b-fails.dat", "OPE NOKEY\n");
  dir.WriteText("c.dat", "WAIT 10\n");
  Folder("flow");
  dir.WriteText("flow/1.dat", "WAIT 10\n");
  dir.WriteText("flow/2-fails.dat", "CHK_WIND no such window anywhere\n");
  dir.WriteText("flow/3.dat", "WAIT 10\n");
  const RunResult r = Run({"--jobs", "2", "--no-wm", "--junit", "j.xml", "a.dat", "b-fails.dat", "flow", "c.dat"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(BlockNames(r.out), (std::vector<std::string>{"a.dat", "b-fails.dat", "1.dat", "2-fails.dat", "c.dat"}));
  const std::string junit = Path("j.xml");
  ASSERT_TRUE(ValidJunit(junit)) << ReadBytes(junit);
  EXPECT_EQ(XPath(junit, "string(//testsuite/@tests)"), "6");
  EXPECT_EQ(XPath(junit, "string(//testsuite/@failures)"), "2");
  EXPECT_EQ(XPath(junit, "string(//testsuite/@skipped)"), "1");
  EXPECT_EQ(XPath(junit, "string(//testcase[skipped]/@name)"), "3.dat");
  EXPECT_EQ(XPath(junit, "string(//testcase[skipped]/@classname)"), "flow");
  EXPECT_EQ(XPath(junit, "string(//testcase[@name=\"2-fails.dat\"]/failure/@message)"),
            "Can't find Window no such window anywhere");
}

// ---------------------------------------------------------------- --shard

TEST_F(Ci, ShardsOneToFourTogetherRunEveryScriptExactlyOnce) {
  std::vector<std::string> args;
  std::multiset<std::string> all;
  for (int i = 1; i <= 9; ++i) {
    const std::string name = "t" + std::to_string(i) + ".dat";
    dir.WriteText(name, "; nothing\n");
    args.push_back(name);
    all.insert(name);
  }
  Folder("flow");
  for (const char* name : {"f1.dat", "f2.dat", "f3.dat"}) {
    dir.WriteText(std::string("flow/") + name, "; nothing\n");
    all.insert(name);
  }
  args.insert(args.begin() + 4, "flow");
  std::multiset<std::string> ran;
  for (int i = 1; i <= 4; ++i) {
    std::vector<std::string> shardArgs = {"--shard", std::to_string(i) + "/4"};
    shardArgs.insert(shardArgs.end(), args.begin(), args.end());
    const RunResult r = Run(shardArgs);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> names = BlockNames(r.out);
    EXPECT_GE(names.size(), 2u) << "shard " << i;
    EXPECT_LE(names.size(), 4u) << "shard " << i;
    ran.insert(names.begin(), names.end());
    // The folder stays whole, in its order.
    const auto f1 = std::find(names.begin(), names.end(), "f1.dat");
    if (f1 != names.end()) {
      ASSERT_GE(std::distance(f1, names.end()), 3);
      EXPECT_EQ(std::vector<std::string>(f1, f1 + 3), (std::vector<std::string>{"f1.dat", "f2.dat", "f3.dat"}));
    }
    // --shard auto with GitLab's variables picks the same slice.
    ChildOptions gitlab;
    gitlab.set = {{"CI_NODE_INDEX", std::to_string(i)}, {"CI_NODE_TOTAL", "4"}};
    std::vector<std::string> autoArgs = {"--shard", "auto"};
    autoArgs.insert(autoArgs.end(), args.begin(), args.end());
    EXPECT_EQ(Run(autoArgs, gitlab).out, r.out) << "shard " << i;
  }
  EXPECT_EQ(ran, all);
}

// ---------------------------------------------------------------- --report and --junit

void WriteBmp(const std::string& path, const desktop::Image& image) { test::WriteBytes(path, test::Bitmap24Of(image)); }

desktop::Image ReadPng(const std::string& path) {
  desktop::Image image;
  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&read, path.c_str())) return image;
  read.format = PNG_FORMAT_BGR;
  image.Resize(static_cast<int>(read.width), static_cast<int>(read.height));
  if (!png_image_finish_read(&read, nullptr, image.pixels.data(), 0, nullptr)) image = {};
  return image;
}

class Report : public Ci {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display);
    picture = xtest::PatternImage(300, 200);
    window.emplace(display.get(), kLeft, kTop, picture);
    ASSERT_TRUE(window->Shown());
    Folder("Images");
  }
  static constexpr int kLeft = 200;
  static constexpr int kTop = 150;
  xtest::DisplayPtr display{XOpenDisplay(nullptr)};
  desktop::Image picture;
  std::optional<xtest::PictureWindow> window;
};

TEST_F(Report, FailedImageCheckHoldsTheScreenAndTheBestCandidateWithItsScore) {
  // The template is a piece of the picture with a few pixels changed: the best
  // candidate is where the piece came from, with a score just short of 1.
  const desktop::Image piece = Cut(picture, 50, 40, 40, 30);
  desktop::Image templ = piece;
  for (int i = 0; i < 6; ++i) templ.Row(3 + 4 * i)[(5 + 5 * i) * 3 + 1] ^= 0xFF;
  WriteBmp(Path("Images/1.bmp"), templ);
  dir.WriteText("look.dat", "IMG_F 1,0,0,1920,1080,99.99\n");
  dir.WriteText("after.dat", "WAIT 10\n");

  const RunResult r = Run({"--report", "out/report", "--junit", "out/junit.xml", "look.dat", "after.dat"});
  EXPECT_EQ(r.status, 1) << r.err;
  // The log block is what it always was.
  EXPECT_EQ(r.out,
            "-----look.dat実行開始-----\nImages\\1.bmpを検索し、移動\n"
            "エラーが発生しました: Can't find Image Images\\1.bmp-----look.dat実行完了-----\n");

  const std::string report = Path("out/report/");
  const desktop::Image screen = ReadPng(report + "001-screen.png");
  ASSERT_EQ(screen.width, 1920);
  ASSERT_EQ(screen.height, 1080);
  EXPECT_EQ(Cut(screen, kLeft, kTop, 300, 200).pixels, picture.pixels) << "the screenshot shows the screen";
  EXPECT_EQ(ReadPng(report + "001-candidate.png").pixels, piece.pixels) << "the candidate is the screen's piece";
  EXPECT_EQ(ReadPng(report + "001-template.png").pixels, templ.pixels);

  const std::string html = ReadBytes(report + "index.html");
  for (const char* part :
       {"src=\"001-screen.png\"", "src=\"001-template.png\"", "src=\"001-candidate.png\"",
        "best candidate on the screen at (250, 190)", "threshold 99.99: not above the threshold, not found",
        "Can&#39;t find Image Images\\1.bmp", "2 scripts, 1 FAILED, 1 skipped"})
    EXPECT_NE(html.find(part), std::string::npos) << part;
  const std::regex score("score (0\\.99[0-9]{2}) &times; 100");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, score)) << html;
  EXPECT_LT(std::stod(m[1]), 0.9999);

  const std::string junit = Path("out/junit.xml");
  ASSERT_TRUE(ValidJunit(junit)) << ReadBytes(junit);
  EXPECT_EQ(XPath(junit, "string(//testsuite/@tests)"), "2");
  EXPECT_EQ(XPath(junit, "string(//testsuite/@failures)"), "1");
  EXPECT_EQ(XPath(junit, "string(//testsuite/@skipped)"), "1");
  EXPECT_NE(XPath(junit, "string(//testcase[1]/failure)").find("best candidate at (250, 190), 40x30"),
            std::string::npos);
  EXPECT_EQ(XPath(junit, "string(//testcase[1]/system-out)"), r.out);
}

TEST_F(Report, PicturesOnlyOfFailuresUnlessAlwaysIsAsked) {
  WriteBmp(Path("Images/1.bmp"), Cut(picture, 50, 40, 40, 30));
  dir.WriteText("found.dat", "CHK_IMG 1,0,0,1920,1080,99\n");
  RunResult r = Run({"--report", "quiet", "found.dat"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(Path("quiet")))
    files.insert(entry.path().filename().string());
  EXPECT_EQ(files, std::set<std::string>{"index.html"});

  r = Run({"--report", "always", "--screenshots", "always", "found.dat"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadPng(Path("always/001-screen.png")).width, 1920);
  EXPECT_EQ(ReadBytes(Path("always/001-candidate.png")), "") << "no candidate for a check that passed";
}

TEST_F(Ci, JunitOfAStoppedRunAndOfAScriptThatCannotBeLoaded) {
  dir.WriteText("stop.dat", "WAIT 10\n");
  dir.WriteText("next.dat", "WAIT 10\n");
  x11test::TestDisplay keys;
  keys.FakeKey(XK_Control_R, true);
  const RunResult stopped = Run({"--junit", "stopped.xml", "stop.dat", "next.dat"});
  keys.FakeKey(XK_Control_R, false);
  EXPECT_EQ(stopped.status, 2) << stopped.err;
  const std::string junit = Path("stopped.xml");
  ASSERT_TRUE(ValidJunit(junit));
  EXPECT_EQ(XPath(junit, "string(//testcase[1]/error/@type)"), "stopped");
  EXPECT_EQ(XPath(junit, "string(//testcase[1]/error/@message)"), "キャンセルされました");
  EXPECT_EQ(XPath(junit, "count(//testcase[2]/skipped)"), "1");

  const RunResult missing = Run({"--junit", "missing.xml", "next.dat", "nowhere.dat"});
  EXPECT_EQ(missing.status, 3);
  ASSERT_TRUE(ValidJunit(Path("missing.xml")));
  EXPECT_EQ(XPath(Path("missing.xml"), "string(//testcase[2]/error/@type)"), "not-loaded");
  EXPECT_EQ(XPath(Path("missing.xml"), "string(//testsuite/@errors)"), "1");
}

// ---------------------------------------------------------------- --before

TEST_F(Ci, BeforeCommandWritesBesideTheReportAndIsStoppedWithItsChildren) {
  dir.WriteText("w.dat", "WAIT 200\n");
  const RunResult r =
      Run({"--report", "rep", "--before", "echo started on $DISPLAY; sleep 600 & echo $! > sleeper; wait", "w.dat"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadBytes(Path("rep/before.log")), std::string("started on ") + std::getenv("DISPLAY") + "\n");
  const pid_t sleeper = std::atoi(ReadBytes(Path("sleeper")).c_str());
  ASSERT_GT(sleeper, 0);
  EXPECT_TRUE(xtest::WaitUntil([&] { return !Alive(sleeper); }, 2s)) << "the command's child outlived the run";
}

// ---------------------------------------------------------------- progress

TEST_F(Ci, ProgressLinesOnATerminalOnly) {
  dir.WriteText("a.dat", "WAIT 10\n");
  dir.WriteText("b.dat", "OPE NOKEY\n");
  const RunResult piped = Run({"a.dat", "b.dat"});
  EXPECT_EQ(piped.err.find("[1/2]"), std::string::npos) << "progress in a log file";

  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(dir.Path().c_str()) != 0) _exit(126);
    execl(TOVAMO_RUN_PATH, TOVAMO_RUN_PATH, "a.dat", "b.dat", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string terminal;
  char buffer[4096];
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) terminal.append(buffer, static_cast<std::size_t>(n));
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(std::regex_search(terminal, std::regex("\\[1/2\\] a\\.dat … ok \\([0-9]+\\.[0-9] s\\)\r?\n")))
      << terminal;
  EXPECT_TRUE(std::regex_search(terminal, std::regex("\\[2/2\\] b\\.dat … FAILED \\([0-9]+\\.[0-9] s\\)\r?\n")))
      << terminal;
  EXPECT_TRUE(std::regex_search(terminal, std::regex("2 scripts: 1 ok, 1 FAILED in [0-9]+\\.[0-9] s\r?\n")))
      << terminal;
}

// ---------------------------------------------------------------- the files a run writes

namespace files {

bool RegularFile(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

}  // namespace files

// Traps planted where the runner writes: a link to a file that must stay as it is, and
// a FIFO that blocks whoever opens it. Every file the runner writes (the JUnit file, the
// page, a picture, the --before output) is tried with each trap at its own name and at
// the name its writer once used for the half-written file. The run must end, leave
// every victim alone and put a whole regular file at each name, and nothing else.
TEST_F(Ci, PlantedLinksAndFifosAreReplacedNeverFollowed) {
  const std::vector<std::string> written = {"j.xml", "rep/index.html", "rep/001-screen.png", "rep/before.log"};
  dir.WriteText("fails.dat", "CHK_WIND no such window anywhere\n");
  for (const bool linkAtName : {true, false}) {
    SCOPED_TRACE(linkAtName ? "links at the names, FIFOs beside them" : "FIFOs at the names, links beside them");
    std::filesystem::remove_all(Path("out"));
    Folder("out/rep");
    std::set<std::string> planted;
    for (std::size_t i = 0; i < written.size(); ++i) {
      const std::string name = Path("out/" + written[i]);
      const std::string victim = Path("victim" + std::to_string(i));
      dir.Write("victim" + std::to_string(i), "victim\n");
      const std::string link = linkAtName ? name : name + ".part";
      const std::string fifo = linkAtName ? name + ".part" : name;
      ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
      ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
      planted.insert(written[i] + ".part");
    }
    // A hang shows as timeout's status 124.
    const RunResult r = x11test::RunProgram({"timeout", "-k", "5", "60", TOVAMO_RUN_PATH, "--junit", "out/j.xml",
                                             "--report", "out/rep", "--before", "echo before ran", "fails.dat"},
                                            {dir.Path(), {}, {}}, dir.Path());
    EXPECT_EQ(r.status, 1) << r.err;
    bool allRegular = true;
    for (std::size_t i = 0; i < written.size(); ++i) {
      SCOPED_TRACE(written[i]);
      EXPECT_EQ(ReadBytes(Path("victim" + std::to_string(i))), "victim\n");
      const bool regular = files::RegularFile(Path("out/" + written[i]));
      EXPECT_TRUE(regular);
      allRegular = allRegular && regular;
    }
    // Reading a FIFO left at a name would hang the test.
    if (!allRegular) continue;
    EXPECT_TRUE(ValidJunit(Path("out/j.xml")));
    EXPECT_NE(ReadBytes(Path("out/rep/index.html")).find("fails.dat"), std::string::npos);
    EXPECT_EQ(ReadPng(Path("out/rep/001-screen.png")).width, 1920);
    EXPECT_EQ(ReadBytes(Path("out/rep/before.log")), "before ran\n");
    // Only the files and what was planted beside them: no temporary file is left.
    EXPECT_EQ(files::Names(Path("out")), (std::set<std::string>{"j.xml", "j.xml.part", "rep"}));
    EXPECT_EQ(files::Names(Path("out/rep")),
              (std::set<std::string>{"index.html", "index.html.part", "001-screen.png", "001-screen.png.part",
                                     "before.log", "before.log.part"}));
  }
}

// A name that is a folder cannot be written: the run says so, fails, and leaves no part
// of the file anywhere.
TEST_F(Ci, AReportThatCannotBeWrittenLeavesNothingBehind) {
  dir.WriteText("ok.dat", "WAIT 10\n");
  Folder("out/j.xml");
  Folder("out/rep/index.html");
  const RunResult r = Run({"--junit", "out/j.xml", "--report", "out/rep", "ok.dat"});
  EXPECT_EQ(r.status, 4) << r.err;
  EXPECT_NE(r.err.find("cannot write " + Path("out/j.xml")), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("cannot write " + Path("out/rep/index.html")), std::string::npos) << r.err;
  EXPECT_EQ(files::Names(Path("out")), (std::set<std::string>{"j.xml", "rep"}));
  EXPECT_EQ(files::Names(Path("out/rep")), std::set<std::string>{"index.html"});
  EXPECT_TRUE(files::Names(Path("out/j.xml")).empty());
}

// "link/.." is the folder above the link's target, as the shell and the system see it,
// not the folder the text "link/.." would shorten to.
TEST_F(Ci, PathsThroughLinksGoToTheSystemAsGiven) {
  dir.WriteText("ok.dat", "WAIT 10\n");
  Folder("sub/deeper");
  ASSERT_EQ(symlink(Path("sub/deeper").c_str(), Path("link").c_str()), 0);
  const RunResult r = Run({"--junit", "link/../j.xml", "--report", "link/../rep", "ok.dat"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(ValidJunit(Path("sub/j.xml")));
  EXPECT_TRUE(files::RegularFile(Path("sub/rep/index.html")));
  EXPECT_FALSE(Exists(Path("j.xml")));
  EXPECT_FALSE(Exists(Path("rep")));
}

// ---------------------------------------------------------------- the private display's guests

TEST_F(Ci, PrivateDisplayServesOnlyClientsThatHoldItsCookie) {
  dir.WriteText("w.dat", "WAIT 30000\n");
  test::Child run = Start({TOVAMO_RUN_PATH, "--xvfb", "--no-wm", "--before",
                           "echo $DISPLAY > display.txt; echo $XAUTHORITY > auth.txt; exec sleep 600", "w.dat"});
  std::string display;
  std::string auth;
  ASSERT_TRUE(xtest::WaitUntil(
      [&] {
        display = ReadBytes(Path("display.txt"));
        auth = ReadBytes(Path("auth.txt"));
        return !display.empty() && auth.size() > 1;
      },
      20s))
      << ReadBytes(Path("err.txt"));
  display.pop_back();
  auth.pop_back();
  struct stat st {};
  ASSERT_EQ(stat(auth.c_str(), &st), 0) << auth;
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ASSERT_EQ(stat(std::filesystem::path(auth).parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  const auto connects = [&](const std::string& prefix) {
    return Output(prefix + " xdpyinfo -display " + display + " >/dev/null 2>&1; echo $?") == "0";
  };
  EXPECT_TRUE(connects("XAUTHORITY=" + auth)) << "the run's own clients";
  EXPECT_FALSE(connects("XAUTHORITY=/dev/null")) << "a client without the cookie";
  EXPECT_FALSE(connects("XAUTHORITY=" + Path("nothing-here"))) << "a client without an authority file";
  if (getuid() == 0) {
    // Another local account, pointed at the file it may not read.
    EXPECT_FALSE(connects("setpriv --reuid=65534 --regid=65534 --clear-groups env XAUTHORITY=" + auth))
        << "the account nobody";
  }
  kill(run.Pid(), SIGTERM);
  EXPECT_EQ(run.Wait(), 128 + SIGTERM);
  EXPECT_FALSE(Exists(auth)) << "the cookie outlived the run";
}

// ---------------------------------------------------------------- what --before leaves

class Leftovers : public Ci, public ::testing::WithParamInterface<bool> {};

// A daemon that left the command's process group and session (setsid), and one that
// its parent orphaned as well: both end with the run.
TEST_P(Leftovers, WhatTheBeforeCommandStartedEndsWithTheRunEvenOutsideItsGroup) {
  dir.WriteText("w.dat", "WAIT 1000\n");
  std::vector<std::string> args = {
      "--before",
      "setsid sleep 600 & echo $! > daemon.pid; setsid sh -c 'sleep 601 & echo $! > orphan.pid' & exec sleep 602",
      "w.dat"};
  if (GetParam()) args.insert(args.begin(), {"--xvfb", "--no-wm"});
  const RunResult r = Run(args);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* file : {"daemon.pid", "orphan.pid"}) {
    const pid_t pid = std::atoi(ReadBytes(Path(file)).c_str());
    ASSERT_GT(pid, 0) << file;
    EXPECT_TRUE(xtest::WaitUntil([&] { return !Alive(pid); }, 5s)) << file << " left running: " << pid;
    kill(pid, SIGKILL);
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, Leftovers, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "PrivateDisplay" : "ThisDisplay"; });

// ---------------------------------------------------------------- a --before that fails

class BeforeFails : public Ci, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(BeforeFails, IsReportedEverywhereAndFailsTheRun) {
  dir.WriteText("a.dat", "WAIT 500\n");
  dir.WriteText("b.dat", "WAIT 500\n");
  std::vector<std::string> args = GetParam();
  args.insert(args.end(), {"--before", "echo going; exit 3", "--junit", "j.xml", "--report", "rep", "a.dat", "b.dat"});
  const RunResult r = Run(args);
  EXPECT_EQ(r.status, 5) << r.err;
  EXPECT_EQ(BlockNames(r.out), (std::vector<std::string>{"a.dat", "b.dat"})) << "the scripts still run";
  const std::regex line("--before command( of job [0-9])? ended with status 3 before the scripts ended");
  EXPECT_TRUE(std::regex_search(r.err, line)) << r.err;
  const std::string junit = Path("j.xml");
  ASSERT_TRUE(ValidJunit(junit)) << ReadBytes(junit);
  EXPECT_EQ(XPath(junit, "string(//testcase[@name=\"--before\"]/error/@type)"), "before-failed");
  EXPECT_TRUE(std::regex_search(XPath(junit, "string(//testcase[@name=\"--before\"]/error/@message)"), line));
  EXPECT_TRUE(std::regex_search(ReadBytes(Path("rep/index.html")), line));

  // A command that ends well before the scripts is no failure.
  std::vector<std::string> fine = GetParam();
  fine.insert(fine.end(), {"--before", "true", "a.dat"});
  const RunResult ok = Run(fine);
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.err.find("--before command"), std::string::npos) << ok.err;
}

INSTANTIATE_TEST_SUITE_P(Runs, BeforeFails,
                         ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--xvfb", "--no-wm"},
                                           std::vector<std::string>{"--jobs", "2", "--no-wm"}),
                         [](const auto& p) {
                           return p.param.empty()          ? std::string("ThisDisplay")
                                  : p.param[0] == "--xvfb" ? std::string("PrivateDisplay")
                                                           : std::string("TwoJobs");
                         });

// ---------------------------------------------------------------- a job killed from outside

class KilledJob : public Ci, public ::testing::WithParamInterface<int> {};

// As the out-of-memory killer does: a signal to one job's copy of the runner, not to the
// runner. That job's script failed; the run goes on and fails as a failed script does.
TEST_P(KilledJob, IsThatJobsFailureNamedWithItsSignal) {
  const int sig = GetParam();
  dir.WriteText("slow.dat", "WAIT 30000\n");
  dir.WriteText("quick.dat", "WAIT 10\n");
  test::Child run = Start(
      {TOVAMO_RUN_PATH, "--jobs", "2", "--no-wm", "--junit", "j.xml", "--report", "rep", "slow.dat", "quick.dat"});
  pid_t worker = -1;
  ASSERT_TRUE(xtest::WaitUntil(
      [&] {
        for (pid_t p : Descendants(run.Pid())) {
          const std::string cmdline = ProcFile(p, "cmdline");
          if (cmdline.find("--record") != std::string::npos && cmdline.find("slow.dat") != std::string::npos)
            worker = p;
        }
        return worker > 0;
      },
      20s));
  std::this_thread::sleep_for(300ms);  // into its WAIT
  kill(worker, sig);
  EXPECT_EQ(run.Wait(), 1) << ReadBytes(Path("err.txt"));
  const std::string killed = "killed by signal " + std::to_string(sig) + (sig == SIGKILL ? " (SIGKILL)" : " (SIGTERM)");
  EXPECT_NE(ReadBytes(Path("err.txt")).find("slow.dat was " + killed), std::string::npos) << ReadBytes(Path("err.txt"));
  const std::string junit = Path("j.xml");
  ASSERT_TRUE(ValidJunit(junit)) << ReadBytes(junit);
  EXPECT_EQ(XPath(junit, "string(//testcase[@name=\"slow.dat\"]/failure/@message)"), killed);
  EXPECT_EQ(XPath(junit, "count(//testcase[@name=\"quick.dat\"]/*[self::failure or self::error or self::skipped])"),
            "0");
  EXPECT_NE(ReadBytes(Path("rep/index.html")).find(killed), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledJob, ::testing::Values(SIGKILL, SIGTERM),
                         [](const auto& p) { return p.param == SIGKILL ? "Sigkill" : "Sigterm"; });

// ---------------------------------------------------------------- temporary files

class TemporaryFolder : public Ci, public ::testing::WithParamInterface<bool> {};

// The run keeps its private files in $TMPDIR and takes them along however it ends, a
// kill -9 included.
TEST_P(TemporaryFolder, IsInTmpdirAndGoneAfterTheRunEvenAfterKill9) {
  const bool killed = GetParam();
  Folder("tmp");
  dir.WriteText("w.dat", killed ? "WAIT 30000\n" : "WAIT 500\n");
  test::Child run =
      Start({TOVAMO_RUN_PATH, "--xvfb", "--no-wm", "--before", "exec sleep 600", "w.dat"}, {{"TMPDIR", Path("tmp")}});
  ASSERT_TRUE(xtest::WaitUntil([&] { return !files::Names(Path("tmp")).empty(); }, 20s))
      << "nothing in $TMPDIR: " << ReadBytes(Path("err.txt"));
  if (killed) {
    ASSERT_TRUE(xtest::WaitUntil(
        [&] {
          const std::vector<pid_t> below = Descendants(run.Pid());
          return std::any_of(below.begin(), below.end(),
                             [](pid_t p) { return ProcFile(p, "cmdline").find("--record") != std::string::npos; });
        },
        20s));
    kill(run.Pid(), SIGKILL);
  }
  EXPECT_EQ(run.Wait(), killed ? test::Child::kKilled : 0) << ReadBytes(Path("err.txt"));
  std::set<std::string> left;
  EXPECT_TRUE(xtest::WaitUntil([&] { return (left = files::Names(Path("tmp"))).empty(); }, 10s))
      << "left behind: " << (left.empty() ? "" : *left.begin());
}

INSTANTIATE_TEST_SUITE_P(Ends, TemporaryFolder, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Kill9" : "NormalEnd"; });

}  // namespace
