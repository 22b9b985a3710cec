// The loader of a build whose backend is X11.
#include "desktop/DesktopLoader.h"
#include "desktop/X11Desktop.h"

namespace desktop {

std::unique_ptr<Desktop> OpenDesktop(std::string& error) { return OpenX11Desktop(error); }

}  // namespace desktop
