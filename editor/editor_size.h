// The editor's window as a host sizes it, one rule in every format: the window takes any size
// from a pixel up to kLargestSide on each side, the panel keeping its shape inside it; the size
// suggested for one a host asks about is the panel's shape nearest inside it, no smaller than the
// least at which the knobs can be grabbed and no larger than the largest the window takes. A new
// window has the default size.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "editor/x11_canvas.h"

namespace editor {

inline constexpr int kLargestSide = 16384;

struct WindowSize {
    int width;
    int height;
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

}  // namespace editor
