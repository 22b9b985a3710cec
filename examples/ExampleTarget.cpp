// tovamo-example-target: the small window that the bundled example scripts drive. It
// has a text field that echoes the keys typed into it and a button that counts its
// clicks, and prints everything it receives on standard output, one line each.
//
//   tovamo-example-target [--timeout SECONDS]   (no timeout: runs until closed or stopped)
//
// The window sits undecorated at a fixed place, so that the scripts' fixed screen
// coordinates hit its parts:
//   text field  screen (120,150) to (560,190)
//   OK button   screen (280,250) to (400,300)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int kLeft = 100;
constexpr int kTop = 100;
constexpr unsigned kWidth = 480;
constexpr unsigned kHeight = 260;
constexpr char kTitle[] = "Tovamo サンプル";

struct Box {
  int x, y, w, h;
  bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};
constexpr Box kField{20, 50, 440, 40};
constexpr Box kButton{180, 150, 120, 50};

int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(g_signalPipe[1], &byte, 1);
}

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

class Target {
 public:
  explicit Target(Display* d) : d_(d), screen_(DefaultScreen(d)) {
    Create();
    gc_ = XCreateGC(d_, w_, 0, nullptr);
    XMapWindow(d_, w_);
    XFlush(d_);
  }
  ~Target() {
    XFreeGC(d_, gc_);
    XDestroyWindow(d_, w_);
    XSync(d_, False);
  }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

  // False when the window was closed.
  bool Handle(XEvent& ev) {
    switch (ev.type) {
      case Expose:
        if (ev.xexpose.count == 0) Draw();
        break;
      case MapNotify:
        OnMapped();
        break;
      case KeyPress:
        OnKey(ev.xkey);
        break;
      case ButtonPress:
        OnButton(ev.xbutton);
        break;
      case MappingNotify:
        XRefreshKeyboardMapping(&ev.xmapping);
        break;
      case ClientMessage:
        return static_cast<Atom>(ev.xclient.data.l[0]) != XInternAtom(d_, "WM_DELETE_WINDOW", False);
      default:
        break;
    }
    return true;
  }

