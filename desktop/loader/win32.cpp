// The loader of a build whose backend is Win32.
#include "desktop/DesktopLoader.h"
#include "desktop/Win32Desktop.h"

namespace desktop {

std::unique_ptr<Desktop> OpenDesktop(std::string& error) { return OpenWin32Desktop(error); }

}  // namespace desktop
