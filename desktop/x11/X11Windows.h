// Top-level windows of the X display: enumeration in stacking order, titles in CP932,
// iconic state and outer rectangles.
#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "desktop/Desktop.h"

namespace desktop::x11 {

class X11Windows {
 public:
  explicit X11Windows(Display* display);
  ~X11Windows();
  X11Windows(const X11Windows&) = delete;
  X11Windows& operator=(const X11Windows&) = delete;

  std::vector<TopLevelWindow> Enumerate();
  bool IsIconic(WindowId window);
  bool GetRect(WindowId window, Rect& out);

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace desktop::x11
