// Opens the desktop of the backend this build was configured with
// (TOVAMO_DESKTOP_BACKEND). Only the programs' mains call it; the engine and the
// dialogs receive the desktop they use through their constructors.
#pragma once

#include <memory>
#include <string>

#include "desktop/Desktop.h"

namespace desktop {

// The desktop this process runs scripts on. Null, with one line in error, when it
// cannot be opened (no display, say).
std::unique_ptr<Desktop> OpenDesktop(std::string& error);

}  // namespace desktop
