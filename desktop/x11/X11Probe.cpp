#include "desktop/X11Probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

#include "X11Connection.h"

namespace desktop {

bool X11DisplayAnswers(const std::string& name) { return x11::DisplayPtr(XOpenDisplay(name.c_str())) != nullptr; }

bool X11WindowManagerRunning(const std::string& name) {
  x11::DisplayPtr display(XOpenDisplay(name.c_str()));
  if (!display) return false;
  const Atom check = XInternAtom(display.get(), "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display.get(), DefaultRootWindow(display.get()), check, 0, 1, False, XA_WINDOW,
                                        &type, &format, &items, &after, &data);
  const bool found = status == Success && type == XA_WINDOW && format == 32 && items == 1;
  if (data) XFree(data);
  return found;
}

bool X11WindowManagerMapsWindows(const std::string& name, int timeoutMs) {
  x11::DisplayPtr display(XOpenDisplay(name.c_str()));
  if (!display) return false;
  Display* d = display.get();
  const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(d, probe, StructureNotifyMask);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool mapped = false;
  while (!mapped && std::chrono::steady_clock::now() < deadline) {
    // Each new map request is one more chance; a request dropped before stays dropped.
    XUnmapWindow(d, probe);
    XMapWindow(d, probe);
    XFlush(d);
    const auto retry = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (!mapped && std::chrono::steady_clock::now() < retry) {
      while (!mapped && XPending(d)) {
        XEvent event;
        XNextEvent(d, &event);
        mapped = event.type == MapNotify && event.xmap.window == probe;
      }
      pollfd p{ConnectionNumber(d), POLLIN, 0};
      if (!mapped) poll(&p, 1, 20);
    }
  }
  XDestroyWindow(d, probe);
  XSync(d, False);
  return mapped;
}

}  // namespace desktop
