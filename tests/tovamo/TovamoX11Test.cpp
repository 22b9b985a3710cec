// The program end to end on a private X server with a window manager: a user ticks
// "順番に実行" and presses Start with synthetic input, the window is iconified while the
// scripts drive a probe window of this test, comes back, says "成功しました!!" in a
// message box, and its log box holds the blocks. The log is read as a user would take
// it, by selecting all and copying, so the program needs no test hook.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QThread>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gui/GuiCommon.h"
#include "sjis/Sjis.h"
#include "support/Process.h"
#include "support/ScratchFolder.h"
#include "support/Wait.h"
#include "support/XDisplay.h"

// Last: Xlib's macros (None, Status, Bool) clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// ---------------------------------------------------------------- waiting

// Qt's events are handled between the asks: the clipboard answers through them.
template <typename Done>
bool WaitUntil(Done done, int timeoutMs) {
  return test::WaitUntil(
      [&] {
        QCoreApplication::processEvents();
        return done();
      },
      std::chrono::milliseconds(timeoutMs), std::chrono::milliseconds(20));
}

// ---------------------------------------------------------------- X11 access

using test::DisplayPtr;

// One property of a window as raw items; empty when absent.
template <typename Item>
std::vector<Item> Property(Display* d, Window w, const char* name, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<Item> items;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1 << 20, False, type, &actualType, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    const Item* begin = reinterpret_cast<const Item*>(data);
    items.assign(begin, begin + count);
  }
  if (data) XFree(data);
  return items;
}

std::vector<Window> ClientWindows(Display* d) {
  const auto longs = Property<unsigned long>(d, DefaultRootWindow(d), "_NET_CLIENT_LIST", XA_WINDOW);
  return std::vector<Window>(longs.begin(), longs.end());
}

long WindowPid(Display* d, Window w) {
  const auto pid = Property<unsigned long>(d, w, "_NET_WM_PID", XA_CARDINAL);
  return pid.empty() ? -1 : static_cast<long>(pid[0]);
}

bool HasState(Display* d, Window w, const char* state) {
  const Atom wanted = XInternAtom(d, state, False);
  for (const unsigned long atom : Property<unsigned long>(d, w, "_NET_WM_STATE", XA_ATOM)) {
    if (atom == wanted) return true;
  }
  return false;
}

std::string WindowTitle(Display* d, Window w) {
  const auto title = Property<char>(d, w, "_NET_WM_NAME", XInternAtom(d, "UTF8_STRING", False));
  return std::string(title.begin(), title.end());
}

// 1 normal, 3 iconic, -1 when the window manager has not set the state.
long WmState(Display* d, Window w) {
  const Atom wmState = XInternAtom(d, "WM_STATE", False);
  const auto state = Property<unsigned long>(d, w, "WM_STATE", wmState);
  return state.empty() ? -1 : static_cast<long>(state[0]);
}

Window TransientFor(Display* d, Window w) {
  Window owner = None;
  return XGetTransientForHint(d, w, &owner) ? owner : None;
}

// True when the keyboard focus is on w or inside it.
bool HasFocus(Display* d, Window w) {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  while (focus != None && focus != PointerRoot && focus != DefaultRootWindow(d)) {
    if (focus == w) return true;
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, focus, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    focus = parent;
  }
  return false;
}

QPoint ClientOrigin(Display* d, Window w) {
  int x = 0;
  int y = 0;
  Window child = None;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return QPoint(x, y);
}

QPoint Pointer(Display* d) {
  Window root = None;
  Window child = None;
  int x = 0;
  int y = 0;
  int wx = 0;
  int wy = 0;
  unsigned mask = 0;
  XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask);
  return QPoint(x, y);
}

// Synthetic input paced like a user's (a few milliseconds between events): clients and
// the window manager see a press apart from the motion that led to it.
void Send(Display* d) {
  XSync(d, False);
  QThread::msleep(15);
}

