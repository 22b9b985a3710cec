// What the benchmarks share: a drawn desktop shown on the X display, child processes
// timed to their end, medians and the machine's load.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start);
double Median(std::vector<double> v);

// A desktop as people see one: a gradient background and an application window with a
// toolbar, text, buttons, shapes and a chart. Drawn deterministically.
cv::Mat DrawScreen(int width, int height);
// Shows the picture in a frameless window over the whole screen; its id.
Window ShowScreen(Display* d, const cv::Mat& picture);

// Runs a program to its end in dir with its output discarded; its exit status.
int Run(const std::vector<std::string>& argv, const std::string& dir);
// Median wall time of runs of a job, milliseconds; reports a job that does not succeed.
double TimeRuns(int runs, const char* what, const std::function<int()>& job);

// The load average of the machine: "1 min, 5 min, 15 min".
std::string LoadAverage();

}  // namespace bench
