// Reads the root window's pixels (MIT-SHM when the server offers it, XGetImage
// otherwise) into a BGR image.
#pragma once

#include <X11/Xlib.h>

#include "desktop/Image.h"

namespace desktop::x11 {

class X11Screen {
 public:
  explicit X11Screen(Display* display);
  ~X11Screen();  // detaches and frees the shared-memory segment
  X11Screen(const X11Screen&) = delete;
  X11Screen& operator=(const X11Screen&) = delete;

  bool Capture(int left, int top, int width, int height, Image& out);

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace desktop::x11
