// A desktop held in memory, for unit tests: it records every input event in order,
// and tests set its screen size, pixels, windows and key states.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "desktop/Desktop.h"

namespace desktop {

struct RecordedEvent {
  enum Kind { Mouse, Key, Sleep, Char } kind = Mouse;
  // Mouse: the flags; Key: the virtual-key code; Sleep: milliseconds; Char: the code point typed
  std::uint32_t flags = 0;
  std::uint32_t dx = 0;
  std::uint32_t dy = 0;
  bool up = false;  // Key only
  bool operator==(const RecordedEvent&) const = default;
};

struct FakeWindow {
  WindowId id = 0;
  std::string title;  // CP932; only the first 99 bytes are visible, as on the real desktop
  Rect rect;
  bool iconic = false;
  bool rectReadable = true;
};

class MemoryDesktop : public Desktop {
 public:
  MemoryDesktop(int width = 1920, int height = 1080);

  int GetSystemMetrics(int index) override;
  bool IsKeyDown(std::uint8_t vk) override;
  void Sleep(std::uint32_t milliseconds) override;
  std::vector<TopLevelWindow> EnumTopLevelWindows() override;
  bool IsIconic(WindowId window) override;
  bool GetWindowRect(WindowId window, Rect& out) override;
  bool CaptureScreen(int left, int top, int width, int height, Image& out) override;

  // --- test controls ---
  void SetScreenSize(int width, int height);
  // Screen pixels; a fresh screen is black. Pixel (x, y) in BGR order.
  Image& Screen();
  void SetPixel(int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r);
  // Windows from the top of the stacking order down.
  std::vector<FakeWindow>& Windows() { return windows_; }
  // Keys held by the "user": IsKeyDown reports them down.
  std::set<std::uint8_t>& HeldKeys() { return userKeys_; }
  // Keys become down after this many more IsKeyDown queries (-1: never).
  void PressKeyAfterQueries(std::uint8_t vk, int queries);

  // The next Sleep requests an abort with this reason, as a signal arriving during a
  // wait does, and returns at once.
  void AbortDuringNextSleep(int reason) { abortOnSleep_ = reason; }

  // Every TypeText character comes after this many: a stop request is made before the
  // next one, as a stop arriving while the text is typed (-1: never).
  void AbortAfterChars(int count, int reason) {
    abortAfterChars_ = count;
    abortReason_ = reason;
  }

  const std::vector<RecordedEvent>& Events() const { return events_; }
  // The characters typed as text so far, in order.
  std::u32string TypedText() const;
  void ClearEvents() { events_.clear(); }
  std::uint32_t SleptMilliseconds() const { return slept_; }

 protected:
  void SendMouse(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy) override;
  void SendKey(std::uint8_t vk, bool up) override;
  void SendChar(char32_t c) override;

 private:
  int width_;
  int height_;
  Image screen_;
  std::vector<FakeWindow> windows_;
  std::set<std::uint8_t> userKeys_;
  std::vector<RecordedEvent> events_;
  std::uint32_t slept_ = 0;
  std::uint8_t delayedKey_ = 0;
  int delayedQueries_ = -1;
  int abortOnSleep_ = kNotAborted;
  int abortAfterChars_ = -1;
  int abortReason_ = kNotAborted;
};

}  // namespace desktop
