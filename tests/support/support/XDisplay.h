// The tests' own connections to the X server, closed with their owner.
#pragma once

#include <X11/Xlib.h>

#include <memory>

namespace test {

struct DisplayCloser {
  void operator()(Display* d) const {
    if (d) XCloseDisplay(d);
  }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

}  // namespace test
