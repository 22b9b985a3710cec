#include "CrossRunX11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/Wait.h"
#include "support/XDisplay.h"

namespace plotwick::test {

struct TargetWindow::Impl {
  ::test::DisplayPtr display;
  Window window = 0;
  Window pictureWindow = 0;
  Pixmap pixmap = 0;
  std::string error;

  ~Impl() {
    if (!display) return;
    if (window) XDestroyWindow(display.get(), window);
    if (pixmap) XFreePixmap(display.get(), pixmap);
    XSync(display.get(), False);
  }

  Point RootOf(Window w) const {
    Window child = 0;
    Point p;
    XTranslateCoordinates(display.get(), w, DefaultRootWindow(display.get()), 0, 0, &p.x, &p.y, &child);
    return p;
  }

  bool Viewable() const {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display.get(), window, &attributes) && attributes.map_state == IsViewable;
  }

  // The picture as the window's background: the server repaints it by itself.
  bool MakePicture(const Picture& picture, Point at) {
    Display* d = display.get();
    const int screen = DefaultScreen(d);
    if (DefaultDepth(d, screen) != 24) {
      error = "the test needs a 24-bit screen";
      return false;
    }
    XImage* image = XCreateImage(d, DefaultVisual(d, screen), 24, ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(picture.width), static_cast<unsigned>(picture.height), 32, 0);
    if (!image) return false;
    image->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(image->bytes_per_line) * picture.height, 1));
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        const std::uint8_t* p = &picture.bgr[(static_cast<std::size_t>(y) * picture.width + x) * 3];
        XPutPixel(image, x, y, (static_cast<unsigned long>(p[2]) << 16) | (p[1] << 8) | p[0]);
      }
    }
    pixmap = XCreatePixmap(d, window, static_cast<unsigned>(picture.width), static_cast<unsigned>(picture.height), 24);
    GC gc = XCreateGC(d, pixmap, 0, nullptr);
    XPutImage(d, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(picture.width),
              static_cast<unsigned>(picture.height));
    XFreeGC(d, gc);
    XDestroyImage(image);
    pictureWindow = XCreateSimpleWindow(d, window, at.x, at.y, static_cast<unsigned>(picture.width),
                                        static_cast<unsigned>(picture.height), 0, 0, 0);
    XSetWindowBackgroundPixmap(d, pictureWindow, pixmap);
    XMapWindow(d, pictureWindow);
    return true;
  }
};

TargetWindow::TargetWindow(const std::string& titleUtf8, Box inside, const Picture& picture, Point pictureAt)
    : impl_(std::make_unique<Impl>()) {
  impl_->display.reset(XOpenDisplay(nullptr));
  if (!impl_->display) {
    impl_->error = "cannot open the X display";
    return;
  }
  Display* d = impl_->display.get();
  const int screen = DefaultScreen(d);
  impl_->window =
      XCreateSimpleWindow(d, RootWindow(d, screen), inside.left, inside.top, static_cast<unsigned>(inside.width),
                          static_cast<unsigned>(inside.height), 0, BlackPixel(d, screen), 0xD0D0D0);
  XSizeHints hints{};
  hints.flags = USPosition | USSize;
  hints.x = inside.left;
  hints.y = inside.top;
  hints.width = inside.width;
  hints.height = inside.height;
  char* title = const_cast<char*>(titleUtf8.c_str());
  Xutf8SetWMProperties(d, impl_->window, title, title, nullptr, 0, &hints, nullptr, nullptr);
  XSelectInput(d, impl_->window, ButtonPressMask | ButtonReleaseMask | KeyPressMask);
  if (!impl_->MakePicture(picture, pictureAt)) return;
  XMapWindow(d, impl_->window);
  if (!::test::WaitUntil([&] {
        XSync(d, False);
        return impl_->Viewable();
      })) {
    impl_->error = "the window did not become viewable";
    return;
  }
  // Let the window manager finish framing and placing it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  XSync(d, False);
}

TargetWindow::~TargetWindow() = default;

bool TargetWindow::Ready() const { return impl_->display && impl_->window && impl_->error.empty(); }
std::string TargetWindow::Error() const { return impl_->error; }

Box TargetWindow::Inside() const {
  XWindowAttributes attributes{};
  XGetWindowAttributes(impl_->display.get(), impl_->window, &attributes);
  const Point origin = impl_->RootOf(impl_->window);
  return {origin.x, origin.y, attributes.width, attributes.height};
}

Box TargetWindow::Frame() const {
  // The window manager's frame is the child of the root that holds the window.
  Display* d = impl_->display.get();
  Window frame = impl_->window;
  for (;;) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, frame, &root, &parent, &children, &count)) break;
    if (children) XFree(children);
    if (parent == root || parent == 0) break;
    frame = parent;
  }
  XWindowAttributes attributes{};
  XGetWindowAttributes(d, frame, &attributes);
  const Point origin = impl_->RootOf(frame);
  return {origin.x, origin.y, attributes.width, attributes.height};
}

Point TargetWindow::PictureOrigin() const { return impl_->RootOf(impl_->pictureWindow); }

void TargetWindow::Focus() {
  Display* d = impl_->display.get();
  XRaiseWindow(d, impl_->window);
  XSetInputFocus(d, impl_->window, RevertToParent, CurrentTime);
  XSync(d, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  TakeInput();
}

std::vector<InputLine> TargetWindow::TakeInput() {
  Display* d = impl_->display.get();
  XSync(d, False);
  std::vector<InputLine> lines;
  while (XPending(d) > 0) {
    XEvent event{};
    XNextEvent(d, &event);
    if (event.type == ButtonPress || event.type == ButtonRelease) {
      const XButtonEvent& b = event.xbutton;
      lines.push_back(std::string(event.type == ButtonPress ? "ButtonPress " : "ButtonRelease ") +
                      std::to_string(b.button) + " " + std::to_string(b.x_root) + " " + std::to_string(b.y_root));
    } else if (event.type == KeyPress) {
      const KeySym sym = XLookupKeysym(&event.xkey, 0);
      const char* name = XKeysymToString(sym);
      lines.push_back(std::string("KeyPress ") + (name ? name : "?"));
    }
  }
  return lines;
}

Point TargetWindow::Pointer() const {
  Display* d = impl_->display.get();
  Window root = 0;
  Window child = 0;
  Point p;
  int x = 0;
  int y = 0;
  unsigned mask = 0;
  XQueryPointer(d, DefaultRootWindow(d), &root, &child, &p.x, &p.y, &x, &y, &mask);
  return p;
}

}  // namespace plotwick::test
