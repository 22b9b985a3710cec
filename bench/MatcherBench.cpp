// tovamo-matcher-bench: the exact template search against the matcher it replaced,
// and the start-up of tovamo-run, side by side in one run on the X display of $DISPLAY
// (run it through bench/run-matcher-bench.sh, which starts private servers).
//
//   1. In process: the search of a whole captured screen with 32, 64 and 128-pixel
//      templates that are there as an exact copy, that are there only approximately
//      (recoloured: no exact copy) and that are not there at all; the matcher of this
//      build against the banded matcher before it (bench/BaselineMatcher.cpp), runs
//      alternating, same process, same tuning.
//   2. Whole processes: tovamo-run with an empty script against xdotool mousemove, and
//      tovamo-run with a one-line IMG_F against a python3 cv2 script that takes its
//      screenshot with ImageMagick's import.
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "BaselineMatcher.h"
#include "BenchSupport.h"
#include "desktop/TemplateMatcher.h"
#include "desktop/X11Desktop.h"
#include "engine/EventMaker.h"
#include "sjis/Trace.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Since;

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

enum class Kind { ExactCopy, NoExactCopy, Absent };
const char* Name(Kind k) {
  return k == Kind::ExactCopy ? "exact copy" : k == Kind::NoExactCopy ? "no exact copy" : "absent";
}

cv::Mat MakeTemplate(const cv::Mat& screen, int size, cv::Point at, Kind kind) {
  cv::Mat t = screen(cv::Rect(at.x, at.y, size, size)).clone();
  if (kind == Kind::NoExactCopy) t.convertTo(t, CV_8U, 0.9, 12);  // another theme: darker, lifted
  if (kind == Kind::Absent) cv::RNG(static_cast<std::uint64_t>(size)).fill(t, cv::RNG::UNIFORM, 0, 256);
  return t;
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

void MeasureSearches(const desktop::Image& screen, const std::string& dir, int runs) {
  const cv::Mat picture(screen.height, screen.width, CV_8UC3, const_cast<std::uint8_t*>(screen.pixels.data()));
  const struct {
    int size;
    cv::Point at;
  } placements[] = {{32, {330, 166}}, {64, {150, 95}}, {128, {1200, 470}}};
  desktop::TemplateMatcher matcher;
  bench::BaselineMatcher baseline;
  std::printf("Search of the whole %dx%d screen (match only), median of %d runs, milliseconds\n\n", screen.width,
              screen.height, runs);
  std::printf("%-8s %-14s | %10s %10s | %8s | %s\n", "template", "case", "this build", "before", "speed-up", "answers");
  for (const Kind kind : {Kind::ExactCopy, Kind::NoExactCopy, Kind::Absent})
    for (const auto& p : placements) {
      const cv::Mat templ = MakeTemplate(picture, p.size, p.at, kind);
      const std::string file = dir + "/t.bmp";
      cv::imwrite(file, templ);
      matcher.LoadTemplate(file);
      std::vector<double> ours, theirs;
      desktop::MatchResult a, b;
      for (int i = 0; i < runs; ++i) {
        auto t = Clock::now();
        matcher.Match(screen, a);
        ours.push_back(Since(t));
        t = Clock::now();
        baseline.Match(templ, screen, b);
        theirs.push_back(Since(t));
      }
      const double mine = Median(ours), before = Median(theirs);
      char answers[96];
      std::snprintf(answers, sizeof answers, a.x == b.x && a.y == b.y ? "same (%d,%d)" : "(%d,%d) vs (%d,%d)", a.x, a.y,
                    b.x, b.y);
      std::printf("%5d px  %-14s | %10.2f %10.2f | %7.1fx | %s\n", p.size, Name(kind), mine, before, before / mine,
                  answers);
    }
  std::printf("\n");
}

void MeasureProcesses(const std::string& dir, int runs) {
  std::ofstream(dir + "/empty.dat") << "";
  std::ofstream(dir + "/img.dat") << "IMG_F 1,0,0,9999,9999,90.0\n";
  std::ofstream(dir + "/shot.py") << kPythonSearch;
  // Alternating, so that a change of load hits both.
  std::vector<double> empty, xdotool, img, python;
  for (int i = 0; i < runs; ++i) {
    empty.push_back(bench::TimeRuns(1, "tovamo-run empty", [&] {
      return bench::Run({TOVAMO_RUN_PATH, "empty.dat"}, dir);
    }));
    xdotool.push_back(bench::TimeRuns(1, "xdotool", [&] {
      return bench::Run({"xdotool", "mousemove", "10", "10"}, dir);
    }));
  }
  const int slowRuns = std::max(3, runs / 4);
  for (int i = 0; i < slowRuns; ++i) {
    img.push_back(bench::TimeRuns(1, "tovamo-run IMG_F", [&] {
      return bench::Run({TOVAMO_RUN_PATH, "img.dat"}, dir);
    }));
    python.push_back(bench::TimeRuns(1, "python3 cv2", [&] {
      return bench::Run({"/usr/bin/python3", "shot.py", "Images/1.bmp"}, dir);
    }));
  }
  std::printf("Whole processes, milliseconds (medians)\n\n");
  std::printf("%-52s %8.1f  (%d runs)\n", "tovamo-run, empty script", Median(empty), runs);
  std::printf("%-52s %8.1f\n", "xdotool mousemove 10 10", Median(xdotool));
  std::printf("%-52s %8.1f  (%d runs)\n", "tovamo-run, one line IMG_F, 64 px, whole screen", Median(img), slowRuns);
  std::printf("%-52s %8.1f\n", "python3 cv2 + import -window root, the same search", Median(python));
  std::printf("\ntovamo-run start-up: %.2f x xdotool's (target: at most 2)\n", Median(empty) / Median(xdotool));
  std::printf("tovamo-run IMG_F: %.1f x faster than python3 cv2 + import (target: at least 10)\n\n",
              Median(python) / Median(img));
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 15, processRuns = 40;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--process-runs") == 0 && i + 1 < argc) {
      processRuns = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fputs("Usage: tovamo-matcher-bench [--runs N] [--process-runs N]  (on a private X server)\n", stderr);
      return 2;
    }
  }
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  std::string error;
  std::unique_ptr<desktop::Desktop> desk = desktop::OpenX11Desktop(error);
  if (!display || !desk) {
    std::fputs("tovamo-matcher-bench: cannot open the X display\n", stderr);
    return 2;
  }
  Display* d = display.get();
  desktop::TuneProcessForSearches();
  char pattern[] = "/tmp/tovamo-matcher-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  std::filesystem::create_directory(dir + "/Images");
  const Window shown =
      bench::ShowScreen(d, bench::DrawScreen(DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))));
  std::printf("Load average at the start: %s\n\n", bench::LoadAverage().c_str());

  desktop::Image screen;
  {
    trace::Capture quiet;
    CEvent_Maker engine(*desk);
    engine.CaptureScreenRect(screen, SearchRect{0, 0, 9999, 9999});
  }
  const cv::Mat picture(screen.height, screen.width, CV_8UC3, screen.pixels.data());
  cv::imwrite(dir + "/Images/1.bmp", picture(cv::Rect(150, 95, 64, 64)));
  MeasureSearches(screen, dir, runs);
  MeasureProcesses(dir, processRuns);

  std::printf("Load average at the end: %s\n", bench::LoadAverage().c_str());
  XDestroyWindow(d, shown);
  XSync(d, False);
  std::filesystem::remove_all(dir);
  return 0;
}
