// The editor's opening size from its screen, and sizes kept to the panel's aspect.
#include "editor/editor_size.h"

#include <algorithm>
#include <cstdlib>
#include <string>

// Before Xlib's headers (through the canvas's), whose macros would clash with the panel's names.
#include "panel/desktop_scale.h"

#include "editor/x11_canvas.h"

namespace editor {

namespace {

WindowSize ofScale(double scale) {
    return {static_cast<int>(kLogicalWidth * scale), static_cast<int>(kLogicalHeight * scale)};
}

}  // namespace

WindowSize openingEditorSize(int screenWidth, int screenHeight, float desktopScale) {
    // Room for the host's own window around the editor.
    const auto fits = [&](const WindowSize& size) {
        return 10 * size.width <= 9 * screenWidth && 20 * size.height <= 17 * screenHeight;
    };
    const int multiple = panel::panelMultiple(desktopScale);
    for (int whole = multiple; whole >= (multiple >= 2 ? 2 : 1); --whole) {
        if (fits(ofScale(whole))) return ofScale(whole);
    }
    for (const double part : {0.75, 0.5}) {
        if (fits(ofScale(part))) return ofScale(part);
    }
    return fittedSize(screenWidth * 9.0 / 10.0, screenHeight * 17.0 / 20.0);
}

WindowSize preferredEditorSize() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return {kDefaultWidth, kDefaultHeight};
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);
    const int millimetres = DisplayWidthMM(display, screen);
    const char* resources = XResourceManagerString(display);
    const float dpi = millimetres > 0 ? static_cast<float>(width) * 25.4f / millimetres : 0.0f;
    const float scale =
        panel::scaleFromSettings(std::getenv("GDK_SCALE"), std::getenv("QT_SCALE_FACTOR"),
                                 resources != nullptr ? resources : "", dpi);
    XCloseDisplay(display);
    // On a screen of ordinary density the editor opens at the size hosts have always given it
    // (three quarters of the panel); a host sizes it from there.
    if (scale < 1.5f) return kDefaultSize;
    return openingEditorSize(width, height, scale);
}

}  // namespace editor