void Click(Display* d, QPoint at) {
  XTestFakeMotionEvent(d, -1, at.x(), at.y(), CurrentTime);
  Send(d);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  Send(d);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  Send(d);
}

void PressKey(Display* d, KeySym key, KeySym modifier = NoSymbol) {
  if (modifier != NoSymbol) {
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, modifier), True, CurrentTime);
    Send(d);
  }
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, key), True, CurrentTime);
  Send(d);
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, key), False, CurrentTime);
  Send(d);
  if (modifier != NoSymbol) {
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, modifier), False, CurrentTime);
    Send(d);
  }
}

// A plain window of the test's own that records the clicks and keys it receives: the
// desktop behind the runner, where the scripts' input must land.
class ProbeWindow {
 public:
  explicit ProbeWindow(Display* d) : d_(d) {
    window_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 60, 60, 300, 200, 0, 0, WhitePixel(d, DefaultScreen(d)));
    XStoreName(d, window_, "probe");
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = 60;
    hints.y = 60;
    XSetWMNormalHints(d, window_, &hints);
    XWMHints wmHints{};
    wmHints.flags = InputHint;
    wmHints.input = True;
    XSetWMHints(d, window_, &wmHints);
    XSelectInput(d, window_, ButtonPressMask | KeyPressMask | StructureNotifyMask | ExposureMask);
    XMapWindow(d, window_);
    XSync(d, False);
  }
  ~ProbeWindow() { XDestroyWindow(d_, window_); }
  ProbeWindow(const ProbeWindow&) = delete;
  ProbeWindow& operator=(const ProbeWindow&) = delete;

  bool WaitMapped() {
    return WaitUntil([this] { return (Drain(), mapped_); }, 5000);
  }
  QPoint Centre() const { return ClientOrigin(d_, window_) + QPoint(150, 100); }
  // Reads what has arrived so far.
  void Drain() {
    while (XPending(d_) > 0) {
      XEvent event;
      XNextEvent(d_, &event);
      if (event.xany.window != window_) continue;
      if (event.type == MapNotify) mapped_ = true;
      if (event.type == ButtonPress) clicks.push_back(QPoint(event.xbutton.x, event.xbutton.y));
      if (event.type == KeyPress) {
        char text[8] = {};
        KeySym sym = NoSymbol;
        const int n = XLookupString(&event.xkey, text, sizeof text, &sym, nullptr);
        for (int i = 0; i < n; ++i) typed += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
      }
    }
  }

  std::vector<QPoint> clicks;  // in window coordinates
  std::string typed;           // lower case

 private:
  Display* d_;
  Window window_ = None;
  bool mapped_ = false;
};

// ---------------------------------------------------------------- the program

// tovamo started in a folder, its standard output (the traces) going to a file; its
// standard error stays the test's, where a sanitizer's findings show.
class Program : public test::Child {
 public:
  Program(const std::string& folder, const std::string& traceFile)
      : test::Child({TOVAMO_PROGRAM}, {folder, {}, {}}, traceFile, test::Sink::Inherit()) {}
};

using test::ReadBytes;
using test::ScratchFolder;

class TovamoOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    display.reset(XOpenDisplay(nullptr));
    ASSERT_NE(display, nullptr) << "no X display";
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(display.get(), &event, &error, &major, &minor));
  }

  Display* D() const { return display.get(); }

  // The program's top-level windows: its main window (no owner) or the windows it owns.
  Window FindWindow(pid_t pid, Window owner) const {
    for (const Window w : ClientWindows(D())) {
      if (WindowPid(D(), w) == pid && TransientFor(D(), w) == owner) return w;
    }
    return None;
  }

  // Waits for the program's main window: shown, and given the focus by the window
  // manager, so that the first click lands on a window that takes input.
  Window WaitForMainWindow(const Program& program) {
    Window main = None;
    const bool shown = WaitUntil(
        [&] {
          main = FindWindow(program.Pid(), None);
          return main != None && WmState(D(), main) == 1 && HasFocus(D(), main);
        },
        20000);
    return shown ? main : None;
  }

  // Gives window the keyboard focus, as a taskbar would, and waits until the focus has
  // stayed there a moment: after a window closes, the window manager and the program
  // pass the focus on in steps, and keys sent in between get lost.
  bool Activate(Window window) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (!HasFocus(D(), window)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(D(), "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // the request comes from a pager or taskbar
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(D(), DefaultRootWindow(D()), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync(D(), False);
      }
      QElapsedTimer steady;
      steady.start();
      const bool held = WaitUntil(
          [&] {
            if (!HasFocus(D(), window)) steady.restart();
            return steady.elapsed() >= 300;
          },
          3000);
      if (held) return true;
    }
    return false;
  }

  // Selects the whole log box and copies it; returns the clipboard's text once it
  // satisfies done, or what it last held.
  template <typename Done>
  std::string CopyLog(Window main, Done done) {
    EXPECT_TRUE(Activate(main));
    Click(D(), ControlCentre(main, 7, 7, 229, 204));
    PressKey(D(), XK_a, XK_Control_L);
    PressKey(D(), XK_c, XK_Control_L);
    std::string copied;
    WaitUntil([&] { return done(copied = QApplication::clipboard()->text().toStdString()); }, 5000);
    return copied;
  }

  // Closes a message box with Enter, once the window manager has given it the focus.
  bool AnswerMessage(const Program& program, Window main, Window message) {
    if (!WaitUntil([&] { return HasFocus(D(), message); }, 5000)) return false;
    PressKey(D(), XK_Return);
    return WaitUntil([&] { return FindWindow(program.Pid(), main) == None; }, 5000);
  }

  // A point of a control of the main window, from its place in dialog units.
  QPoint ControlCentre(Window main, int x, int y, int width, int height) const {
    const gui::DialogUnits units(gui::DialogFont(9));
    return ClientOrigin(D(), main) + units.Rect(x, y, width, height).center();
  }

  DisplayPtr display;
};

TEST_F(TovamoOnX11, StartRunsTheScriptsIconifiedOnTheDesktopBehindAndReportsBack) {
  ProbeWindow probe(D());
  ASSERT_TRUE(probe.WaitMapped());
  const QPoint target = probe.Centre();

  ScratchFolder folder;
  const std::string moveTo = std::to_string(target.x()) + "," + std::to_string(target.y());
  folder.WriteText("a.dat", "MOV " + moveTo + "\nCLK\nSTR AB1\n");
  folder.WriteText("b.dat", "WAIT 700\n");  // keeps the window iconified long enough to be seen
  folder.WriteText("notes.txt", "CLK\n");
  Program tovamo(folder.Path(), folder.File("trace.txt"));

  const Window main = WaitForMainWindow(tovamo);
  ASSERT_NE(main, None) << "the main window did not appear";
  EXPECT_EQ(WindowTitle(D(), main), "Tovamo");

  Click(D(), ControlCentre(main, 121, 221, 49, 10));  // 順番に実行
  Click(D(), ControlCentre(main, 7, 248, 50, 14));    // 開始

  EXPECT_TRUE(WaitUntil([&] { return WmState(D(), main) == 3; }, 5000)) << "not iconified during the run";
  EXPECT_TRUE(WaitUntil([&] { return WmState(D(), main) == 1; }, 20000)) << "not shown again after the run";

  Window message = None;
  ASSERT_TRUE(WaitUntil([&] { return (message = FindWindow(tovamo.Pid(), main)) != None; }, 10000)) << "no message box";
  EXPECT_EQ(WindowTitle(D(), message), "Tovamo");
  EXPECT_TRUE(HasState(D(), message, "_NET_WM_STATE_MODAL"));
  EXPECT_EQ(WmState(D(), main), 1);

  // The scripts' input reached the probe window behind the iconified runner.
  probe.Drain();
  EXPECT_EQ(Pointer(D()), target);
  ASSERT_EQ(probe.clicks.size(), 1u);
  EXPECT_EQ(probe.clicks[0], QPoint(150, 100));
  EXPECT_EQ(probe.typed, "ab1");

  // OK (Enter) closes the message box.
  ASSERT_TRUE(AnswerMessage(tovamo, main, message)) << "the message box stays";

  // The log box, selected and copied.
  const std::string wantLog = "-----a.dat実行開始-----\n(" + moveTo + ") へ移動\nクリック\n文字列入力:AB1\n" +
                              "-----a.dat実行完了-----\n-----b.dat実行開始-----\n700ms待つ\n-----b.dat実行完了-----\n";
  EXPECT_EQ(CopyLog(main, [&](const std::string& copied) { return copied == wantLog; }), wantLog);

  const std::string traces = ReadBytes(folder.File("trace.txt"));
  const std::size_t a = traces.find("a.datを読み込み\n");
  const std::size_t b = traces.find("b.datを読み込み\n");
  EXPECT_NE(a, std::string::npos) << traces;
  EXPECT_NE(b, std::string::npos) << traces;
  EXPECT_LT(a, b);
  EXPECT_EQ(traces.find("notes.txt"), std::string::npos);

  // Esc ends the program.
  ASSERT_TRUE(Activate(main));
  PressKey(D(), XK_Escape);
  ASSERT_TRUE(WaitUntil([&] { return tovamo.Exited(); }, 10000)) << "Esc did not end the program";
  EXPECT_EQ(tovamo.Wait(), 0);
}

