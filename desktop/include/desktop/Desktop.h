// The desktop as the script engine sees it: synthetic input, the key state, the
// top-level windows and the screen's pixels. Backends: X11 (the real desktop) and
// in-memory (unit tests); the programs open one through desktop/DesktopLoader.h.
// No X11 or OpenCV type appears here.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/Image.h"

namespace desktop {

// Mouse-event flags, with the values scripts and logs have always used.
enum MouseFlags : std::uint32_t {
  MOUSE_MOVE = 0x0001,
  MOUSE_LEFTDOWN = 0x0002,
  MOUSE_LEFTUP = 0x0004,
  MOUSE_RIGHTDOWN = 0x0008,
  MOUSE_RIGHTUP = 0x0010,
  MOUSE_ABSOLUTE = 0x8000,
};

// Normalised coordinates of an absolute move span 0..65535 across the screen.
constexpr std::uint32_t kNormalisedMax = 65535;

// The normalised coordinate that a script's pixel is sent as, on a screen size pixels
// wide (or high). A pixel off the screen goes to the nearest one on it. Truncates.
std::uint32_t NormalisedFromPixel(int pixel, int size);
// The pixel that a backend moves to for a normalised coordinate. It rounds up, so a
// pixel sent through NormalisedFromPixel comes back to itself on any screen narrower
// than 65535 pixels.
int PixelFromNormalised(std::uint32_t normalised, int size);

// Virtual-key codes: 'A'..'Z' and '0'..'9' are their own codes.
enum VirtualKey : std::uint8_t {
  VK_BACK = 0x08,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_SNAPSHOT = 0x2C,
  VK_DELETE = 0x2E,
  VK_LWIN = 0x5B,
  VK_SEPARATOR = 0x6C,
  VK_SUBTRACT = 0x6D,
  VK_DECIMAL = 0x6E,
  VK_DIVIDE = 0x6F,
  VK_RCONTROL = 0xA3,
};

// Screen metrics indices.
enum Metric : int { SM_CXSCREEN = 0, SM_CYSCREEN = 1 };

// Rectangle in screen pixels; right and bottom are exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const Rect&) const = default;
};

using WindowId = std::uint64_t;  // 0 is no window

// Why a run must end at once, from outside it: a positive value is the number of the
// signal that asks the process to stop; kDisplayLost, the desktop's connection broke.
constexpr int kNotAborted = 0;
constexpr int kDisplayLost = -1;

struct TopLevelWindow {
  WindowId id = 0;
  std::string title;  // CP932 bytes, at most 99, never ending inside a double-byte character
};

// Base of every backend. The public input calls keep track of what is held down,
// so that a run that ends with a key or button still pressed can release it.
class Desktop {
 public:
  virtual ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // --- input (one event each, delivered in call order) ---
  void MouseEvent(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy);
  void KeyEvent(std::uint8_t vk, bool up);
  // Releases every key and mouse button that this object pressed and did not release,
  // keys in the reverse order of pressing. Returns how many releases were sent.
  int ReleaseHeld();
  // Types the characters (Unicode code points) as the text they are, whatever the
  // keyboard layout: each one goes out as a press and release of its own and leaves no
  // key held. Control characters and values that are no character are left out. A run
  // asked to end stops it between characters. Returns how many characters were sent.
  std::size_t TypeText(std::u32string_view text);

  // --- ending a run from outside ---
  // Asks the run on this desktop to end: a wait in progress returns early and the
  // engine stops before its next line. Only stores the reason (the first one given
  // stays), so a signal handler may call it.
  void RequestAbort(int reason) noexcept;
  // The reason given, or kNotAborted.
  int AbortReason() const noexcept { return abort_.load(std::memory_order_relaxed); }
  // Checks that the desktop can still be reached, after a stretch of work that asked
  // nothing of it (a search): a backend whose connection broke meanwhile aborts the
  // run with kDisplayLost. Nothing can break by default.
  virtual void CheckConnection() {}

  // Width (SM_CXSCREEN) or height (SM_CYSCREEN) of the screen in pixels; 0 otherwise.
  virtual int GetSystemMetrics(int index) = 0;
  // True while the key is physically (or synthetically) down right now.
  virtual bool IsKeyDown(std::uint8_t vk) = 0;
  // Returns early once an abort is requested.
  virtual void Sleep(std::uint32_t milliseconds) = 0;

  // --- windows ---
  // All top-level windows, from the top of the stacking order down, hidden and
  // iconified ones included.
  virtual std::vector<TopLevelWindow> EnumTopLevelWindows() = 0;
  virtual bool IsIconic(WindowId window) = 0;
  // Outer rectangle (frame included) in screen coordinates; false when it cannot be read.
  virtual bool GetWindowRect(WindowId window, Rect& out) = 0;

  // --- screen ---
  // Reads width x height pixels starting at (left, top) into out as BGR, top row first.
  // Pixels outside the screen are black. False when width or height is not positive,
  // or when the desktop can no longer be reached.
  virtual bool CaptureScreen(int left, int top, int width, int height, Image& out) = 0;

 protected:
  Desktop() = default;
  virtual void SendMouse(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy) = 0;
  virtual void SendKey(std::uint8_t vk, bool up) = 0;
  // One character of TypeText (never a control character), pressed and released.
  virtual void SendChar(char32_t c) = 0;
  // After the last character of a TypeText: whatever typing set up may be undone.
  virtual void EndText() {}

 private:
  std::vector<std::uint8_t> heldKeys_;  // in order of pressing
  bool leftHeld_ = false;
  bool rightHeld_ = false;
  std::atomic<int> abort_{kNotAborted};
  static_assert(std::atomic<int>::is_always_lock_free, "a signal handler stores the abort reason");
};

}  // namespace desktop
