// xprobe: a window that reports, one line each on standard output, the input that
// reaches it, so that tests can check what the X server delivered.
//
//   xprobe [--geometry WxH+X+Y] [--title UTF8] [--timeout SECONDS]
//
// Lines (flushed at once):
//   mapped X Y W H              the window is on screen; root position and size of its inside
//   ready                       mapped and holding the input focus: input may start
//   KeyPress KEYSYM STATE       KEYSYM as the key's modifiers give it, STATE as 0x hex
//   KeyRelease KEYSYM STATE
//   ButtonPress N X Y STATE     N the button, X Y the root position
//   ButtonRelease N X Y STATE
//   Motion X Y                  root position of the pointer
//   FocusIn / FocusOut
// Ends with status 0 on SIGTERM or SIGINT, when the window is closed, or after the
// timeout (default 120 s) so that a forgotten probe cannot outlive a test run.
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

int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  // Nothing to do if the pipe is full: one byte is enough to wake the loop.
  [[maybe_unused]] const ssize_t n = write(g_signalPipe[1], &byte, 1);
}

struct Options {
  unsigned width = 400;
  unsigned height = 300;
  int x = 100;
  int y = 100;
  std::string title = "xprobe";
  int timeoutSeconds = 120;
};

bool ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (arg == "--geometry") {
      const int mask = XParseGeometry(value, &o.x, &o.y, &o.width, &o.height);
      if (!(mask & WidthValue) || !(mask & HeightValue)) return false;
    } else if (arg == "--title") {
      o.title = value;
    } else if (arg == "--timeout") {
      o.timeoutSeconds = std::atoi(value);
    } else {
      return false;
    }
  }
  return true;
}

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

void Line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Line(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::vfprintf(stdout, fmt, args);
  va_end(args);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

Window CreateWindow(Display* d, const Options& o) {
  const int screen = DefaultScreen(d);
  XSetWindowAttributes attrs{};
  attrs.background_pixel = WhitePixel(d, screen);
  attrs.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                     StructureNotifyMask | FocusChangeMask;
  const Window w = XCreateWindow(d, RootWindow(d, screen), o.x, o.y, o.width, o.height, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWBackPixel | CWEventMask, &attrs);
  // The requested place counts as the user's, so a window manager keeps it.
  XSizeHints size{};
  size.flags = USPosition | USSize;
  size.x = o.x;
  size.y = o.y;
  size.width = static_cast<int>(o.width);
  size.height = static_cast<int>(o.height);
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = True;
  char* title = const_cast<char*>(o.title.c_str());
  Xutf8SetWMProperties(d, w, title, title, nullptr, 0, &size, &hints, nullptr);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(o.title.data()), static_cast<int>(o.title.size()));
  Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(d, w, &deleteWindow, 1);
  return w;
}

class Probe {
 public:
  Probe(Display* d, Window w) : d_(d), w_(w), deleteWindow_(XInternAtom(d, "WM_DELETE_WINDOW", False)) {}

  // False when the probe should end.
  bool Handle(XEvent& ev) {
    switch (ev.type) {
      case KeyPress:
      case KeyRelease: {
        KeySym sym = NoSymbol;
        char text[32];
        XLookupString(&ev.xkey, text, sizeof text, &sym, nullptr);
        const char* name = sym == NoSymbol ? nullptr : XKeysymToString(sym);
        Line("%s %s 0x%x", ev.type == KeyPress ? "KeyPress" : "KeyRelease", name ? name : "NoSymbol", ev.xkey.state);
        break;
      }
      case ButtonPress:
      case ButtonRelease:
        Line("%s %u %d %d 0x%x", ev.type == ButtonPress ? "ButtonPress" : "ButtonRelease", ev.xbutton.button,
             ev.xbutton.x_root, ev.xbutton.y_root, ev.xbutton.state);
        break;
      case MotionNotify:
        Line("Motion %d %d", ev.xmotion.x_root, ev.xmotion.y_root);
        break;
      case MappingNotify:
        // Spare keycodes get keysyms while tests run; look keys up in the new map.
        XRefreshKeyboardMapping(&ev.xmapping);
        break;
      case MapNotify:
        if (ev.xmap.window == w_ && !mapped_) OnMapped();
        break;
      case FocusIn:
      case FocusOut:
        if (ev.xfocus.detail == NotifyPointer) break;  // about the pointer's window, not ours
        Line(ev.type == FocusIn ? "FocusIn" : "FocusOut");
        focused_ = ev.type == FocusIn;
        AnnounceReady();
        break;
      case ClientMessage:
        if (static_cast<Atom>(ev.xclient.data.l[0]) == deleteWindow_) return false;
        break;
      case DestroyNotify:
        if (ev.xdestroywindow.window == w_) return false;
        break;
      default:
        break;
    }
    return true;
  }

 private:
  void OnMapped() {
    mapped_ = true;
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(d_, w_, DefaultRootWindow(d_), 0, 0, &x, &y, &child);
    XWindowAttributes attrs{};
    XGetWindowAttributes(d_, w_, &attrs);
    Line("mapped %d %d %d %d", x, y, attrs.width, attrs.height);
    // A window manager usually focuses a new window; without one nobody else will.
    XSetInputFocus(d_, w_, RevertToParent, CurrentTime);
    XFlush(d_);
  }

  void AnnounceReady() {
    if (!mapped_ || !focused_ || announced_) return;
    announced_ = true;
    Line("ready");
  }

  Display* d_;
  Window w_;
  Atom deleteWindow_;
  bool mapped_ = false;
  bool focused_ = false;
  bool announced_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseArgs(argc, argv, options)) {
    std::fprintf(stderr, "usage: xprobe [--geometry WxH+X+Y] [--title UTF8] [--timeout SECONDS]\n");
    return 2;
  }
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) {
    std::fprintf(stderr, "xprobe: cannot open X display \"%s\"\n",
                 std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    return 1;
  }
  if (pipe(g_signalPipe) != 0) return 1;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  Display* d = display.get();
  // Xlib reads the keymap only at the first key lookup and asks for keymap change
  // notices only then; a change made before that would never reach it. Read it now.
  XKeysymToKeycode(d, XK_a);
  XSync(d, False);
  const Window w = CreateWindow(d, options);
  XMapWindow(d, w);
  XFlush(d);

  Probe probe(d, w);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  bool running = true;
  while (running) {
    while (running && XPending(d)) {
      XEvent ev;
      XNextEvent(d, &ev);
      running = probe.Handle(ev);
    }
    if (!running) break;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {g_signalPipe[0], POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    if (fds[1].revents & POLLIN) break;
    if (fds[0].revents & (POLLHUP | POLLERR)) break;
  }
  XDestroyWindow(d, w);
  XSync(d, False);
  return 0;
}
