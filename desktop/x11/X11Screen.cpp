// Placeholder until the screen capture lands.
#include "X11Screen.h"
namespace desktop::x11 {
struct X11Screen::Impl { Display* d; };
X11Screen::X11Screen(Display* display) : impl_(new Impl{display}) {}
X11Screen::~X11Screen() { delete impl_; }
bool X11Screen::Capture(int, int, int, int, Image&) { return false; }
}  // namespace desktop::x11
