// The start of tovamo.exe. main opens the desktop and the matcher without any Windows
// header (whose macros rename OpenDesktop); InitInstance does the windows' part.
#pragma once

namespace desktop {
class Desktop;
class ImageMatcher;
}  // namespace desktop

// Captures the current directory as the working folder and runs the main window
// modally over desktop and matcher until the user ends it.
void InitInstance(desktop::Desktop& desktop, desktop::ImageMatcher& matcher);
