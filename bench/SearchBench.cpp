// tovamo-bench: how fast the image and window searches are, side by side with what a
// straightforward tool does, on the X display of $DISPLAY (run it through
// bench/run-bench.sh, which starts a private 1920x1080 server).
//
//   1. The image search inside one process: the engine's FindImageOnScreen with 32, 64
//      and 128-pixel templates over the whole screen, split into capture, template load
//      and match; against a fresh XGetImage + cv::matchTemplate + cv::minMaxLoc with
//      OpenCV's default allocation, measured first, before anything is tuned.
//   2. Whole commands: tovamo-run with a one-line IMG_F script against a python3 cv2
//      script that takes the screenshot with ImageMagick's import; tovamo-run with 20
//      CHK_WIND lines against 20 calls of xdotool search --name, with 500 windows open.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "desktop/TemplateMatcher.h"
#include "desktop/X11Desktop.h"
#include "engine/EventMaker.h"
#include "sjis/Trace.h"

using bench::Clock;
using bench::DrawScreen;
using bench::LoadAverage;
using bench::Median;
using bench::Run;
using bench::ShowScreen;
using bench::Since;
using bench::TimeRuns;

namespace {

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

}  // namespace

namespace {

// ---------------------------------------------------------------- in-process image search

struct Split {
  double capture = 0;
  double load = 0;
  double match = 0;
  double total = 0;
};

struct Sample {
  std::vector<double> capture, load, match, total;
  void Add(const Split& s) {
    capture.push_back(s.capture);
    load.push_back(s.load);
    match.push_back(s.match);
    total.push_back(s.total);
  }
  Split Medians() const { return {Median(capture), Median(load), Median(match), Median(total)}; }
};

// What a straightforward tool does: a fresh XGetImage of the whole screen, the template
// read, cv::matchTemplate and cv::minMaxLoc, all with OpenCV's default allocation.
Split NaiveSearch(Display* d, const std::string& path, cv::Point& found) {
  Split s;
  const auto start = Clock::now();
  const int width = DisplayWidth(d, DefaultScreen(d));
  const int height = DisplayHeight(d, DefaultScreen(d));
  XImage* image = XGetImage(d, DefaultRootWindow(d), 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  cv::Mat screen;
  cv::cvtColor(cv::Mat(height, width, CV_8UC4, image->data, static_cast<std::size_t>(image->bytes_per_line)), screen,
               cv::COLOR_BGRA2BGR);
  XDestroyImage(image);
  s.capture = Since(start);
  auto t = Clock::now();
  const cv::Mat templ = cv::imread(path, cv::IMREAD_ANYCOLOR);
  s.load = Since(t);
  t = Clock::now();
  cv::Mat scores;
  cv::matchTemplate(screen, templ, scores, cv::TM_CCORR_NORMED);
  double best = 0;
  cv::minMaxLoc(scores, nullptr, &best, nullptr, &found);
  s.match = Since(t);
  s.total = Since(start);
  return s;
}

// The engine's search, whole and in its three parts.
Split EngineSearch(CEvent_Maker& engine, desktop::TemplateMatcher& matcher, const std::string& scriptPath,
                   const std::string& path, cv::Point& found) {
  Split s;
  const SearchRect whole{0, 0, 9999, 9999};
  int x = 0, y = 0;
  double score = 0;
  trace::Capture quiet;
  auto t = Clock::now();
  engine.FindImageOnScreen(&x, &y, &score, &whole, scriptPath.c_str());
  s.total = Since(t);
  found = {x - matcher.TemplateWidth() / 2, y - matcher.TemplateHeight() / 2};
  desktop::Image image;
  t = Clock::now();
  engine.CaptureScreenRect(image, whole);
  s.capture = Since(t);
  t = Clock::now();
  matcher.LoadTemplate(path);
  s.load = Since(t);
  desktop::MatchResult result;
  t = Clock::now();
  matcher.Match(image, result);
  s.match = Since(t);
  return s;
}

struct TemplatePlacement {
  int size;
  cv::Point at;  // top-left corner on the drawn screen
};

// ---------------------------------------------------------------- windows

// Opens count managed windows from one connection and waits until the manager framed
// them all. Titles "Bench window NNN" with a Japanese word after some of them.
std::vector<Window> OpenWindows(Display* d, int count) {
  std::vector<Window> windows;
  const Atom netWmName = XInternAtom(d, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const Atom wmState = XInternAtom(d, "WM_STATE", False);
  for (int i = 0; i < count; ++i) {
    const Window w =
        XCreateSimpleWindow(d, DefaultRootWindow(d), (i * 37) % 1600, (i * 23) % 900, 220, 120, 0, 0, 0xF0F0F0);
    char title[64];
    std::snprintf(title, sizeof title, "Bench window %03d%s", i, i % 3 ? "" : " \xE8\xA8\xAD\xE5\xAE\x9A");
    XStoreName(d, w, title);
    XChangeProperty(d, w, netWmName, utf8, 8, PropModeReplace, reinterpret_cast<unsigned char*>(title),
                    static_cast<int>(std::strlen(title)));
    XMapWindow(d, w);
    windows.push_back(w);
  }
  XSync(d, False);
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  for (Window w : windows) {
    for (;;) {
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      XGetWindowProperty(d, w, wmState, 0, 2, False, wmState, &type, &format, &items, &after, &data);
      if (data) XFree(data);
      if (type == wmState || Clock::now() > deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return windows;
}

const char kPythonSearch[] =
    "import subprocess, sys\n"
    "import cv2\n"
    "subprocess.run(['import', '-window', 'root', 'screen.png'], check=True)\n"
    "screen = cv2.imread('screen.png', cv2.IMREAD_COLOR)\n"
    "templ = cv2.imread(sys.argv[1], cv2.IMREAD_COLOR)\n"
    "scores = cv2.matchTemplate(screen, templ, cv2.TM_CCORR_NORMED)\n"
    "_, best, _, (x, y) = cv2.minMaxLoc(scores)\n"
    "print(x + templ.shape[1] // 2, y + templ.shape[0] // 2, best)\n"
    "sys.exit(0 if best > 0.9 else 1)\n";

void Usage() {
  std::fputs(
      "Usage: tovamo-bench [--runs N]\n"
      "Runs on $DISPLAY, which should be a private 1920x1080 server with a window\n"
      "manager: use bench/run-bench.sh. Needs /usr/bin/python3 with cv2\n"
      "(python3-opencv), ImageMagick's import and xdotool for the comparisons.\n",
      stdout);
}

// Writes the templates, cut from what the screen really shows, as Images/<size>.bmp.
void SaveTemplates(Display* d, const std::string& dir, const std::vector<TemplatePlacement>& placements) {
  const int width = DisplayWidth(d, DefaultScreen(d));
  const int height = DisplayHeight(d, DefaultScreen(d));
  XImage* shot = XGetImage(d, DefaultRootWindow(d), 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                           AllPlanes, ZPixmap);
  cv::Mat screen;
  cv::cvtColor(cv::Mat(height, width, CV_8UC4, shot->data, static_cast<std::size_t>(shot->bytes_per_line)), screen,
               cv::COLOR_BGRA2BGR);
  XDestroyImage(shot);
  for (const TemplatePlacement& placement : placements)
    cv::imwrite(dir + "/Images/" + std::to_string(placement.size) + ".bmp",
                screen(cv::Rect(placement.at.x, placement.at.y, placement.size, placement.size)));
}

// First, the searches inside this process. The naive one runs before the
// matcher tunes the process's memory. False when the desktop cannot be opened.
bool MeasureInProcess(Display* d, const std::string& dir, const std::vector<TemplatePlacement>& placements, int runs) {
  std::vector<Split> naive, ours;
  for (const TemplatePlacement& placement : placements) {
    Sample sample;
    cv::Point found;
    for (int i = 0; i < runs; ++i)
      sample.Add(NaiveSearch(d, dir + "/Images/" + std::to_string(placement.size) + ".bmp", found));
    if (found != placement.at)
      std::fprintf(stderr, "warning: the naive search found the %d-px template elsewhere\n", placement.size);
    naive.push_back(sample.Medians());
  }
  std::string error;
  std::unique_ptr<desktop::Desktop> desk = desktop::OpenX11Desktop(error);
  if (!desk) {
    std::fprintf(stderr, "tovamo-bench: %s\n", error.c_str());
    return false;
  }
  desktop::TemplateMatcher matcher;
  CEvent_Maker engine(*desk, &matcher);
  for (const TemplatePlacement& placement : placements) {
    Sample sample;
    cv::Point found;
    const std::string n = std::to_string(placement.size);
    for (int i = 0; i < runs; ++i)
      sample.Add(EngineSearch(engine, matcher, "Images\\" + n + ".bmp", "Images/" + n + ".bmp", found));
    if (found != placement.at)
      std::fprintf(stderr, "warning: FindImageOnScreen found the %d-px template elsewhere\n", placement.size);
    ours.push_back(sample.Medians());
  }
  std::printf("Full-screen image search on %dx%d, median of %d runs, milliseconds\n\n",
              DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)), runs);
  std::printf("%-9s | %-41s | %-41s | %s\n", "", "FindImageOnScreen", "naive (XGetImage + matchTemplate)", "ratio");
  std::printf("%-9s | %9s %9s %9s %9s | %9s %9s %9s %9s |\n", "template", "capture", "load", "match", "total",
              "capture", "load", "match", "total");
  for (std::size_t i = 0; i < placements.size(); ++i)
    std::printf("%4d px   | %9.1f %9.1f %9.1f %9.1f | %9.1f %9.1f %9.1f %9.1f | %.3f\n", placements[i].size,
                ours[i].capture, ours[i].load, ours[i].match, ours[i].total, naive[i].capture, naive[i].load,
                naive[i].match, naive[i].total, ours[i].total / naive[i].total);
  std::printf("\n64-px search: %.3f x the naive reference (target: at most 0.25)\n\n", ours[1].total / naive[1].total);
  return true;
}

// Then whole commands, each a fresh process. The drawn screen is hidden before the
// 500 windows open.
void MeasureCommands(Display* d, const std::string& dir, Window shown, int runs) {
  std::ofstream(dir + "/img.dat") << "IMG_F 64,0,0,9999,9999,90.0\n";
  std::ofstream(dir + "/shot.py") << kPythonSearch;
  const double runImage = TimeRuns(runs, "tovamo-run IMG_F", [&] { return Run({TOVAMO_RUN_PATH, "img.dat"}, dir); });
  const double python = TimeRuns(runs, "python3 cv2", [&] {
    return Run({"/usr/bin/python3", "shot.py", "Images/64.bmp"}, dir);
  });

  XUnmapWindow(d, shown);
  const std::vector<Window> windows = OpenWindows(d, 500);
  std::string script;
  std::vector<std::string> titles;
  for (int i = 0; i < 20; ++i) {
    char title[32];
    std::snprintf(title, sizeof title, "Bench window %03d", i * 25 + 7);
    titles.push_back(title);
    script += std::string("CHK_WIND ") + title + "\n";
  }
  std::ofstream(dir + "/wind.dat") << script;
  const double runWindows = TimeRuns(runs, "tovamo-run CHK_WIND", [&] {
    return Run({TOVAMO_RUN_PATH, "wind.dat"}, dir);
  });
  // xdotool walks every window of the tree with a round trip each: seconds per call.
  const int xdotoolRuns = std::min(runs, 3);
  const double xdotool = TimeRuns(xdotoolRuns, "xdotool search", [&] {
    int failed = 0;
    for (const std::string& title : titles) failed += Run({"xdotool", "search", "--name", title}, dir) != 0;
    return failed;
  });
  for (Window w : windows) XDestroyWindow(d, w);
  XSync(d, False);

  std::printf("Whole commands, median of %d runs, milliseconds\n\n", runs);
  std::printf("%-58s %9.1f\n", "tovamo-run, one line IMG_F 64 px over the whole screen", runImage);
  std::printf("%-58s %9.1f\n", "python3 cv2 script, screenshot by import -window root", python);
  std::printf("%-58s %9.1f\n", "tovamo-run, 20 lines CHK_WIND, 500 windows open", runWindows);
  std::printf("%-58s %9.1f  (median of %d)\n\n", "20 x xdotool search --name, 500 windows open", xdotool, xdotoolRuns);
  std::printf("tovamo-run IMG_F is %.1f x faster than python (target: at least 3)\n", python / runImage);
  std::printf("tovamo-run 20 x CHK_WIND is %.1f x faster than 20 xdotool calls (target: at least 2)\n",
              xdotool / runWindows);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 9;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      Usage();
      return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
    }
  }
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) {
    std::fputs("tovamo-bench: cannot open the X display\n", stderr);
    return 2;
  }
  Display* d = display.get();
  char pattern[] = "/tmp/tovamo-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  std::filesystem::create_directory(dir + "/Images");
  std::filesystem::current_path(dir);  // the engine reads Images\N.bmp from here
  const Window shown = ShowScreen(d, DrawScreen(DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))));
  const std::vector<TemplatePlacement> placements = {{32, {330, 166}}, {64, {150, 95}}, {128, {1200, 470}}};
  SaveTemplates(d, dir, placements);

  std::printf("Load average at the start: %s\n", LoadAverage().c_str());
  const bool measured = MeasureInProcess(d, dir, placements, runs);
  if (measured) MeasureCommands(d, dir, shown, runs);
  std::printf("Load average at the end: %s\n", LoadAverage().c_str());

  XDestroyWindow(d, shown);
  XSync(d, False);
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return measured ? 0 : 2;
}
