// The Win32 backend's one public entry point. Only the desktop loader and the tests
// under Wine call it; everything else sees the desktop interface alone.
#pragma once

#include <memory>
#include <string>

#include "desktop/Desktop.h"

namespace desktop {

// The desktop of this process: the interactive Windows desktop. Returns null and
// fills error with one line when the process has no screen to drive.
std::unique_ptr<Desktop> OpenWin32Desktop(std::string& error);

}  // namespace desktop
