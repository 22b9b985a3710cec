// The Win32 calls of the desktop backend behind plain C++ types. <windows.h> defines
// VK_* and SM_* macros that collide with the desktop interface's own names, so it is
// included only by Win32Api.cpp, which in turn never sees desktop/Desktop.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win32 {

// One SendInput mouse event: the flags are MOUSEEVENTF_* values, dx and dy the
// absolute 0..65535 coordinates when MOUSEEVENTF_ABSOLUTE is set.
void SendMouseInput(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy);
// One SendInput key event for a virtual-key code; up sends KEYEVENTF_KEYUP.
void SendKeyInput(std::uint8_t vk, bool up);
// One character as text (KEYEVENTF_UNICODE): a press and a release per UTF-16 unit,
// all in one SendInput so that nothing comes between them.
void SendCharInput(char32_t c);

int SystemMetric(int index);
// GetAsyncKeyState's "down now" bit.
bool AsyncKeyDown(std::uint8_t vk);
void SleepMilliseconds(std::uint32_t milliseconds);

struct WindowTitle {
  std::uint64_t handle = 0;
  std::u16string title;  // the whole title, as GetWindowTextW reads it
};
// Every top-level window, in EnumWindows order (top of the Z order first).
std::vector<WindowTitle> EnumerateTopLevelWindows();
bool WindowIsIconic(std::uint64_t handle);
// left, top, right, bottom of GetWindowRect; false when it fails.
bool WindowRect(std::uint64_t handle, int out[4]);

// Copies width x height screen pixels from (left, top) into bgr (width * height * 3
// bytes, rows top first, no padding). Pixels outside the virtual screen are black.
bool CaptureScreenBgr(int left, int top, int width, int height, std::uint8_t* bgr);

}  // namespace win32
