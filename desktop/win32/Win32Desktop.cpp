// The real desktop on Windows: SendInput, the key state, EnumWindows and GDI capture,
// reached through Win32Api (which keeps <windows.h> away from the interface's names).
#include "desktop/Win32Desktop.h"

#include <algorithm>

#include "Win32Api.h"
#include "sjis/Sjis.h"

namespace desktop {
namespace {

// GetWindowTextA with a 100-byte buffer shows the first 99 bytes of a title.
constexpr std::size_t kTitleBytes = 99;

// The engine computes n = pixel x 65535 / size, truncating; the system maps n back with
// n x size / 65536, truncating too, which lands one pixel short of most targets. So the
// pixel that was meant is recovered (rounding up undoes the engine's truncation on any
// screen narrower than 65535 pixels) and sent as the smallest value that the system
// maps onto it.
std::uint32_t SystemNormalised(std::uint32_t n, int size) {
  if (size <= 0) return n;
  const auto s = static_cast<std::uint64_t>(size);
  const std::uint64_t pixel =
      std::min<std::uint64_t>((std::uint64_t{n} * s + kNormalisedMax - 1) / kNormalisedMax, s - 1);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>((pixel * 65536 + s - 1) / s, kNormalisedMax));
}

class Win32Desktop final : public Desktop {
 public:
  int GetSystemMetrics(int index) override {
    if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
    return win32::SystemMetric(index);
  }
  bool IsKeyDown(std::uint8_t vk) override { return win32::AsyncKeyDown(vk); }
  void Sleep(std::uint32_t milliseconds) override {
    // In short slices, so that a request to stop (Ctrl+C) ends the wait within a moment.
    while (milliseconds > 0 && AbortReason() == kNotAborted) {
      const std::uint32_t slice = std::min<std::uint32_t>(milliseconds, 20);
      win32::SleepMilliseconds(slice);
      milliseconds -= slice;
    }
  }

  std::vector<TopLevelWindow> EnumTopLevelWindows() override {
    std::vector<TopLevelWindow> out;
    for (const win32::WindowTitle& w : win32::EnumerateTopLevelWindows()) {
      const std::string cp932 = sjis::FromUtf16(w.title);
      out.push_back({w.handle, std::string(sjis::Truncate(cp932, kTitleBytes))});
    }
    return out;
  }
  bool IsIconic(WindowId window) override { return win32::WindowIsIconic(window); }
  bool GetWindowRect(WindowId window, Rect& out) override {
    int r[4];
    if (!win32::WindowRect(window, r)) return false;
    out = {r[0], r[1], r[2], r[3]};
    return true;
  }
  bool CaptureScreen(int left, int top, int width, int height, Image& out) override {
    if (width <= 0 || height <= 0) return false;
    out.Resize(width, height);
    return win32::CaptureScreenBgr(left, top, width, height, out.pixels.data());
  }

 protected:
  void SendMouse(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy) override {
    if ((flags & MOUSE_MOVE) && (flags & MOUSE_ABSOLUTE)) {
      dx = SystemNormalised(dx, GetSystemMetrics(SM_CXSCREEN));
      dy = SystemNormalised(dy, GetSystemMetrics(SM_CYSCREEN));
    }
    win32::SendMouseInput(flags, dx, dy);
  }
  void SendKey(std::uint8_t vk, bool up) override { win32::SendKeyInput(vk, up); }
  void SendChar(char32_t c) override { win32::SendCharInput(c); }
};

}  // namespace

std::unique_ptr<Desktop> OpenWin32Desktop(std::string& error) {
  // A service or a session without a window station has no screen to drive.
  if (win32::SystemMetric(SM_CXSCREEN) <= 0) {
    error = "no interactive desktop: the screen has no size";
    return nullptr;
  }
  return std::make_unique<Win32Desktop>();
}

}  // namespace desktop
