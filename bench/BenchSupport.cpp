// What the benchmarks share: a drawn desktop shown on the X display, child processes
// timed to their end, medians and the machine's load.
#include "BenchSupport.h"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <opencv2/imgproc.hpp>

namespace bench {

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// ---------------------------------------------------------------- the screen

// A desktop as people see one: a gradient background and an application window with a
// toolbar, text, buttons, shapes and a chart. Drawn once, deterministically.
cv::Mat DrawScreen(int width, int height) {
  cv::Mat screen(height, width, CV_8UC3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      screen.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(120 + 100 * y / height),
                                             static_cast<uchar>(60 + 80 * x / width), static_cast<uchar>(40));
  const cv::Rect window(140, 90, width - 280, height - 200);
  screen(window).setTo(cv::Scalar(236, 236, 236));
  cv::rectangle(screen, cv::Rect(window.x, window.y, window.width, 34), cv::Scalar(120, 80, 40), cv::FILLED);
  cv::putText(screen, "Inventory - Quarterly Report.xlsx", {window.x + 12, window.y + 24}, cv::FONT_HERSHEY_SIMPLEX,
              0.7, cv::Scalar(255, 255, 255), 1, cv::LINE_AA);
  const char* menus[] = {"File", "Edit", "View", "Insert", "Format", "Tools", "Help"};
  for (int i = 0; i < 7; ++i)
    cv::putText(screen, menus[i], {window.x + 14 + i * 90, window.y + 58}, cv::FONT_HERSHEY_SIMPLEX, 0.55,
                cv::Scalar(30, 30, 30), 1, cv::LINE_AA);
  cv::RNG rng(20240601);
  for (int i = 0; i < 12; ++i) {  // toolbar icons
    const cv::Point c(window.x + 30 + i * 44, window.y + 92);
    const cv::Scalar colour(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255));
    if (i % 3 == 0)
      cv::circle(screen, c, 14, colour, cv::FILLED, cv::LINE_AA);
    else if (i % 3 == 1)
      cv::rectangle(screen, cv::Rect(c.x - 14, c.y - 14, 28, 28), colour, cv::FILLED);
    else
      cv::fillConvexPoly(screen, std::vector<cv::Point>{{c.x, c.y - 15}, {c.x + 15, c.y + 13}, {c.x - 15, c.y + 13}},
                         colour, cv::LINE_AA);
  }
  for (int row = 0; row < 18; ++row) {  // a table of text
    const int y = window.y + 150 + row * 28;
    cv::line(screen, {window.x + 10, y + 8}, {window.x + 900, y + 8}, cv::Scalar(200, 200, 200));
    char text[96];
    std::snprintf(text, sizeof text, "%02d  Item-%04d   %6d pcs   %8.2f EUR   %s", row + 1, rng.uniform(1000, 9999),
                  rng.uniform(1, 99999), rng.uniform(1.0, 9999.0), row % 2 ? "shipped" : "pending");
    cv::putText(screen, text, {window.x + 16, y}, cv::FONT_HERSHEY_SIMPLEX, 0.5, cv::Scalar(20, 20, 20), 1,
                cv::LINE_AA);
  }
  const cv::Rect chart(window.x + 960, window.y + 130, 560, 420);  // a bar chart over a gradient
  for (int y = 0; y < chart.height; ++y)
    screen(cv::Rect(chart.x, chart.y + y, chart.width, 1)).setTo(cv::Scalar(255 - y / 4, 250 - y / 6, 240));
  for (int i = 0; i < 9; ++i) {
    const int h = rng.uniform(40, chart.height - 40);
    cv::rectangle(screen, cv::Rect(chart.x + 20 + i * 60, chart.y + chart.height - h, 40, h),
                  cv::Scalar(60 + i * 20, 140, 220 - i * 15), cv::FILLED);
  }
  const char* buttons[] = {"OK", "Cancel", "Apply"};
  for (int i = 0; i < 3; ++i) {
    const cv::Rect b(window.x + window.width - 380 + i * 120, window.y + window.height - 60, 100, 34);
    cv::rectangle(screen, b, cv::Scalar(210, 210, 210), cv::FILLED);
    cv::rectangle(screen, b, cv::Scalar(90, 90, 90), 1);
    cv::putText(screen, buttons[i], {b.x + 18, b.y + 23}, cv::FONT_HERSHEY_SIMPLEX, 0.6, cv::Scalar(0, 0, 0), 1,
                cv::LINE_AA);
  }
  return screen;
}

// Shows a picture as the background of a window without frame that covers the screen.
Window ShowScreen(Display* d, const cv::Mat& picture) {
  const int screen = DefaultScreen(d);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  const Window w = XCreateWindow(d, DefaultRootWindow(d), 0, 0, static_cast<unsigned>(picture.cols),
                                 static_cast<unsigned>(picture.rows), 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect, &attributes);
  const Pixmap pixmap = XCreatePixmap(d, w, static_cast<unsigned>(picture.cols), static_cast<unsigned>(picture.rows),
                                      static_cast<unsigned>(DefaultDepth(d, screen)));
  cv::Mat bgrx;
  cv::cvtColor(picture, bgrx, cv::COLOR_BGR2BGRA);
  XImage* image = XCreateImage(d, DefaultVisual(d, screen), static_cast<unsigned>(DefaultDepth(d, screen)), ZPixmap, 0,
                               reinterpret_cast<char*>(bgrx.data), static_cast<unsigned>(picture.cols),
                               static_cast<unsigned>(picture.rows), 32, 0);
  GC gc = XCreateGC(d, pixmap, 0, nullptr);
  XPutImage(d, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(picture.cols), static_cast<unsigned>(picture.rows));
  XFreeGC(d, gc);
  image->data = nullptr;  // the pixels belong to the matrix
  XDestroyImage(image);
  XSetWindowBackgroundPixmap(d, w, pixmap);
  XFreePixmap(d, pixmap);
  XMapRaised(d, w);
  XSync(d, False);
  return w;
}

// Runs a program to its end in dir with its output discarded; its exit status.
int Run(const std::vector<std::string>& argv, const std::string& dir) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Median wall time of runs of a job; reports a job that does not succeed.
double TimeRuns(int runs, const char* what, const std::function<int()>& job) {
  std::vector<double> times;
  int failures = 0;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    if (job() != 0) ++failures;
    times.push_back(Since(start));
  }
  if (failures) std::fprintf(stderr, "warning: %s failed in %d of %d runs\n", what, failures, runs);
  return Median(times);
}

// The machine's load: other work on the two cores shows in every figure.
std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace bench
