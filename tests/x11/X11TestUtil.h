// Helpers for tests on a real X display: child processes (the shared ones), the
// probe window that reports the input reaching it, the tests' own X connection (to
// read the pointer and key state and to press keys from outside), script folders.
#pragma once

// clang-format off
// Before Xlib: its macros (None, Bool) would break the test framework's headers.
#include <gtest/gtest.h>
// clang-format on

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sjis/Sjis.h"
#include "support/Process.h"
#include "support/ScratchFolder.h"
#include "support/XDisplay.h"

namespace x11test {

// ---------------------------------------------------------------- files

using TempDir = test::ScratchFolder;
using test::ReadBytes;

// The log block of one script as the runner prints it.
inline std::string Block(const std::string& name, const std::string& body) {
  return "-----" + name + "実行開始-----\n" + body + "-----" + name + "実行完了-----\n";
}

// ---------------------------------------------------------------- processes

using test::Child;
using test::ChildOptions;
using test::RunProgram;
using test::RunResult;
using test::Sink;

// ---------------------------------------------------------------- the tests' X connection

using test::DisplayCloser;

// A connection of the test's own, separate from the one the desktop under test uses.
class TestDisplay {
 public:
  TestDisplay() : d_(XOpenDisplay(nullptr)) {}
  Display* get() const { return d_.get(); }
  explicit operator bool() const { return d_ != nullptr; }

  struct Point {
    int x = 0;
    int y = 0;
    unsigned mask = 0;
  };
  Point Pointer() const {
    Window root = 0;
    Window child = 0;
    Point p;
    int wx = 0;
    int wy = 0;
    XQueryPointer(get(), DefaultRootWindow(get()), &root, &child, &p.x, &p.y, &wx, &wy, &p.mask);
    return p;
  }

  // Every keycode whose first level is sym, read from the server now (no cache).
  std::vector<KeyCode> KeycodesOf(KeySym sym) const {
    int min = 0;
    int max = 0;
    int per = 0;
    XDisplayKeycodes(get(), &min, &max);
    KeySym* map = XGetKeyboardMapping(get(), static_cast<KeyCode>(min), max - min + 1, &per);
    std::vector<KeyCode> out;
    for (int k = min; map && k <= max; ++k)
      if (map[(k - min) * per] == sym) out.push_back(static_cast<KeyCode>(k));
    if (map) XFree(map);
    return out;
  }

  bool IsDown(KeySym sym) const {
    char keys[32] = {};
    XQueryKeymap(get(), keys);
    for (KeyCode k : KeycodesOf(sym))
      if ((keys[k / 8] >> (k % 8)) & 1) return true;
    return false;
  }

  // Presses or releases the key from this connection, as another program would.
  void FakeKey(KeySym sym, bool down) const {
    const std::vector<KeyCode> keycodes = KeycodesOf(sym);
    ASSERT_FALSE(keycodes.empty()) << XKeysymToString(sym);
    XTestFakeKeyEvent(get(), keycodes.front(), down ? True : False, CurrentTime);
    XSync(get(), False);
  }
  void Tap(KeySym sym) const {
    FakeKey(sym, true);
    FakeKey(sym, false);
  }

 private:
  std::unique_ptr<Display, DisplayCloser> d_;
};

// Takes a keysym off every key that has it on its first level, for the life of this
// object, as on keymaps that lack such a key; the keys get their symbols back afterwards.
class HiddenKeysym {
 public:
  HiddenKeysym(const TestDisplay& display, KeySym sym) : d_(display.get()) {
    int max = 0;
    XDisplayKeycodes(d_, &min_, &max);
    KeySym* map = XGetKeyboardMapping(d_, static_cast<KeyCode>(min_), max - min_ + 1, &per_);
    if (!map) return;
    for (int k = min_; k <= max; ++k) {
      const KeySym* row = map + (k - min_) * per_;
      if (row[0] != sym) continue;
      saved_.push_back({k, std::vector<KeySym>(row, row + per_)});
      const std::vector<KeySym> none(static_cast<std::size_t>(per_), NoSymbol);
      XChangeKeyboardMapping(d_, k, per_, const_cast<KeySym*>(none.data()), 1);
    }
    XFree(map);
    XSync(d_, False);
  }
  ~HiddenKeysym() {
    for (auto& [keycode, row] : saved_) XChangeKeyboardMapping(d_, keycode, per_, row.data(), 1);
    XSync(d_, False);
  }
  HiddenKeysym(const HiddenKeysym&) = delete;
  HiddenKeysym& operator=(const HiddenKeysym&) = delete;

