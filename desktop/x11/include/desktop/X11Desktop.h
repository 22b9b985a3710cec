// The X11 backend's one public entry point. Only the desktop loader and the real-X
// tests call it; everything else sees the desktop interface alone.
#pragma once

#include <memory>
#include <string>

#include "desktop/Desktop.h"

namespace desktop {

// The desktop of this process: the X display that $DISPLAY names. Returns null and
// fills error with one line when no display can be opened or it has no XTEST.
std::unique_ptr<Desktop> OpenX11Desktop(std::string& error);

}  // namespace desktop
