// The desktop's scale from what the desktop says (its scale factor, the X resources' Xft.dpi, or
// the monitor's dots per inch), and the whole multiple of the panel a window opens at for it: the
// program's window and the plugins' editor read the same words the same way.
#pragma once

#include <string>

namespace panel {

// 1 for a screen of ordinary density (96 dots to the inch), 2 for one with twice as many pixels
// to the inch, from the first that says anything: GDK_SCALE and QT_SCALE_FACTOR (the desktop's
// scale factor), Xft.dpi in the X resources (xResources, as the RESOURCE_MANAGER property holds
// them), the monitor's dots per inch (0 when unknown). 1 when none does.
float scaleFromSettings(const char* gdkScale, const char* qtScaleFactor,
                        const std::string& xResources, float monitorDpi);

// The whole multiple of the panel a window opens at on a screen of that scale: 1 up to a scale
// of 1.5, from there the nearest whole number.
int panelMultiple(float scale);

}  // namespace panel
