// RAII over the X display connection shared by the parts of the X11 backend.
#pragma once

#include <X11/Xlib.h>

#include <memory>

namespace desktop::x11 {

struct DisplayCloser {
  void operator()(Display* d) const {
    if (d) XCloseDisplay(d);
  }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

}  // namespace desktop::x11
