// The host window, its child and its pixels.
#include "tests/editor/host_window.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tests/e2e/harness.h"

namespace editor_test {

// Gives tests a host window on an X display in which an editor can embed itself, then reads and
// clicks that editor. The constructor opens the connection and maps the parent, and the other
// methods rely on both. The editor's window is not stored: captures, size queries and pointer
// positions look it up again through child(), so they follow an editor that opens or closes.
// Clicks turn a logical panel point into root coordinates and pass these to the xdotool command,
// where exit status 0 counts as success.
bool xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return e2e::runCommand(argv) == 0;
}

HostWindow::HostWindow(const std::string& displayName) {
    ::setenv("DISPLAY", displayName.c_str(), 1);
    display = XOpenDisplay(displayName.c_str());
    // parent stays 0 here, so ready() tells the caller that the display did not open.
    if (display == nullptr) return;
    parent = XCreateSimpleWindow(display, DefaultRootWindow(display), kEditorWidth + 16, 0,
                                 kEditorWidth, kEditorHeight, 0, 0, 0x202020);
    XMapRaised(display, parent);
    XSync(display, False);
}

HostWindow::~HostWindow() {
    if (display == nullptr) return;
    // Must come before the connection closes, since destroying the window still uses it.
    destroy();
    XCloseDisplay(display);
}

Window HostWindow::child() const {
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (parent == 0 || XQueryTree(display, parent, &root, &up, &children, &count) == 0) return 0;
    const Window found = count == 1 ? children[0] : 0;
    if (children != nullptr) XFree(children);
    return found;
}

bool HostWindow::capture(std::vector<std::uint32_t>& pixels) const {
    int width = 0;
    int height = 0;
    return editor_test::capture(display, child(), pixels, width, height);
}

std::vector<std::uint32_t> HostWindow::knobPixels(const panel::KnobSpot& knob) const {
    // One list comes back for each disc even when the capture fails, so index 0 exists and is then
    // empty.
    return discsPixels({knob})[0];
}

std::vector<std::vector<std::uint32_t>> HostWindow::discsPixels(
    const std::vector<panel::KnobSpot>& discs) const {
    std::vector<std::vector<std::uint32_t>> all(discs.size());
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    if (!editor_test::capture(display, child(), pixels, width, height) || width != kEditorWidth ||
        height != kEditorHeight)
        return all;
    // 1152 / 1536 is 0.75: a centre at 101 becomes 75.75 and rounds to pixel 76, while a radius of
    // 41 becomes 30.75 and is cut to 30, which keeps the disc within its circle.
    const double scale = double(kEditorWidth) / 1536.0;
    for (std::size_t d = 0; d < discs.size(); ++d) {
        const int cx = int(std::lround(discs[d].x * scale));
        const int cy = int(std::lround(discs[d].y * scale));
        const int r = int(discs[d].radius * scale);
        for (int y = cy - r; y <= cy + r; ++y) {
            for (int x = cx - r; x <= cx + r; ++x) {
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                    all[d].push_back(pixels[std::size_t(y) * kEditorWidth + std::size_t(x)]);
            }
        }
    }
    return all;
}

bool HostWindow::rootPosition(int logicalX, int logicalY, int& rootX, int& rootY) const {
    const double scale = double(kEditorWidth) / 1536.0;
    Window under = 0;
    return XTranslateCoordinates(display, child(), DefaultRootWindow(display),
                                 int(std::lround(logicalX * scale)),
                                 int(std::lround(logicalY * scale)), &rootX, &rootY, &under) != 0;
}

bool HostWindow::click(int logicalX, int logicalY, int clicks, int delayMs) const {
    int x = 0;
    int y = 0;
    // The order matters: x and y are filled before they are turned into text, and a failed step
    // stops the rest.
    return rootPosition(logicalX, logicalY, x, y) &&
           xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}) &&
           xdotool({"click", "--repeat", std::to_string(clicks), "--delay", std::to_string(delayMs),
                    "1"});
}

bool HostWindow::pressHeader(int button, int presses) const {
    const SDL_Rect& face = panel::kHeaderButtonFaces[button];
    return click(face.x + face.w / 2, face.y + face.h / 2, presses, 600);
}

bool HostWindow::childSize(int& width, int& height) const {
    const Window window = child();
    XWindowAttributes attributes;
    if (window == 0 || XGetWindowAttributes(display, window, &attributes) == 0) return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

void HostWindow::destroy() {
    if (parent == 0) return;
    // The server destroys child windows along with their parent, so an embedded editor's window
    // goes too.
    XDestroyWindow(display, parent);
    XSync(display, False);
    // Makes a second call, such as the destructor's, do nothing.
    parent = 0;
}

}  // namespace editor_test
