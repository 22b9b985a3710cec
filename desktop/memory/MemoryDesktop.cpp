#include "desktop/MemoryDesktop.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace desktop {

MemoryDesktop::MemoryDesktop(int width, int height) { SetScreenSize(width, height); }

void MemoryDesktop::SetScreenSize(int width, int height) {
  width_ = width;
  height_ = height;
  screen_ = Image();  // allocated black on first use: most tests never look at pixels
}

Image& MemoryDesktop::Screen() {
  if (screen_.width != width_ || screen_.height != height_) screen_.Resize(width_, height_);
  return screen_;
}

int MemoryDesktop::GetSystemMetrics(int index) {
  if (index == SM_CXSCREEN) return width_;
  if (index == SM_CYSCREEN) return height_;
  return 0;
}

void MemoryDesktop::PressKeyAfterQueries(std::uint8_t vk, int queries) {
  delayedKey_ = vk;
  delayedQueries_ = queries;
}

bool MemoryDesktop::IsKeyDown(std::uint8_t vk) {
  if (delayedQueries_ >= 0) {
    if (delayedQueries_ == 0) {
      userKeys_.insert(delayedKey_);
      delayedQueries_ = -1;
    } else {
      --delayedQueries_;
    }
  }
  return userKeys_.count(vk) != 0;
}

void MemoryDesktop::Sleep(std::uint32_t milliseconds) {
  events_.push_back({RecordedEvent::Sleep, milliseconds, 0, 0, false});
  if (abortOnSleep_ != kNotAborted) {
    RequestAbort(std::exchange(abortOnSleep_, kNotAborted));
    return;
  }
  slept_ += milliseconds;
}

std::vector<TopLevelWindow> MemoryDesktop::EnumTopLevelWindows() {
  std::vector<TopLevelWindow> out;
  out.reserve(windows_.size());
  for (const FakeWindow& w : windows_) out.push_back({w.id, w.title.substr(0, 99)});
  return out;
}

bool MemoryDesktop::IsIconic(WindowId window) {
  for (const FakeWindow& w : windows_)
    if (w.id == window) return w.iconic;
  return false;
}

bool MemoryDesktop::GetWindowRect(WindowId window, Rect& out) {
  for (const FakeWindow& w : windows_) {
    if (w.id == window && w.rectReadable) {
      out = w.rect;
      return true;
    }
  }
  return false;
}

void MemoryDesktop::SetPixel(int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  std::uint8_t* p = Screen().Row(y) + x * 3;
  p[0] = b;
  p[1] = g;
  p[2] = r;
}

bool MemoryDesktop::CaptureScreen(int left, int top, int width, int height, Image& out) {
  if (width <= 0 || height <= 0) return false;
  Screen();
  out.Resize(width, height);
  std::fill(out.pixels.begin(), out.pixels.end(), std::uint8_t{0});
  // In 64 bits: a rectangle may start anywhere an int can say, the screen's edge included.
  const long long x0 = std::max<long long>(left, 0);
  const long long x1 = std::min<long long>(static_cast<long long>(left) + width, width_);
  for (int y = 0; y < height; ++y) {
    const long long sy = static_cast<long long>(top) + y;
    if (sy < 0 || sy >= height_ || x0 >= x1) continue;
    std::memcpy(out.Row(y) + (x0 - left) * 3, screen_.Row(static_cast<int>(sy)) + x0 * 3,
                static_cast<std::size_t>(x1 - x0) * 3);
  }
  return true;
}

void MemoryDesktop::SendMouse(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy) {
  events_.push_back({RecordedEvent::Mouse, flags, dx, dy, false});
}

void MemoryDesktop::SendKey(std::uint8_t vk, bool up) { events_.push_back({RecordedEvent::Key, vk, 0, 0, up}); }

void MemoryDesktop::SendChar(char32_t c) {
  events_.push_back({RecordedEvent::Char, static_cast<std::uint32_t>(c), 0, 0, false});
  if (abortAfterChars_ > 0 && --abortAfterChars_ == 0) RequestAbort(abortReason_);
}

std::u32string MemoryDesktop::TypedText() const {
  std::u32string out;
  for (const RecordedEvent& e : events_)
    if (e.kind == RecordedEvent::Char) out += static_cast<char32_t>(e.flags);
  return out;
}

}  // namespace desktop
