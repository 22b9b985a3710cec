// tovamo-click-bench: MOV + CLK pairs into windows that log their presses, on the X
// display of $DISPLAY: how long the pairs take and whether every click arrived, at its
// point, in its window. The clicks alternate between four windows, so that under a
// window manager that focuses on click every click lands on a window without focus.
//
//   tovamo-click-bench [--clicks N] [--runs R] [--load] [--baseline-only]
//
// Each run clicks with the X11 backend as the engine drives it (MOV x,y then CLK), and,
// side by side, with the fixed 10 ms pause after every button event that the backend
// used before (XTest, sync, pause: the old code path, kept here as the peer). --load
// keeps both cores busy with two spinning child processes during the clicks; they end
// with the run.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "desktop/Desktop.h"
#include "desktop/X11Desktop.h"
#include "engine/EventMaker.h"
#include "sjis/Trace.h"

namespace {

using Clock = std::chrono::steady_clock;

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

struct Target {
  int window;  // index into the windows
  int x, y;    // root position
};

struct Press {
  Window window;
  int x, y;
};

// Four windows in a square, each reporting its button presses.
class Windows {
 public:
  explicit Windows(Display* d) : d_(d) {
    for (int i = 0; i < 4; ++i) {
      const int x = 200 + (i % 2) * 520, y = 150 + (i / 2) * 380;
      const Window w = XCreateSimpleWindow(d_, DefaultRootWindow(d_), x, y, 480, 330, 0, 0, 0xE0E0E0);
      XSelectInput(d_, w, ButtonPressMask | StructureNotifyMask | ExposureMask);
      XStoreName(d_, w, ("click target " + std::to_string(i)).c_str());
      // Placed where asked, so that the four never overlap.
      XSizeHints hints{};
      hints.flags = USPosition | PPosition;
      hints.x = x;
      hints.y = y;
      XSetWMNormalHints(d_, w, &hints);
      XMapWindow(d_, w);
      windows_.push_back(w);
    }
    XSync(d_, False);
    // Mapped, and framed by the window manager if one runs (it sets WM_STATE when it
    // manages a window); until then it may still hold the pointer for itself.
    const Atom wmState = XInternAtom(d_, "WM_STATE", False);
    const bool managed = WindowManagerRuns();
    for (int round = 0; round < 1000 && !(AllViewable() && (!managed || AllHave(wmState))); ++round)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Drain();
  }
  ~Windows() {
    for (const Window w : windows_) XDestroyWindow(d_, w);
    XSync(d_, False);
  }
  Windows(const Windows&) = delete;
  Windows& operator=(const Windows&) = delete;

  // A point inside window i, on the root, away from its border.
  Target RandomPoint(int i, std::mt19937& rng) const {
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(d_, windows_[static_cast<std::size_t>(i)], DefaultRootWindow(d_), 0, 0, &rx, &ry, &child);
    std::uniform_int_distribution<int> dx(5, 474), dy(5, 324);
    return {i, rx + dx(rng), ry + dy(rng)};
  }
  std::vector<Press> Drain() {
    std::vector<Press> presses;
    XSync(d_, False);
    while (XPending(d_)) {
      XEvent e;
      XNextEvent(d_, &e);
      if (e.type == ButtonPress) presses.push_back({e.xbutton.window, e.xbutton.x_root, e.xbutton.y_root});
    }
    return presses;
  }
  Window At(int i) const { return windows_[static_cast<std::size_t>(i)]; }

 private:
  bool WindowManagerRuns() const {
    const Atom check = XInternAtom(d_, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d_, DefaultRootWindow(d_), check, 0, 1, False, AnyPropertyType, &type, &format, &items, &after,
                       &data);
    if (data) XFree(data);
    return items > 0;
  }
  bool AllHave(Atom property) const {
    for (const Window w : windows_) {
      Atom type = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      XGetWindowProperty(d_, w, property, 0, 2, False, AnyPropertyType, &type, &format, &items, &after, &data);
      if (data) XFree(data);
      if (items == 0) return false;
    }
    return true;
  }
  bool AllViewable() const {
    for (const Window w : windows_) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(d_, w, &a) || a.map_state != IsViewable) return false;
    }
    return true;
  }
  Display* d_;
  std::vector<Window> windows_;
};

// Two children that spin until killed: both cores busy.
class Load {
 public:
  explicit Load(bool on) {
    if (!on) return;
    for (int i = 0; i < 2; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        alarm(120);  // never outlives a forgotten benchmark
        volatile unsigned long spin = 0;
        for (;;) spin = spin + 1;
      }
      if (pid > 0) children_.push_back(pid);
    }
  }
  ~Load() {
    for (const pid_t pid : children_) kill(pid, SIGKILL);
    for (const pid_t pid : children_) waitpid(pid, nullptr, 0);
  }
  Load(const Load&) = delete;
  Load& operator=(const Load&) = delete;

 private:
  std::vector<pid_t> children_;
};

struct Outcome {
  double ms = 0;
  int lost = 0;
  int misplaced = 0;
};

