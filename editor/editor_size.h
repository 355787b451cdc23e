// The editor's window as a host sizes it, one rule in every format: the window takes any size
// from a pixel up to kLargestSide on each side, the panel keeping its shape inside it; the size
// suggested for one a host asks about is the panel's shape nearest inside it, no smaller than the
// least at which the knobs can be grabbed and no larger than the largest the window takes. A new
// window asks for the size that suits its screen: the panel at a whole multiple where that fits,
// which draws sharpest, twice the panel or more on a dense screen. The editor draws crisply at any
// size (panel/scaled_canvas.h); these only choose the best of them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "editor/x11_canvas.h"

namespace editor {

inline constexpr int kLargestSide = 16384;

struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};

inline constexpr WindowSize kDefaultSize = {kDefaultWidth, kDefaultHeight};

// Whether the window takes a size a host gives it.
constexpr bool takesSize(std::int64_t width, std::int64_t height) {
    return width >= 1 && height >= 1 && width <= kLargestSide && height <= kLargestSide;
}

// The panel's shape nearest inside width × height, between the least and the largest.
inline WindowSize fittedSize(double width, double height) {
    const double scale =
        std::clamp(std::min(width / kLogicalWidth, height / kLogicalHeight),
                   double(kMinimumWidth) / kLogicalWidth, double(kLargestSide) / kLogicalWidth);
    return {int(std::lround(kLogicalWidth * scale)), int(std::lround(kLogicalHeight * scale))};
}

// For a screen of that size and desktop scale (panel/desktop_scale.h): the largest whole multiple
// of the panel (from 2 up on a dense screen) that leaves room for the host's window around it
// (takes at most 90 % of the screen's width and 85 % of its height); where even the panel at 1 to
// 1 would take more, three quarters of it, then half of it, then as large as that room allows.
WindowSize openingEditorSize(int screenWidth, int screenHeight, float desktopScale);

// The size for the screen the editor opens on, asked of the X server on a connection of its own
// (its size, Xft.dpi, its size in millimetres) and of GDK_SCALE and QT_SCALE_FACTOR: on a dense
// screen openingEditorSize, on others the default size; the default size when no server answers.
WindowSize preferredEditorSize();

}  // namespace editor
