#include "Win32Api.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace win32 {
namespace {

HWND ToHwnd(std::uint64_t handle) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle)); }

BOOL CALLBACK CollectWindow(HWND window, LPARAM param) {
  auto* out = reinterpret_cast<std::vector<WindowTitle>*>(param);
  WindowTitle entry;
  entry.handle = reinterpret_cast<std::uintptr_t>(window);
  // The title is read whole in UTF-16; the caller converts it to code page 932 and
  // keeps 99 bytes, whatever the system's ANSI code page is.
  const int length = GetWindowTextLengthW(window);
  if (length > 0) {
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const int n = GetWindowTextW(window, buffer.data(), length + 1);
    entry.title.assign(buffer.begin(), buffer.begin() + std::max(n, 0));
  }
  out->push_back(std::move(entry));
  return TRUE;
}

struct ScreenDc {
  HDC dc = GetDC(nullptr);
  ~ScreenDc() {
    if (dc) ReleaseDC(nullptr, dc);
  }
};
struct MemoryDc {
  HDC dc;
  explicit MemoryDc(HDC compatible) : dc(CreateCompatibleDC(compatible)) {}
  ~MemoryDc() {
    if (dc) DeleteDC(dc);
  }
};
struct BitmapDeleter {
  void operator()(HBITMAP b) const { DeleteObject(b); }
};

}  // namespace

void SendMouseInput(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  // dx and dy are 0..65535 and fit a LONG; relative moves are never sent.
  input.mi.dx = static_cast<LONG>(dx);
  input.mi.dy = static_cast<LONG>(dy);
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof input);
}

void SendKeyInput(std::uint8_t vk, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof input);
}

void SendCharInput(char32_t c) {
  WORD units[2] = {static_cast<WORD>(c), 0};
  UINT count = 1;
  if (c > 0xFFFF) {  // a surrogate pair
    units[0] = static_cast<WORD>(0xD800 + ((c - 0x10000) >> 10));
    units[1] = static_cast<WORD>(0xDC00 + ((c - 0x10000) & 0x3FF));
    count = 2;
  }
  INPUT inputs[4] = {};
  UINT n = 0;
  for (UINT i = 0; i < count; ++i) {
    for (const DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
      inputs[n].type = INPUT_KEYBOARD;
      inputs[n].ki.wScan = units[i];
      inputs[n].ki.dwFlags = KEYEVENTF_UNICODE | up;
      ++n;
    }
  }
  SendInput(n, inputs, sizeof(INPUT));
}

int SystemMetric(int index) { return GetSystemMetrics(index); }

bool AsyncKeyDown(std::uint8_t vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

void SleepMilliseconds(std::uint32_t milliseconds) { Sleep(milliseconds); }

std::vector<WindowTitle> EnumerateTopLevelWindows() {
  std::vector<WindowTitle> windows;
  EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

bool WindowIsIconic(std::uint64_t handle) { return IsIconic(ToHwnd(handle)) != FALSE; }

bool WindowRect(std::uint64_t handle, int out[4]) {
  RECT r;
  if (!GetWindowRect(ToHwnd(handle), &r)) return false;
  out[0] = r.left;
  out[1] = r.top;
  out[2] = r.right;
  out[3] = r.bottom;
  return true;
}

bool CaptureScreenBgr(int left, int top, int width, int height, std::uint8_t* bgr) {
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  std::memset(bgr, 0, rowBytes * static_cast<std::size_t>(height));
  // Only the part inside the virtual screen is copied; the rest stays black rather
  // than whatever the driver returns for pixels that do not exist.
  const long long vx = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const long long vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const long long x0 = std::max<long long>(left, vx);
  const long long y0 = std::max<long long>(top, vy);
  const long long x1 =
      std::min<long long>(static_cast<long long>(left) + width, vx + GetSystemMetrics(SM_CXVIRTUALSCREEN));
  const long long y1 =
      std::min<long long>(static_cast<long long>(top) + height, vy + GetSystemMetrics(SM_CYVIRTUALSCREEN));
  if (x0 >= x1 || y0 >= y1) return true;
  const int w = static_cast<int>(x1 - x0);
  const int h = static_cast<int>(y1 - y0);

  ScreenDc screen;
  if (!screen.dc) return false;
  MemoryDc memory(screen.dc);
  if (!memory.dc) return false;
  // A top-down 24-bit DIB section: rows come out top first, each padded to 4 bytes.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter> bitmap(
      CreateDIBSection(screen.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || !bits) return false;
  const HGDIOBJ previous = SelectObject(memory.dc, bitmap.get());
  const BOOL copied = BitBlt(memory.dc, 0, 0, w, h, screen.dc, static_cast<int>(x0), static_cast<int>(y0), SRCCOPY);
  GdiFlush();
  SelectObject(memory.dc, previous);
  if (!copied) return false;

  const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3};
  const auto* src = static_cast<const std::uint8_t*>(bits);
  const std::size_t offsetX = static_cast<std::size_t>(x0 - left) * 3;
  for (int y = 0; y < h; ++y) {
    const std::size_t destRow = static_cast<std::size_t>(y0 - top + y);
    std::memcpy(bgr + destRow * rowBytes + offsetX, src + static_cast<std::size_t>(y) * stride,
                static_cast<std::size_t>(w) * 3);
  }
  return true;
}

}  // namespace win32
