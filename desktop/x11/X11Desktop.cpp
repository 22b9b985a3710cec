// The real desktop: an X display, reached through the parts below.
#include "desktop/X11Desktop.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "X11Connection.h"
#include "X11Input.h"
#include "X11Screen.h"
#include "X11Windows.h"

namespace desktop {
namespace {

// The displays of the desktops that are open. Xlib's I/O error handler is one for the
// whole process, and its default prints a line and ends the process (with status 1, a
// failed script's); for these displays it returns instead, so that the display's exit
// handler aborts the run. Other connections of the process keep the old handler.
std::vector<Display*> openDisplays;
XIOErrorHandler previousIOErrorHandler = nullptr;

int OnIOError(Display* display) {
  if (std::find(openDisplays.begin(), openDisplays.end(), display) != openDisplays.end()) return 0;
  return previousIOErrorHandler ? previousIOErrorHandler(display) : 0;
}

// Keeps a display among the open ones for as long as it lives. Made before the display's
// own closer and ended after it, so that a loss first noticed while the desktop shuts
// down (the parts give back what they hold, the connection is closed) is handled as
// any other, never by Xlib's default.
class OpenDisplay {
 public:
  explicit OpenDisplay(Display* display) : display_(display) {
    if (!previousIOErrorHandler) previousIOErrorHandler = XSetIOErrorHandler(&OnIOError);
    openDisplays.push_back(display_);
  }
  ~OpenDisplay() {
    openDisplays.erase(std::remove(openDisplays.begin(), openDisplays.end(), display_), openDisplays.end());
  }
  OpenDisplay(const OpenDisplay&) = delete;
  OpenDisplay& operator=(const OpenDisplay&) = delete;

 private:
  Display* display_;
};

class X11Desktop final : public Desktop {
 public:
  explicit X11Desktop(x11::DisplayPtr display)
      : open_(display.get()),
        display_(std::move(display)),
        input_(display_.get()),
        windows_(display_.get()),
        screen_(display_.get()) {
    // Later requests on a broken connection fail instead; the engine stops before its
    // next line and the program reports the lost display.
    XSetIOErrorExitHandler(
        display_.get(), [](Display*, void* data) { static_cast<Desktop*>(data)->RequestAbort(kDisplayLost); }, this);
  }
  X11Desktop(const X11Desktop&) = delete;
  X11Desktop& operator=(const X11Desktop&) = delete;

  int GetSystemMetrics(int index) override {
    if (index == SM_CXSCREEN) return input_.ScreenWidth();
    if (index == SM_CYSCREEN) return input_.ScreenHeight();
    return 0;
  }
  bool IsKeyDown(std::uint8_t vk) override { return input_.IsKeyDown(vk); }
  void Sleep(std::uint32_t milliseconds) override {
    // In short slices, so that a request to stop ends the wait within a moment. Each
    // slice looks at the connection too: a server that went away is noticed now (its
    // I/O error aborts the run), not when the wait is over.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (AbortReason() == kNotAborted) {
      const auto left = end - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) return;
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(20)));
      XPending(display_.get());
    }
  }
  std::vector<TopLevelWindow> EnumTopLevelWindows() override { return windows_.Enumerate(); }
  bool IsIconic(WindowId window) override { return windows_.IsIconic(window); }
  bool GetWindowRect(WindowId window, Rect& out) override { return windows_.GetRect(window, out); }
  bool CaptureScreen(int left, int top, int width, int height, Image& out) override {
    // Black is not what a lost display shows: there is no picture of it.
    return screen_.Capture(left, top, width, height, out) && AbortReason() != kDisplayLost;
  }
  // A round trip: a server that went away is noticed now, and its I/O error aborts the run.
  void CheckConnection() override { XSync(display_.get(), False); }

 protected:
  void SendMouse(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy) override { input_.Mouse(flags, dx, dy); }
  void SendKey(std::uint8_t vk, bool up) override { input_.Key(vk, up); }
  void SendChar(char32_t c) override { input_.Char(c); }
  void EndText() override { input_.EndText(); }

 private:
  OpenDisplay open_;
  // Declared before the parts so that it is closed after they have freed their resources.
  x11::DisplayPtr display_;
  x11::X11Input input_;
  x11::X11Windows windows_;
  x11::X11Screen screen_;
};

}  // namespace

std::unique_ptr<Desktop> OpenX11Desktop(std::string& error) {
  const char* name = std::getenv("DISPLAY");
  x11::DisplayPtr display(XOpenDisplay(name));
  if (!display) {
    error =
        std::string("cannot open X display \"") + (name ? name : "") + "\" (is $DISPLAY set and the X server running?)";
    return nullptr;
  }
  // Every input event goes through XTest; without it no script could drive anything.
  // Asked through the XTest library, which keeps the answer for the display: asked
  // first at the first event instead, on a server that has gone away by then, it would
  // print that the extension is missing.
  int firstEvent = 0;
  int firstError = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(display.get(), &firstEvent, &firstError, &major, &minor)) {
    error = std::string("X display \"") + DisplayString(display.get()) +
            "\" has no XTEST extension, so no input can be sent to it";
    return nullptr;
  }
  return std::make_unique<X11Desktop>(std::move(display));
}

}  // namespace desktop
