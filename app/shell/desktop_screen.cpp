// The desktop's scale and its window manager, asked of the X server on a connection of our own
// (SDL tells neither the X resources nor, without a monitor's size in RandR, the dots per inch).
#include "app/shell/desktop_screen.h"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

#include "panel/desktop_scale.h"

namespace app {

namespace {

bool isX11() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

// A connection to the X server the program shows on, closed with the object.
class XConnection {
public:
    XConnection() : display(isX11() ? XOpenDisplay(nullptr) : nullptr) {}
    ~XConnection() {
        if (display != nullptr) XCloseDisplay(display);
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    Display* const display;
};

}  // namespace

float desktopScale(int display) {
    const XConnection x;
    std::string resources;
    float monitorDpi = 0.0f;
    float horizontal = 0.0f;
    if (SDL_GetDisplayDPI(display, nullptr, &horizontal, nullptr) == 0) monitorDpi = horizontal;
    if (x.display != nullptr) {
        if (const char* text = XResourceManagerString(x.display)) resources = text;
        // The X screen's own size, where one monitor makes it up and RandR tells none.
        const int screen = DefaultScreen(x.display);
        const int millimetres = DisplayWidthMM(x.display, screen);
        if (monitorDpi <= 0.0f && SDL_GetNumVideoDisplays() == 1 && millimetres > 0) {
            monitorDpi = static_cast<float>(DisplayWidth(x.display, screen)) * 25.4f /
                         static_cast<float>(millimetres);
        }
    }
    return panel::scaleFromSettings(SDL_getenv("GDK_SCALE"), SDL_getenv("QT_SCALE_FACTOR"),
                                    resources, monitorDpi);
}

bool windowManagerRuns() {
    const XConnection x;
    if (x.display == nullptr) return false;
    const Atom check = XInternAtom(x.display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(x.display, DefaultRootWindow(x.display), check, 0, 1,
                                          False, XA_WINDOW, &type, &format, &items, &after, &data);
    const bool found = status == Success && type == XA_WINDOW && items == 1;
    if (data != nullptr) XFree(data);
    return found;
}

}  // namespace app
