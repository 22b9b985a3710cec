// Placeholder until the XTest input lands.
#include "X11Input.h"
namespace desktop::x11 {
struct X11Input::Impl { Display* d; };
X11Input::X11Input(Display* display) : impl_(new Impl{display}) {}
X11Input::~X11Input() { delete impl_; }
int X11Input::ScreenWidth() const { return DisplayWidth(impl_->d, DefaultScreen(impl_->d)); }
int X11Input::ScreenHeight() const { return DisplayHeight(impl_->d, DefaultScreen(impl_->d)); }
void X11Input::Mouse(std::uint32_t, std::uint32_t, std::uint32_t) {}
void X11Input::Key(std::uint8_t, bool) {}
bool X11Input::IsKeyDown(std::uint8_t) { return false; }
}  // namespace desktop::x11
