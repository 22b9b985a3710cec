// winprobe: a Win32 window that reports, one line each on standard output, the input
// that reaches it, so that tests under Wine can check what the desktop delivered.
//
//   winprobe.exe [--rect L,T,W,H] [--title TEXT] [--frame] [--show normal|iconic|hidden]
//                [--fill RRGGBB] [--bitmap FILE,X,Y] [--timeout SECONDS]
//
// Without --frame the window is a bare popup, so its outer rectangle is its inside and
// a script's screen coordinates land on known pixels. --bitmap paints a bitmap file at
// (X, Y) of the inside.
//
// Lines (flushed at once; positions in screen pixels):
//   ready L T W H         shown (and, when normal, in the foreground): input may start;
//                         the inside's screen position and size
//   KeyDown VK / KeyUp VK the virtual-key code as 0x hex
//   Char C                a character message, its UTF-16 code as 0x hex
//   ButtonDown B X Y / ButtonUp B X Y   B is left or right
//   Motion X Y
// Ends with status 0 when the window is closed or after the timeout (default 120 s),
// so that a forgotten probe cannot outlive a test run.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

struct Options {
  RECT rect{100, 100, 500, 400};
  std::wstring title = L"winprobe";
  bool frame = false;
  int show = SW_SHOWNORMAL;
  bool hidden = false;
  COLORREF fill = RGB(255, 255, 255);
  std::wstring bitmapFile;
  int bitmapX = 0;
  int bitmapY = 0;
  int timeoutSeconds = 120;
};

Options g_options;
HBITMAP g_bitmap = nullptr;

void Line(const char* fmt, ...) __attribute__((format(gnu_printf, 1, 2)));
void Line(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::vfprintf(stdout, fmt, args);
  va_end(args);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

bool ParseArgs(int argc, wchar_t** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    if (arg == L"--frame") {
      o.frame = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const wchar_t* value = argv[++i];
    if (arg == L"--rect") {
      int l = 0, t = 0, w = 0, h = 0;
      if (std::swscanf(value, L"%d,%d,%d,%d", &l, &t, &w, &h) != 4 || w <= 0 || h <= 0) return false;
      o.rect = {l, t, l + w, t + h};
    } else if (arg == L"--title") {
      o.title = value;
    } else if (arg == L"--show") {
      const std::wstring v = value;
      if (v == L"normal")
        o.show = SW_SHOWNORMAL;
      else if (v == L"iconic")
        o.show = SW_SHOWMINNOACTIVE;
      else if (v == L"hidden")
        o.hidden = true;
      else
        return false;
    } else if (arg == L"--fill") {
      const unsigned long rgb = std::wcstoul(value, nullptr, 16);
      o.fill = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    } else if (arg == L"--bitmap") {
      const std::wstring v = value;
      const std::size_t c2 = v.rfind(L',');
      const std::size_t c1 = c2 == std::wstring::npos || c2 == 0 ? std::wstring::npos : v.rfind(L',', c2 - 1);
      if (c1 == std::wstring::npos) return false;
      o.bitmapFile = v.substr(0, c1);
      o.bitmapX = std::stoi(v.substr(c1 + 1, c2 - c1 - 1));
      o.bitmapY = std::stoi(v.substr(c2 + 1));
    } else if (arg == L"--timeout") {
      o.timeoutSeconds = std::stoi(value);
    } else {
      return false;
    }
  }
  return true;
}

POINT ScreenPoint(HWND window, LPARAM lParam) {
  POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ClientToScreen(window, &p);
  return p;
}

void Paint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  HBRUSH brush = CreateSolidBrush(g_options.fill);
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  if (g_bitmap) {
    BITMAP info;
    GetObject(g_bitmap, sizeof info, &info);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, g_bitmap);
    BitBlt(dc, g_options.bitmapX, g_options.bitmapY, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  EndPaint(window, &ps);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      Line("KeyDown 0x%02x", static_cast<unsigned>(wParam));
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      Line("KeyUp 0x%02x", static_cast<unsigned>(wParam));
      return 0;
    case WM_CHAR:
      Line("Char 0x%02x", static_cast<unsigned>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      // Keep the pointer's messages while a button is held, as a drag needs.
      SetCapture(window);
      const POINT p = ScreenPoint(window, lParam);
      Line("ButtonDown %s %ld %ld", message == WM_LBUTTONDOWN ? "left" : "right", p.x, p.y);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      ReleaseCapture();
      const POINT p = ScreenPoint(window, lParam);
      Line("ButtonUp %s %ld %ld", message == WM_LBUTTONUP ? "left" : "right", p.x, p.y);
      return 0;
    }
    case WM_MOUSEMOVE: {
      const POINT p = ScreenPoint(window, lParam);
      Line("Motion %ld %ld", p.x, p.y);
      return 0;
    }
    case WM_MOUSEACTIVATE:
      return MA_ACTIVATE;  // a click activates without being swallowed
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_TIMER:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void AnnounceReady(HWND window) {
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  RECT client;
  GetClientRect(window, &client);
  Line("ready %ld %ld %ld %ld", origin.x, origin.y, client.right, client.bottom);
}

// A normal window must be in the foreground before input starts: wait (briefly)
// until the window manager and Wine agree that it is.
void WaitForForeground(HWND window) {
  for (int i = 0; i < 200 && GetForegroundWindow() != window; ++i) {
    SetForegroundWindow(window);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  }
}

void PumpMessagesFor(DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    const ULONGLONG now = GetTickCount64();
    if (now >= end) break;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
  }
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || !ParseArgs(argc, argv, g_options)) {
    std::fprintf(stderr,
                 "usage: winprobe.exe [--rect L,T,W,H] [--title TEXT] [--frame] [--show normal|iconic|hidden]\n"
                 "                    [--fill RRGGBB] [--bitmap FILE,X,Y] [--timeout SECONDS]\n");
    return 2;
  }
  LocalFree(argv);
  if (!g_options.bitmapFile.empty()) {
    g_bitmap = static_cast<HBITMAP>(
        LoadImageW(nullptr, g_options.bitmapFile.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!g_bitmap) {
      std::fprintf(stderr, "winprobe: cannot load the bitmap\n");
      return 1;
    }
  }

  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = L"TovamoWinProbe";
  RegisterClassW(&wc);

  const RECT& r = g_options.rect;
  const DWORD style = g_options.frame ? WS_OVERLAPPEDWINDOW : WS_POPUP;
  HWND window = CreateWindowExW(0, wc.lpszClassName, g_options.title.c_str(), style, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, nullptr, nullptr, instance, nullptr);
  if (!window) {
    std::fprintf(stderr, "winprobe: cannot create the window\n");
    return 1;
  }
  SetTimer(window, 1, static_cast<UINT>(g_options.timeoutSeconds) * 1000u, nullptr);
  if (!g_options.hidden) {
    ShowWindow(window, g_options.show);
    UpdateWindow(window);
    if (g_options.show == SW_SHOWNORMAL) WaitForForeground(window);
  }
  // Let the window paint, and let Wine take in the X events of its mapping, before
  // anyone looks at the screen or sends input: one of those events handled later
  // reports the pointer where it was then, over a test's newer move (seen on a loaded
  // machine).
  PumpMessagesFor(250);
  GdiFlush();
  AnnounceReady(window);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (g_bitmap) DeleteObject(g_bitmap);
  return 0;
}
