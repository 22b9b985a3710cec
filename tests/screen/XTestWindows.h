// Windows that the real-X tests make for themselves, on a connection of their own: titled
// windows that the window manager frames, and pictures shown at a known place.
#pragma once

// Before Xlib: its macros (None, Bool) would break the test framework's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "desktop/Desktop.h"
#include "desktop/Image.h"
#include "support/Wait.h"
#include "support/XDisplay.h"

namespace xtest {

using test::DisplayPtr;
using test::WaitUntil;

inline Atom Intern(Display* d, const char* name) { return XInternAtom(d, name, False); }

// The 32-bit items of a property; empty when it is not set.
inline std::vector<long> LongProperty(Display* d, Window w, const char* name) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<long> out;
  if (XGetWindowProperty(d, w, Intern(d, name), 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                         &data) == Success &&
      data && format == 32) {
    const long* items = reinterpret_cast<const long*>(data);
    out.assign(items, items + count);
  }
  if (data) XFree(data);
  return out;
}

// True while a window manager runs on the display: it names its check window on the root.
inline bool WindowManagerRuns(Display* d) {
  return !LongProperty(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK").empty();
}

// A top-level window of the test's own. Destroyed with the object.
class TestWindow {
 public:
  TestWindow(Display* d, int x, int y, int width, int height, bool overrideRedirect = false)
      : d_(d), width_(width), height_(height) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = overrideRedirect ? True : False;
    attributes.background_pixel = WhitePixel(d, DefaultScreen(d));
    attributes.event_mask = StructureNotifyMask | ButtonPressMask;
    w_ = XCreateWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                       CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask,
                       &attributes);
    // Where the test put it, not where the window manager would like it.
    XSizeHints hints{};
    hints.flags = USPosition | PPosition;
    hints.x = x;
    hints.y = y;
    XSetWMNormalHints(d, w_, &hints);
  }
  ~TestWindow() {
    XDestroyWindow(d_, w_);
    XSync(d_, False);
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  Window id() const { return w_; }

  void SetText(const char* property, const char* type, const std::string& bytes) {
    XChangeProperty(d_, w_, Intern(d_, property), Intern(d_, type), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  }
  // WM_NAME as compound text, made by Xlib from UTF-8.
  void SetCompoundTextName(const std::string& utf8) {
    std::string copy = utf8;
    char* list[] = {copy.data()};
    XTextProperty property{};
    ASSERT_EQ(Xutf8TextListToTextProperty(d_, list, 1, XCompoundTextStyle, &property), Success);
    ASSERT_EQ(property.encoding, Intern(d_, "COMPOUND_TEXT"));
    XSetWMName(d_, w_, &property);
    XFree(property.value);
  }
  // Asks the window manager for no decorations: the frame is then the window itself
  // plus the frame's border.
  void Undecorate() {
    const long hints[5] = {2 /* decorations flag */, 0, 0, 0, 0};
    const Atom motif = Intern(d_, "_MOTIF_WM_HINTS");
    XChangeProperty(d_, w_, motif, motif, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(hints), 5);
  }

  // Maps the window and waits until the window manager manages it (frame and state set).
  bool MapManaged() {
    XMapWindow(d_, w_);
    XSync(d_, False);
    return WaitUntil([&] { return IsManaged(); });
  }
  // Maps the window as a client does: with a window manager running, waits until it
  // manages the window; without one, until the window is viewable.
  bool Map() { return WindowManagerRuns(d_) ? MapManaged() : MapViewable(); }
  // Maps a window that no manager touches and waits until it is viewable.
  bool MapViewable() {
    XMapRaised(d_, w_);
    XSync(d_, False);
    return WaitUntil([&] {
      XWindowAttributes a{};
      return XGetWindowAttributes(d_, w_, &a) && a.map_state == IsViewable;
    });
  }
  bool IsManaged() const {
    const std::vector<long> state = LongProperty(d_, w_, "WM_STATE");
    return !state.empty() && state[0] == NormalState && !LongProperty(d_, w_, "_NET_FRAME_EXTENTS").empty() &&
           Parent() != DefaultRootWindow(d_);
  }
  bool IsIconic() const {
    const std::vector<long> state = LongProperty(d_, w_, "WM_STATE");
    return !state.empty() && state[0] == IconicState;
  }
  Window Parent() const {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(d_, w_, &root, &parent, &children, &count);
    if (children) XFree(children);
    return parent;
  }

  // The outer rectangle of the frame, from the window's place on the screen and the
  // frame extents that the window manager announces.
  desktop::Rect FrameRect() const {
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(d_, w_, DefaultRootWindow(d_), 0, 0, &x, &y, &child);
    const std::vector<long> e = LongProperty(d_, w_, "_NET_FRAME_EXTENTS");  // left, right, top, bottom
    // Not framed (no window manager): the window's own rectangle.
    if (e.empty()) return {x, y, x + width_, y + height_};
    if (e.size() != 4) return {};
    return {x - static_cast<int>(e[0]), y - static_cast<int>(e[2]), x + width_ + static_cast<int>(e[1]),
            y + height_ + static_cast<int>(e[3])};
  }

 private:
  Display* d_;
  Window w_;
  int width_;
  int height_;
};

// The colour of the probe pattern at (x, y): every pixel of a picture differs from its
// neighbours in all three channels.
inline void PatternPixel(int x, int y, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) {
  r = static_cast<std::uint8_t>(x * 3 + 1);
  g = static_cast<std::uint8_t>(y * 5 + 2);
  b = static_cast<std::uint8_t>(x * 7 + y * 11 + 3);
}

inline desktop::Image PatternImage(int width, int height) {
  desktop::Image image;
  image.Resize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = image.Row(y) + x * 3;
      PatternPixel(x, y, p[0], p[1], p[2]);
    }
  return image;
}