// Holding the right Ctrl key stops a repeating run before the next script line: the
// window comes back with "キャンセルされました" and the last block carries the stop line.
TEST_F(TovamoOnX11, RightCtrlEndsARepeatingRun) {
  ScratchFolder folder;
  folder.WriteText("a.dat", "WAIT 100\nWAIT 100\n");
  Program tovamo(folder.Path(), folder.File("trace.txt"));
  const Window main = WaitForMainWindow(tovamo);
  ASSERT_NE(main, None) << "the main window did not appear";

  Click(D(), ControlCentre(main, 121, 221, 49, 10));  // 順番に実行
  Click(D(), ControlCentre(main, 121, 235, 87, 10));  // 繰り返し(右CTRLで停止)
  Click(D(), ControlCentre(main, 7, 248, 50, 14));    // 開始
  ASSERT_TRUE(WaitUntil([&] { return WmState(D(), main) == 3; }, 5000));
  // Let a few runs go by, then hold the stop key until the window is back.
  QThread::msleep(500);
  const KeyCode rightCtrl = XKeysymToKeycode(D(), XK_Control_R);
  XTestFakeKeyEvent(D(), rightCtrl, True, CurrentTime);
  XSync(D(), False);
  Window message = None;
  const bool stopped = WaitUntil([&] { return (message = FindWindow(tovamo.Pid(), main)) != None; }, 10000);
  XTestFakeKeyEvent(D(), rightCtrl, False, CurrentTime);
  XSync(D(), False);
  ASSERT_TRUE(stopped) << "no message after holding the right Ctrl key";
  EXPECT_EQ(WmState(D(), main), 1);

  ASSERT_TRUE(AnswerMessage(tovamo, main, message));
  // The stop ended the press of Start: no "成功しました!!" follows.
  QThread::msleep(300);
  EXPECT_EQ(FindWindow(tovamo.Pid(), main), None);

  const std::string stopEnd = "キャンセルされました\n-----a.dat実行完了-----\n";
  const std::string copied = CopyLog(main, [&](const std::string& text) { return text.ends_with(stopEnd); });
  EXPECT_TRUE(copied.ends_with(stopEnd)) << copied;
  // Every run before the stopped one is a complete block of two waits.
  const std::string fullRun = "-----a.dat実行開始-----\n100ms待つ\n100ms待つ\n-----a.dat実行完了-----\n";
  EXPECT_TRUE(copied.starts_with(fullRun)) << copied;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // For the dialog font's metrics and the clipboard; this process shows no window.
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
