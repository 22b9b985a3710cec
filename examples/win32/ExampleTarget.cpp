// tovamo-example-target.exe: the small window that the bundled example scripts drive,
// on Windows. Same place, parts and output lines as the X11 program beside it, so the
// same scripts and the same expected output serve both: a text field that echoes the
// keys typed into it and a button that counts its clicks.
//
//   tovamo-example-target.exe [--timeout SECONDS]   (no timeout: runs until closed)
//
// The window is a bare popup at a fixed place, so that the scripts' fixed screen
// coordinates hit its parts:
//   text field  screen (120,150) to (560,190)
//   OK button   screen (280,250) to (400,300)
// Keys are named as the X11 program names them (its key symbols), so that one
// expected output fits both platforms.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kLeft = 100;
constexpr int kTop = 100;
constexpr int kWidth = 480;
constexpr int kHeight = 260;
constexpr wchar_t kTitle[] = L"Tovamo サンプル";

struct Box {
  int x, y, w, h;
  bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};
constexpr Box kField{20, 50, 440, 40};
constexpr Box kButton{180, 150, 120, 50};

std::string g_field;
int g_clicks = 0;

void Print(const char* fmt, ...) __attribute__((format(gnu_printf, 1, 2)));
void Print(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::vfprintf(stdout, fmt, args);
  va_end(args);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

bool Down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// The X11 key symbol of a key, as the example's expected output names it.
std::string KeyName(WPARAM vk, bool shift) {
  if (vk >= 'A' && vk <= 'Z') {
    const bool upper = shift != ((GetKeyState(VK_CAPITAL) & 1) != 0);
    return std::string(1, static_cast<char>(upper ? vk : vk - 'A' + 'a'));
  }
  if (vk >= '0' && vk <= '9' && !shift) return std::string(1, static_cast<char>(vk));
  switch (vk) {
    case VK_SPACE:
      return "space";
    case VK_BACK:
      return "BackSpace";
    case VK_RETURN:
      return "Return";
    case VK_ESCAPE:
      return "Escape";
    case VK_CONTROL:
    case VK_LCONTROL:
      return "Control_L";
    case VK_RCONTROL:
      return "Control_R";
    case VK_SHIFT:
    case VK_LSHIFT:
      return "Shift_L";
    case VK_MENU:
    case VK_LMENU:
      return "Alt_L";
    case VK_LWIN:
      return "Super_L";
    case VK_DELETE:
      return "Delete";
    case VK_SNAPSHOT:
      return "Print";
    case VK_LEFT:
      return "Left";
    case VK_UP:
      return "Up";
    case VK_RIGHT:
      return "Right";
    case VK_DOWN:
      return "Down";
    case VK_SUBTRACT:
      return "KP_Subtract";
    case VK_DECIMAL:
      return "KP_Decimal";
    case VK_DIVIDE:
      return "KP_Divide";
    case VK_SEPARATOR:
      return "KP_Separator";
    case '1':
      return "exclam";
    default: {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned>(vk));
      return hex;
    }
  }
}

bool IsModifier(WPARAM vk) {
  return vk == VK_CONTROL || vk == VK_LCONTROL || vk == VK_RCONTROL || vk == VK_SHIFT || vk == VK_MENU;
}

// The character a key adds to the field, or 0.
char Typed(WPARAM vk, bool shift) {
  if (vk >= 'A' && vk <= 'Z') return KeyName(vk, shift)[0];
  if (vk >= '0' && vk <= '9' && !shift) return static_cast<char>(vk);
  switch (vk) {
    case VK_SPACE:
      return ' ';
    case VK_SUBTRACT:
      return '-';
    case VK_DECIMAL:
      return '.';
    case VK_DIVIDE:
      return '/';
    case '1':
      return '!';
    default:
      return 0;
  }
}

void OnKey(HWND window, WPARAM vk) {
  // The modifiers as they were before this key, as the X11 program sees them.
  const bool ctrl = !IsModifier(vk) && Down(VK_CONTROL);
  const bool shift = !IsModifier(vk) && Down(VK_SHIFT);
  const char c = ctrl ? 0 : Typed(vk, shift);
  if (vk == VK_BACK) {
    if (!g_field.empty()) g_field.pop_back();
  } else if (vk == VK_RETURN) {
    Print("entered \"%s\"", g_field.c_str());
  } else if (ctrl && vk == 'A') {
    g_field.clear();  // Ctrl+A empties the field, as a quick way to start over
  } else if (c != 0) {
    g_field += c;
  }
  Print("key %s%s -> field \"%s\"", ctrl ? "Ctrl+" : "", KeyName(vk, shift).c_str(), g_field.c_str());
  InvalidateRect(window, nullptr, TRUE);
}

void OnButton(HWND window, int button, LPARAM lParam) {
  const int x = static_cast<short>(LOWORD(lParam));
  const int y = static_cast<short>(HIWORD(lParam));
  const char* where = kButton.Contains(x, y) ? "button" : kField.Contains(x, y) ? "field" : "window";
  if (button == 1 && kButton.Contains(x, y)) ++g_clicks;
  // A click anywhere takes the keyboard, as any input window does.
  SetFocus(window);
  Print("mouse button %d on the %s at %d,%d (clicks on OK: %d)", button, where, x, y, g_clicks);
  InvalidateRect(window, nullptr, TRUE);
}

void Paint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  SetBkMode(dc, TRANSPARENT);
  const auto text = [dc](int x, int y, const std::string& s) {
    TextOutA(dc, x, y, s.c_str(), static_cast<int>(s.size()));
  };
  const auto frame = [dc](const Box& b) {
    const RECT r{b.x, b.y, b.x + b.w, b.y + b.h};
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  };
  text(20, 20, "Text:");
  frame(kField);
  text(kField.x + 8, kField.y + 12, g_field + "_");
  frame(kButton);
  text(kButton.x + 52, kButton.y + 17, "OK");
  text(20, 220, "clicks on OK: " + std::to_string(g_clicks));
  EndPaint(window, &ps);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      OnKey(window, wParam);
      return 0;
    case WM_LBUTTONDOWN:
      OnButton(window, 1, lParam);
      return 0;
    case WM_RBUTTONDOWN:
      OnButton(window, 3, lParam);
      return 0;
    case WM_MOUSEACTIVATE:
      return MA_ACTIVATE;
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

}  // namespace

int main(int argc, char** argv) {
  int timeoutSeconds = 0;  // 0: no limit
  if (argc == 3 && std::string(argv[1]) == "--timeout") {
    timeoutSeconds = std::atoi(argv[2]);
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: tovamo-example-target.exe [--timeout SECONDS]\n");
    return 2;
  }
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = L"TovamoExampleTarget";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, wc.lpszClassName, kTitle, WS_POPUP, kLeft, kTop, kWidth, kHeight, nullptr, nullptr,
                                instance, nullptr);
  if (!window) {
    std::fprintf(stderr, "tovamo-example-target: cannot create the window\n");
    return 1;
  }
  if (timeoutSeconds > 0) SetTimer(window, 1, static_cast<UINT>(timeoutSeconds) * 1000u, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  for (int i = 0; i < 200 && GetForegroundWindow() != window; ++i) {
    SetForegroundWindow(window);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(10);
  }
  RECT r;
  GetWindowRect(window, &r);
  if (r.left != kLeft || r.top != kTop)
    Print("warning: the window is at %ld,%ld, not at %d,%d; the example coordinates will miss", r.left, r.top, kLeft,
          kTop);
  Print("ready");
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