Outcome Judge(const std::vector<Target>& targets, const std::vector<Press>& presses, const Windows& windows,
              double ms) {
  Outcome out{ms, 0, 0};
  std::vector<bool> hit(targets.size(), false);
  for (const Press& p : presses) {
    bool matched = false;
    for (std::size_t i = 0; i < targets.size() && !matched; ++i)
      if (!hit[i] && p.x == targets[i].x && p.y == targets[i].y && p.window == windows.At(targets[i].window)) {
        hit[i] = true;
        matched = true;
      }
    if (!matched) ++out.misplaced;
  }
  const int delivered = static_cast<int>(presses.size());
  out.lost = std::max(0, static_cast<int>(targets.size()) - delivered);
  return out;
}

// The backend as scripts drive it.
double ClickWithEngine(desktop::Desktop& desk, const std::vector<Target>& targets) {
  CEvent_Maker engine(desk);
  const Clock::time_point start = Clock::now();
  for (const Target& t : targets) {
    engine.ExecuteLine("MOV " + std::to_string(t.x) + "," + std::to_string(t.y));
    engine.ExecuteLine("CLK");
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The peer: what the backend did before, a sync and a fixed 10 ms pause after every
// button event.
double ClickWithFixedPause(Display* d, const std::vector<Target>& targets) {
  const Clock::time_point start = Clock::now();
  for (const Target& t : targets) {
    XTestFakeMotionEvent(d, DefaultScreen(d), t.x, t.y, CurrentTime);
    XSync(d, False);
    for (const Bool down : {True, False}) {
      XTestFakeButtonEvent(d, Button1, down, CurrentTime);
      XSync(d, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int clicks = 200, runs = 10;
  bool load = false, baselineOnly = false, engineOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--clicks" && i + 1 < argc)
      clicks = std::atoi(argv[++i]);
    else if (a == "--runs" && i + 1 < argc)
      runs = std::atoi(argv[++i]);
    else if (a == "--load")
      load = true;
    else if (a == "--baseline-only")
      baselineOnly = true;
    else if (a == "--engine-only")
      engineOnly = true;
    else {
      std::fprintf(stderr,
                   "usage: tovamo-click-bench [--clicks N] [--runs R] [--load] [--baseline-only|--engine-only]\n");
      return 2;
    }
  }
  trace::Capture quiet;  // the engine's traces are not the point here
  std::string error;
  std::unique_ptr<desktop::Desktop> desk = desktop::OpenX11Desktop(error);
  DisplayPtr peer(XOpenDisplay(nullptr));
  DisplayPtr windowsDisplay(XOpenDisplay(nullptr));
  if (!desk || !peer || !windowsDisplay) {
    std::fprintf(stderr, "tovamo-click-bench: no display (%s)\n", error.c_str());
    return 2;
  }
  Windows windows(windowsDisplay.get());
  std::mt19937 rng(20261216);
  std::vector<double> engineMs, peerMs;
  int engineLost = 0, engineMisplaced = 0, peerLost = 0, peerMisplaced = 0;
  std::printf("%d MOV+CLK pairs into four windows, alternating, %s\n", clicks,
              load ? "both cores loaded" : "no extra load");
  std::printf("run  this backend: ms lost misplaced | fixed 10 ms pause: ms lost misplaced\n");
  {
    // A first click into each window, not counted: the window manager's first focus
    // changes after start-up can take it much longer than any later one.
    std::vector<Target> warmUp;
    for (int i = 0; i < 4; ++i) warmUp.push_back(windows.RandomPoint(i, rng));
    ClickWithEngine(*desk, warmUp);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    windows.Drain();
  }
  for (int run = 0; run < runs; ++run) {
    std::vector<Target> targets;
    for (int i = 0; i < clicks; ++i)
      targets.push_back(windows.RandomPoint(i % 4 == 0 ? 0 : i % 4 == 1 ? 3 : i % 4 == 2 ? 1 : 2, rng));
    Outcome mine{}, old{};
    if (!baselineOnly) {
      windows.Drain();
      double ms;
      {
        Load busy(load);
        ms = ClickWithEngine(*desk, targets);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      mine = Judge(targets, windows.Drain(), windows, ms);
      engineMs.push_back(mine.ms);
      engineLost += mine.lost;
      engineMisplaced += mine.misplaced;
    }
    if (!engineOnly) {
      windows.Drain();
      double ms;
      {
        Load busy(load);
        ms = ClickWithFixedPause(peer.get(), targets);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      old = Judge(targets, windows.Drain(), windows, ms);
      peerMs.push_back(old.ms);
      peerLost += old.lost;
      peerMisplaced += old.misplaced;
    }
    std::printf("%3d  %8.0f %4d %9d | %8.0f %4d %9d\n", run + 1, mine.ms, mine.lost, mine.misplaced, old.ms, old.lost,
                old.misplaced);
    std::fflush(stdout);
  }
  const double a = Median(engineMs), b = Median(peerMs);
  std::printf("median ms: this backend %.0f, fixed pause %.0f", a, b);
  if (a > 0 && b > 0) std::printf(", %.1fx faster", b / a);
  std::printf("\nin all runs: this backend %d lost, %d misplaced; fixed pause %d lost, %d misplaced\n", engineLost,
              engineMisplaced, peerLost, peerMisplaced);
  return 0;
}
