// The real desktop: an X display, reached through the parts below.
#include "desktop/X11Desktop.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "X11Connection.h"
#include "X11Input.h"
#include "X11Screen.h"
#include "X11Windows.h"

namespace desktop {
namespace {

class X11Desktop final : public Desktop {
 public:
  explicit X11Desktop(x11::DisplayPtr display)
      : display_(std::move(display)), input_(display_.get()), windows_(display_.get()), screen_(display_.get()) {}

  int GetSystemMetrics(int index) override {
    if (index == SM_CXSCREEN) return input_.ScreenWidth();
    if (index == SM_CYSCREEN) return input_.ScreenHeight();
    return 0;
  }
  bool IsKeyDown(std::uint8_t vk) override { return input_.IsKeyDown(vk); }
  void Sleep(std::uint32_t milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
  std::vector<TopLevelWindow> EnumTopLevelWindows() override { return windows_.Enumerate(); }
  bool IsIconic(WindowId window) override { return windows_.IsIconic(window); }
  bool GetWindowRect(WindowId window, Rect& out) override { return windows_.GetRect(window, out); }
  bool CaptureScreen(int left, int top, int width, int height, Image& out) override {
    return screen_.Capture(left, top, width, height, out);
  }

 protected:
  void SendMouse(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy) override { input_.Mouse(flags, dx, dy); }
  void SendKey(std::uint8_t vk, bool up) override { input_.Key(vk, up); }

 private:
  // Declared first so that it is closed last, after the parts have freed their resources.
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
  int opcode = 0;
  int firstEvent = 0;
  int firstError = 0;
  if (!XQueryExtension(display.get(), "XTEST", &opcode, &firstEvent, &firstError)) {
    error = std::string("X display \"") + DisplayString(display.get()) +
            "\" has no XTEST extension, so no input can be sent to it";
    return nullptr;
  }
  return std::make_unique<X11Desktop>(std::move(display));
}

}  // namespace desktop
