// Questions about an X display that a program starting its own server asks before it
// uses it. Each opens and closes its own connection; no X11 type crosses.
#pragma once

#include <string>

namespace desktop {

// True when a client can connect to the display (":N").
bool X11DisplayAnswers(const std::string& name);

// True when a window manager runs there: the root window names its check window in
// _NET_SUPPORTING_WM_CHECK (EWMH), which a manager sets once it owns the screen.
bool X11WindowManagerRunning(const std::string& name);

// True once the window manager maps new windows: a window manager that has just taken
// the screen may still be starting and drop the map requests that arrive meanwhile, so
// that a window of the application under test would never appear. Maps a small probe
// window (again, until timeoutMs) until it is shown, then destroys it.
bool X11WindowManagerMapsWindows(const std::string& name, int timeoutMs);

}  // namespace desktop
