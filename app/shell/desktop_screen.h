// What the desktop tells about the screen a window opens on: how dense its pixels are (the
// desktop's scale factor, the X resources' Xft.dpi, or the monitor's physical size), and whether a
// window manager frames the windows on it.
#pragma once

#include <string>

namespace app {

// The desktop's scale on that display (panel/desktop_scale.h): 1 for a screen of ordinary
// density, 2 for one with twice as many pixels to the inch, and so on.
float desktopScale(int display);

// Whether a window manager runs on the display the program shows on (it puts frames around the
// windows, and tells their size once a window is shown).
bool windowManagerRuns();

}  // namespace app
