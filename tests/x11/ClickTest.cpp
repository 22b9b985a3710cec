// Clicks in quick succession into windows without the input focus: under a window
// manager that focuses on click every press is grabbed and replayed, and none of them
// may be lost or land at another point. Registered with openbox and without a window
// manager.
// clang-format off
// Before Xlib: its macros (None, Bool) would break the test framework's headers.
#include <gtest/gtest.h>
// clang-format on

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "desktop/X11Desktop.h"
#include "engine/EventMaker.h"
#include "sjis/Trace.h"
#include "support/Wait.h"
#include "support/XDisplay.h"

namespace {

struct Point {
  int x, y;
  bool operator==(const Point&) const = default;
};
void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << "," << p.y << ")"; }

// Two windows side by side, on a connection of their own, that record their presses.
class TwoWindows {
 public:
  TwoWindows() : d_(XOpenDisplay(nullptr)) {
    if (!d_) return;
    for (int i = 0; i < 2; ++i) {
      const int x = 150 + i * 600;
      const Window w = XCreateSimpleWindow(d_.get(), DefaultRootWindow(d_.get()), x, 200, 500, 400, 0, 0, 0xFFFFFF);
      XSizeHints hints{};
      hints.flags = USPosition | PPosition;
      hints.x = x;
      hints.y = 200;
      XSetWMNormalHints(d_.get(), w, &hints);
      XSelectInput(d_.get(), w, ButtonPressMask);
      XMapWindow(d_.get(), w);
      windows_.push_back(w);
    }
    XSync(d_.get(), False);
  }
  // Mapped, and managed by the window manager if one runs (it sets WM_STATE then);
  // before that it may still hold the pointer for itself.
  bool Ready() const {
    const bool managed = Has(DefaultRootWindow(d_.get()), "_NET_SUPPORTING_WM_CHECK");
    for (const Window w : windows_) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(d_.get(), w, &a) || a.map_state != IsViewable) return false;
      if (managed && !Has(w, "WM_STATE")) return false;
    }
    return true;
  }
  // A point of window i, dx, dy inside its top-left corner, on the root.
  Point At(int i, int dx, int dy) const {
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d_.get(), windows_[static_cast<std::size_t>(i)], DefaultRootWindow(d_.get()), dx, dy, &x, &y,
                          &child);
    return {x, y};
  }
  // Presses seen so far, per window, waiting up to a few seconds for count of them.
  std::vector<std::vector<Point>> Presses(std::size_t count) {
    std::vector<std::vector<Point>> out(windows_.size());
    std::size_t seen = 0;
    test::WaitUntil(
        [&] {
          while (XPending(d_.get())) {
            XEvent e;
            XNextEvent(d_.get(), &e);
            if (e.type != ButtonPress) continue;
            for (std::size_t i = 0; i < windows_.size(); ++i)
              if (e.xbutton.window == windows_[i]) out[i].push_back({e.xbutton.x_root, e.xbutton.y_root});
            ++seen;
          }
          return seen >= count;
        },
        std::chrono::seconds(5), std::chrono::milliseconds(5));
    // Anything beyond the count would be a click too many.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    while (XPending(d_.get())) {
      XEvent e;
      XNextEvent(d_.get(), &e);
      if (e.type == ButtonPress) out[0].push_back({-1, -1});
    }
    return out;
  }
  explicit operator bool() const { return d_ != nullptr; }

 private:
  bool Has(Window w, const char* property) const {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d_.get(), w, XInternAtom(d_.get(), property, False), 0, 1, False, AnyPropertyType, &type,
                       &format, &items, &after, &data);
    if (data) XFree(data);
    return items > 0;
  }

  test::DisplayPtr d_;
  std::vector<Window> windows_;
};

TEST(Clicks, EveryClickIntoAnUnfocusedWindowArrivesAtItsPoint) {
  TwoWindows windows;
  ASSERT_TRUE(windows) << "no X display: run through with-xvfb.sh";
  ASSERT_TRUE(test::WaitUntil([&] { return windows.Ready(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // placed by the window manager
  std::string error;
  std::unique_ptr<desktop::Desktop> desk = desktop::OpenX11Desktop(error);
  ASSERT_TRUE(desk) << error;

  // Alternating windows, so that every click goes to the one without focus.
  constexpr int kClicks = 60;
  std::vector<std::vector<Point>> expected(2);
  trace::Capture quiet;
  CEvent_Maker engine(*desk);
  for (int i = 0; i < kClicks; ++i) {
    const Point p = windows.At(i % 2, 10 + (i * 37) % 480, 10 + (i * 53) % 380);
    expected[static_cast<std::size_t>(i % 2)].push_back(p);
    ASSERT_EQ(engine.ExecuteLine("MOV " + std::to_string(p.x) + "," + std::to_string(p.y)), 0);
    ASSERT_EQ(engine.ExecuteLine("CLK"), 0);
  }
  EXPECT_EQ(windows.Presses(kClicks), expected);
}

}  // namespace