// A window without frame that shows a BGR picture at (x, y). The picture is the window's
// background, so the server repaints it by itself whenever it is uncovered.
class PictureWindow {
 public:
  PictureWindow(Display* d, int x, int y, const desktop::Image& picture)
      : d_(d), window_(d, x, y, picture.width, picture.height, /*overrideRedirect=*/true) {
    const int screen = DefaultScreen(d);
    pixmap_ = XCreatePixmap(d, window_.id(), static_cast<unsigned>(picture.width),
                            static_cast<unsigned>(picture.height), static_cast<unsigned>(DefaultDepth(d, screen)));
    const std::size_t bytes = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4;
    auto* data = static_cast<char*>(std::malloc(bytes));  // XDestroyImage frees it
    XImage* image =
        XCreateImage(d, DefaultVisual(d, screen), static_cast<unsigned>(DefaultDepth(d, screen)), ZPixmap, 0, data,
                     static_cast<unsigned>(picture.width), static_cast<unsigned>(picture.height), 32, 0);
    for (int row = 0; row < picture.height; ++row)
      for (int column = 0; column < picture.width; ++column) {
        const std::uint8_t* p = picture.Row(row) + column * 3;
        XPutPixel(image, column, row,
                  static_cast<unsigned long>(p[2]) << 16 | static_cast<unsigned long>(p[1]) << 8 | p[0]);
      }
    GC gc = XCreateGC(d, pixmap_, 0, nullptr);
    XPutImage(d, pixmap_, gc, image, 0, 0, 0, 0, static_cast<unsigned>(picture.width),
              static_cast<unsigned>(picture.height));
    XFreeGC(d, gc);
    XDestroyImage(image);
    XSetWindowBackgroundPixmap(d, window_.id(), pixmap_);
    shown_ = window_.MapViewable();
  }
  ~PictureWindow() { XFreePixmap(d_, pixmap_); }
  PictureWindow(const PictureWindow&) = delete;
  PictureWindow& operator=(const PictureWindow&) = delete;

  bool Shown() const { return shown_; }

 private:
  Display* d_;
  TestWindow window_;
  Pixmap pixmap_ = 0;
  bool shown_ = false;
};

}  // namespace xtest