 private:
  Display* d_;
  int min_ = 0;
  int per_ = 0;
  std::vector<std::pair<int, std::vector<KeySym>>> saved_;
};

// ---------------------------------------------------------------- the probe window

constexpr std::chrono::milliseconds kEventTimeout{10000};

// The probe program as a child; SetUp-time failures surface as test failures.
class Probe {
 public:
  struct Geometry {
    int x = 0;  // root position of the window's inside
    int y = 0;
    int width = 0;
    int height = 0;
  };

  Probe(const std::string& program, const std::string& geometry, const std::string& title = "xprobe")
      : child_({program, "--geometry", geometry, "--title", title, "--timeout", "300"}, {}, Sink::Pipe(),
               Sink::Discard()) {}

  // Waits for "ready"; the geometry comes from the "mapped" line before it.
  bool WaitReady() {
    std::string line;
    while (child_.ReadLine(line, kEventTimeout)) {
      if (std::sscanf(line.c_str(), "mapped %d %d %d %d", &geometry_.x, &geometry_.y, &geometry_.width,
                      &geometry_.height) == 4)
        continue;
      if (line == "ready") return true;
    }
    return false;
  }
  const Geometry& Where() const { return geometry_; }

  // Marks the end of what a test sent and returns the lines that came before the mark,
  // in order, their states normalised (see Normalised) so that they read the same
  // whatever the lock and the window manager. The mark is F12 pressed and released from the test's
  // own connection. A window manager may hold the pointer's events back (a click to
  // focus is grabbed and then replayed) while keys go on, so with pointerToo the mark
  // is also a click of button 9 over the probe, which queues behind held-back clicks.
  std::vector<std::string> LinesUntilMark(const TestDisplay& display, bool pointerToo = false) {
    if (pointerToo) {
      XTestFakeButtonEvent(display.get(), 9, True, CurrentTime);
      XTestFakeButtonEvent(display.get(), 9, False, CurrentTime);
    }
    display.Tap(XK_F12);
    bool keyMark = false;
    bool pointerMark = !pointerToo;
    std::vector<std::string> lines;
    std::string line;
    while (!(keyMark && pointerMark) && child_.ReadLine(line, kEventTimeout)) {
      if (line.rfind("KeyRelease F12", 0) == 0)
        keyMark = true;
      else if (line.rfind("ButtonRelease 9 ", 0) == 0)
        pointerMark = true;
      else if (line.rfind("KeyPress F12", 0) != 0 && line.rfind("ButtonPress 9 ", 0) != 0)
        lines.push_back(Normalised(line));
    }
    if (!keyMark || !pointerMark)
      ADD_FAILURE() << "the probe did not report the end mark; lines so far: " << lines.size();
    return lines;
  }

  // Reads lines until one satisfies pred; false on timeout.
  bool WaitFor(const std::function<bool(const std::string&)>& pred) {
    std::string line;
    while (child_.ReadLine(line, kEventTimeout))
      if (pred(line)) return true;
    return false;
  }

 private:
  // NumLock's bit goes from every state; the button bits from the states of keys, which
  // carry them when a window manager still holds a click back as the key arrives.
  static std::string Normalised(const std::string& line) {
    const std::size_t at = line.rfind(" 0x");
    if (at == std::string::npos) return line;
    unsigned long state = std::strtoul(line.c_str() + at + 3, nullptr, 16) & ~static_cast<unsigned long>(Mod2Mask);
    if (line.rfind("Key", 0) == 0)
      state &= ~static_cast<unsigned long>(Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask);
    char hex[32];
    std::snprintf(hex, sizeof hex, " 0x%lx", state);
    return line.substr(0, at) + hex;
  }

  Child child_;
  Geometry geometry_;
};

// Only the lines that start with one of the prefixes.
inline std::vector<std::string> Only(const std::vector<std::string>& lines,
                                     std::initializer_list<const char*> prefixes) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    for (const char* p : prefixes)
      if (l.rfind(p, 0) == 0) {
        out.push_back(l);
        break;
      }
  return out;
}

}  // namespace x11test
