// Placeholder until the window finder lands.
#include "X11Windows.h"
namespace desktop::x11 {
struct X11Windows::Impl { Display* d; };
X11Windows::X11Windows(Display* display) : impl_(new Impl{display}) {}
X11Windows::~X11Windows() { delete impl_; }
std::vector<TopLevelWindow> X11Windows::Enumerate() { return {}; }
bool X11Windows::IsIconic(WindowId) { return false; }
bool X11Windows::GetRect(WindowId, Rect&) { return false; }
}  // namespace desktop::x11
