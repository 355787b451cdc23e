// What the desktop tells about the screen a window opens on: how dense its pixels are (the
// desktop's scale factor, the X resources' Xft.dpi, or the monitor's physical size), and whether a
// window manager frames the windows on it.
#pragma once

#include <string>

namespace app {

// The desktop's scale on that display: 1 for a screen of ordinary density (96 dots to the inch),
// 2 for one with twice as many pixels to the inch, and so on.
float desktopScale(int display);

// The scale from what the desktop says, the first that says anything: GDK_SCALE and
// QT_SCALE_FACTOR (the desktop's scale factor), Xft.dpi in the X resources (xResources, as the
// RESOURCE_MANAGER property holds them), the monitor's dots per inch (0 when unknown). 1 when
// none does.
float scaleFromSettings(const char* gdkScale, const char* qtScaleFactor,
                        const std::string& xResources, float monitorDpi);

// The whole multiple of the panel a window opens at on a screen of that scale: 1 up to a scale
// of 1.5, above it the nearest whole number.
int panelMultiple(float scale);

// Whether a window manager runs on the display the program shows on (it puts frames around the
// windows, and tells their size once a window is shown).
bool windowManagerRuns();

}  // namespace app
