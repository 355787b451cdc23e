// Window, surface and blit of the editor.
#include "editor/x11_canvas.h"

#include <algorithm>

#include "editor/x_error_trap.h"

namespace editor {

namespace {

constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | ButtonMotionMask |
                            KeyPressMask | StructureNotifyMask;

}  // namespace

X11Canvas::~X11Canvas() {
    close();
}

void X11Canvas::forgetWindow() {
    windowId = 0;
    lost = true;
}

bool X11Canvas::open(unsigned long parent, int width, int height) {
    if (connection != nullptr) return false;
    connection = XOpenDisplay(nullptr);
    if (connection == nullptr) return false;
    bool made = false;
    {
        XErrorTrap trap(connection);
        made = makeWindow(parent, width, height);
        // The host gets the window's id as soon as this returns and may configure it on its own
        // connection at once: the server must have made the window by then, or said why not.
        trap.sync();
        made = made && !trap.refused();
    }
    if (!made) close();
    return made;
}

bool X11Canvas::makeWindow(unsigned long parent, int width, int height) {
    const int screen = DefaultScreen(connection);
    visual = DefaultVisual(connection, screen);
    depth = DefaultDepth(connection, screen);
    // The surface holds pixels exactly as the server's visual lays them out in 32 bits.
    if (visual->c_class != TrueColor || (depth != 24 && depth != 32)) return false;
    pixelFormat = SDL_MasksToPixelFormatEnum(
        32, Uint32(visual->red_mask), Uint32(visual->green_mask), Uint32(visual->blue_mask), 0);
    if (pixelFormat == SDL_PIXELFORMAT_UNKNOWN) return false;

    XSetWindowAttributes attributes = {};
    attributes.event_mask = kEventMask;
    attributes.background_pixmap = None;  // no clearing to black before each picture
    windowId = XCreateWindow(connection, Window(parent), 0, 0, unsigned(width), unsigned(height), 0,
                             CopyFromParent, InputOutput, CopyFromParent,
                             CWEventMask | CWBackPixmap, &attributes);
    if (windowId == 0) return false;
    // Hosts that embed the window read its wanted and smallest size from the normal hints. No
    // aspect is hinted: the panel keeps its shape inside a window of any shape (letterboxed).
    XSizeHints hints = {};
    hints.flags = PMinSize | PBaseSize;
    hints.min_width = kMinimumWidth;
    hints.min_height = kMinimumHeight;
    hints.base_width = width;
    hints.base_height = height;
    XSetWMNormalHints(connection, windowId, &hints);
    context = XCreateGC(connection, windowId, 0, nullptr);
    if (context == nullptr) return false;
    XMapRaised(connection, windowId);
    fitTo(width, height);
    return softwareRenderer != nullptr;
}

// A host may destroy its window, and ours with it, before it lets the editor go: the errors that
// our window's end then raises stay in the trap.
void X11Canvas::close() {
    releaseSurface();
    if (connection == nullptr) return;
    {
        XErrorTrap trap(connection);
        if (context != nullptr) XFreeGC(connection, context);
        if (windowId != 0) XDestroyWindow(connection, windowId);
        trap.sync();
        XCloseDisplay(connection);
    }
    connection = nullptr;
    context = nullptr;
    windowId = 0;
}

void X11Canvas::setMapped(bool mapped) {
    if (windowId == 0) return;
    XErrorTrap trap(connection);
    if (mapped) {
        XMapRaised(connection, windowId);
    } else {
        XUnmapWindow(connection, windowId);
    }
    XFlush(connection);
    if (trap.windowMissing()) forgetWindow();
}

void X11Canvas::resizeWindow(int width, int height) {
    if (windowId == 0) return;
    XErrorTrap trap(connection);
    XResizeWindow(connection, windowId, unsigned(std::max(width, 1)),
                  unsigned(std::max(height, 1)));
    XFlush(connection);
    if (trap.windowMissing()) forgetWindow();
}

bool X11Canvas::fitTo(int width, int height) {
    if (connection == nullptr) return false;
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (softwareRenderer != nullptr && width == surfaceWidth && height == surfaceHeight)
        return false;
    releaseSurface();
    surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, pixelFormat);
    if (surface == nullptr) return true;
    softwareRenderer = SDL_CreateSoftwareRenderer(surface);
    if (softwareRenderer == nullptr) return true;
    // Letterboxed: the panel keeps its aspect whatever shape the host gives the window.
    SDL_RenderSetLogicalSize(softwareRenderer, kLogicalWidth, kLogicalHeight);
    image = XCreateImage(connection, visual, unsigned(depth), ZPixmap, 0,
                         static_cast<char*>(surface->pixels), unsigned(width), unsigned(height), 32,
                         surface->pitch);
    surfaceWidth = width;
    surfaceHeight = height;
    return true;
}

void X11Canvas::beginFrame() {
    composing = scaled.begin(softwareRenderer, pixelFormat);
    fixedLayer.offscreenFormat = pixelFormat;
    fixedLayer.drawInto(composing ? scaled.canvas() : nullptr);
}

void X11Canvas::endFrame() {
    if (composing) scaled.finish(softwareRenderer);
    composing = false;
}

void X11Canvas::present() {
    if (image == nullptr || windowId == 0) return;
    XErrorTrap trap(connection);
    XPutImage(connection, windowId, context, image, 0, 0, 0, 0, unsigned(surfaceWidth),
              unsigned(surfaceHeight));
    XFlush(connection);
    if (trap.windowMissing()) forgetWindow();
}

void X11Canvas::toLogical(int x, int y, int& logicalX, int& logicalY) const {
    const float scale = std::min(float(std::max(surfaceWidth, 1)) / kLogicalWidth,
                                 float(std::max(surfaceHeight, 1)) / kLogicalHeight);
    const float left = (float(surfaceWidth) - kLogicalWidth * scale) / 2.0f;
    const float top = (float(surfaceHeight) - kLogicalHeight * scale) / 2.0f;
    logicalX = int((float(x) - left) / scale);
    logicalY = int((float(y) - top) / scale);
}

void X11Canvas::releaseSurface() {
    if (image != nullptr) {
        image->data = nullptr;  // the surface owns the pixels
        XDestroyImage(image);
        image = nullptr;
    }
    scaled.release(softwareRenderer);
    fixedLayer.release(softwareRenderer);
    if (softwareRenderer != nullptr) SDL_DestroyRenderer(softwareRenderer);
    softwareRenderer = nullptr;
    if (surface != nullptr) SDL_FreeSurface(surface);
    surface = nullptr;
    surfaceWidth = 0;
    surfaceHeight = 0;
}

}  // namespace editor
