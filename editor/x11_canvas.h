// The editor's window: a child of the host's window on a display connection of its own, shown
// as the pixels of an SDL surface that a software renderer draws into at the panel's logical
// size and scales to the window, keeping the panel's aspect. No SDL video: the surface's memory
// is handed to the X server with XPutImage. Every Xlib call on the connection is made inside an
// XErrorTrap (editor/x_error_trap.h), so that no error of the server's ends the host.
#pragma once

#include <cstdint>

#include <SDL.h>

// Before Xlib's headers, whose macros (None among them) would clash with the panel's names.
#include "panel/panel_cache.h"
#include "panel/scaled_canvas.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace editor {

inline constexpr int kLogicalWidth = 1536;
inline constexpr int kLogicalHeight = 864;
// Three quarters of the panel: fits a 1280 × 800 screen with the host's window around it.
inline constexpr int kDefaultWidth = 1152;
inline constexpr int kDefaultHeight = 648;
// Below this the knobs are too small to grab.
inline constexpr int kMinimumWidth = 384;
inline constexpr int kMinimumHeight = 216;

class X11Canvas {
public:
    X11Canvas() = default;
    X11Canvas(const X11Canvas&) = delete;
    X11Canvas& operator=(const X11Canvas&) = delete;
    ~X11Canvas();

    // Opens the display, makes the child window of `parent` and its surface; false when any of
    // them cannot be made, the server refused any of it (a parent it does not know, or one the
    // host has not flushed to it yet), or the canvas is open already. A failed open releases
    // whatever it made.
    bool open(unsigned long parent, int width, int height);
    unsigned long window() const { return windowId; }
    // The window is gone: the host destroyed it (with its own), or the server said it does not
    // exist. Nothing is drawn on it or done to it again.
    void forgetWindow();
    bool gone() const { return lost; }
    // The display connection, for reading its events inside an XErrorTrap; null when not open.
    Display* display() const { return connection; }
    int width() const { return surfaceWidth; }
    int height() const { return surfaceHeight; }

    // Maps the window or takes it off the screen.
    void setMapped(bool mapped);
    // Gives the window that size, for a host that tells the size rather than setting it.
    void resizeWindow(int width, int height);
    // Makes the surface the window's size when it changed; true when it did (all must be drawn).
    bool fitTo(int width, int height);
    // The renderer to draw a whole logical frame with; null when no surface exists.
    SDL_Renderer* renderer() const { return softwareRenderer; }
    // A frame is drawn between these two (drawing with renderer() and the panel cache): at a
    // size that is no whole multiple of the panel, into a canvas that is then resized onto the
    // surface (panel/scaled_canvas.h), so that the lettering stays whole at any size.
    void beginFrame();
    void endFrame();
    panel::PanelCache& panelCache() { return fixedLayer; }
    // Puts the surface's pixels on the window.
    void present();
    // A window position in the panel's logical coordinates.
    void toLogical(int x, int y, int& logicalX, int& logicalY) const;

private:
    bool makeWindow(unsigned long parent, int width, int height);
    void close();
    void releaseSurface();

    Display* connection = nullptr;
    Window windowId = 0;
    GC context = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    Uint32 pixelFormat = SDL_PIXELFORMAT_UNKNOWN;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* softwareRenderer = nullptr;
    panel::ScaledCanvas scaled;    // textures of softwareRenderer
    panel::PanelCache fixedLayer;  // the panel's fixed parts, a texture of softwareRenderer
    bool composing = false;        // a frame goes through the scaled canvas
    XImage* image = nullptr;
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    bool lost = false;
};

}  // namespace editor
