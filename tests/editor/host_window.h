// A plugin host's window for an embedded editor on a virtual display, for the CLAP and VST3
// editors' tests: a top-level window beside the LV2 editor test host's (which sits at the
// display's corner: a window covered by another has no pixels of its own to read), the editor's
// window found as its one child, read back pixel by pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "panel/panel_geometry.h"

// After the panel's headers: Xlib's macros (None among them) would break them.
#include <X11/Xlib.h>

#include "tests/editor/window_pixels.h"

namespace editor_test {

inline constexpr int kEditorWidth = 1152;
inline constexpr int kEditorHeight = 648;
// A display wide enough for the LV2 editor's test host and this window side by side.
inline constexpr int kSideBySideWidth = 2 * kEditorWidth + 32;
inline constexpr int kSideBySideHeight = kEditorHeight + 32;

bool xdotool(const std::vector<std::string>& arguments);

class HostWindow {
public:
    // Sets DISPLAY too: the editor opens a connection of its own to its host's display.
    explicit HostWindow(const std::string& displayName);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    bool ready() const { return parent != 0; }
    Window window() const { return parent; }
    // The editor's window: the one child of the host's; 0 when there is not exactly one.
    Window child() const;
    bool capture(std::vector<std::uint32_t>& pixels) const;
    // The child's pixels inside a knob's circle, at the default size.
    std::vector<std::uint32_t> knobPixels(const panel::KnobSpot& knob) const;
    // The same of several circles, from one look at the window.
    std::vector<std::vector<std::uint32_t>> discsPixels(
        const std::vector<panel::KnobSpot>& discs) const;
    // A logical point of the panel (at the default size) on the screen, for pointer events.
    bool rootPosition(int logicalX, int logicalY, int& rootX, int& rootY) const;
    // Clicks the primary button there (that many times, that many milliseconds apart); the pointer
    // must not be there already, as xdotool waits for it to move.
    bool click(int logicalX, int logicalY, int clicks = 1, int delayMs = 60) const;
    // A header button (0 PATCH … 4 EXPORT) pressed, as a player presses, slower than a double
    // click.
    bool pressHeader(int button, int presses = 1) const;
    // The child's size on the server.
    bool childSize(int& width, int& height) const;
    void destroy();

private:
    Display* display = nullptr;
    Window parent = 0;
};

}  // namespace editor_test