 private:
  void Create() {
    XSetWindowAttributes attrs{};
    attrs.background_pixel = WhitePixel(d_, screen_);
    attrs.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | StructureNotifyMask;
    w_ = XCreateWindow(d_, RootWindow(d_, screen_), kLeft, kTop, kWidth, kHeight, 0, CopyFromParent, InputOutput,
                       CopyFromParent, CWBackPixel | CWEventMask, &attrs);
    XSizeHints size{};
    size.flags = USPosition | USSize | PMinSize | PMaxSize;
    size.x = kLeft;
    size.y = kTop;
    size.width = size.min_width = size.max_width = kWidth;
    size.height = size.min_height = size.max_height = kHeight;
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    char* title = const_cast<char*>(kTitle);
    Xutf8SetWMProperties(d_, w_, title, title, nullptr, 0, &size, &hints, nullptr);
    XChangeProperty(d_, w_, XInternAtom(d_, "_NET_WM_NAME", False), XInternAtom(d_, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(kTitle),
                    static_cast<int>(std::strlen(kTitle)));
    // No frame: the window manager then leaves the inside exactly where it was asked.
    const long motif[5] = {2 /* decorations field valid */, 0, 0 /* no decorations */, 0, 0};
    const Atom motifAtom = XInternAtom(d_, "_MOTIF_WM_HINTS", False);
    XChangeProperty(d_, w_, motifAtom, motifAtom, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(motif),
                    5);
    Atom deleteWindow = XInternAtom(d_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d_, w_, &deleteWindow, 1);
  }

  void OnMapped() {
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(d_, w_, RootWindow(d_, screen_), 0, 0, &x, &y, &child);
    if (x != kLeft || y != kTop)
      Print("warning: the window is at %d,%d, not at %d,%d; the example coordinates will miss", x, y, kLeft, kTop);
    Print("ready");
  }

  void OnKey(XKeyEvent& key) {
    char text[16] = {};
    KeySym sym = NoSymbol;
    const int n = XLookupString(&key, text, sizeof text - 1, &sym, nullptr);
    const char* name = sym == NoSymbol ? "NoSymbol" : XKeysymToString(sym);
    if (sym == XK_BackSpace) {
      if (!field_.empty()) field_.pop_back();
    } else if (sym == XK_Return || sym == XK_KP_Enter) {
      Print("entered \"%s\"", field_.c_str());
    } else if ((key.state & ControlMask) && (sym == XK_a || sym == XK_A)) {
      field_.clear();  // Ctrl+A empties the field, as a quick way to start over
    } else if (n == 1 && text[0] >= 0x20 && text[0] < 0x7F) {
      field_ += text[0];
    }
    Print("key %s%s -> field \"%s\"", (key.state & ControlMask) ? "Ctrl+" : "", name ? name : "?", field_.c_str());
    Draw();
  }

  void OnButton(const XButtonEvent& b) {
    const char* where = kButton.Contains(b.x, b.y) ? "button" : kField.Contains(b.x, b.y) ? "field" : "window";
    if (b.button == Button1 && kButton.Contains(b.x, b.y)) ++clicks_;
    // A click anywhere takes the keyboard, as any input window does.
    XSetInputFocus(d_, w_, RevertToParent, CurrentTime);
    Print("mouse button %u on the %s at %d,%d (clicks on OK: %d)", b.button, where, b.x, b.y, clicks_);
    Draw();
  }

  void Draw() {
    XClearWindow(d_, w_);
    XSetForeground(d_, gc_, BlackPixel(d_, screen_));
    DrawText(20, 35, "Text:");
    XDrawRectangle(d_, w_, gc_, kField.x, kField.y, kField.w - 1, kField.h - 1);
    DrawText(kField.x + 8, kField.y + 25, field_ + "_");
    XDrawRectangle(d_, w_, gc_, kButton.x, kButton.y, kButton.w - 1, kButton.h - 1);
    DrawText(kButton.x + 52, kButton.y + 30, "OK");
    DrawText(20, 235, "clicks on OK: " + std::to_string(clicks_));
    XFlush(d_);
  }

  void DrawText(int x, int y, const std::string& s) {
    XDrawString(d_, w_, gc_, x, y, s.c_str(), static_cast<int>(s.size()));
  }

  __attribute__((format(printf, 1, 2))) static void Print(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::vfprintf(stdout, fmt, args);
    va_end(args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }

  Display* d_;
  int screen_;
  Window w_ = 0;
  GC gc_ = nullptr;
  std::string field_;
  int clicks_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int timeoutSeconds = 0;  // 0: no limit
  if (argc == 3 && std::strcmp(argv[1], "--timeout") == 0) {
    timeoutSeconds = std::atoi(argv[2]);
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: tovamo-example-target [--timeout SECONDS]\n");
    return 2;
  }
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) {
    std::fprintf(stderr, "tovamo-example-target: cannot open X display \"%s\"\n",
                 std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    return 1;
  }
  if (pipe(g_signalPipe) != 0) return 1;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  Display* d = display.get();
  // Xlib reads the keymap at the first key lookup and only then asks to hear of keymap
  // changes; the runner may give a key a spare keycode before that. Read it now.
  XKeysymToKeycode(d, XK_a);
  Target target(d);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  for (;;) {
    bool open = true;
    while (open && XPending(d)) {
      XEvent ev;
      XNextEvent(d, &ev);
      open = target.Handle(ev);
    }
    if (!open) break;
    int waitMs = -1;  // no limit
    if (timeoutSeconds > 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      waitMs = static_cast<int>(left.count());
    }
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {g_signalPipe[0], POLLIN, 0}};
    if (poll(fds, 2, waitMs) < 0 && errno != EINTR) break;
    if ((fds[1].revents & POLLIN) || (fds[0].revents & (POLLHUP | POLLERR))) break;
  }
  return 0;
}
