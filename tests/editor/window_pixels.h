// A window's pixels read back from the X server, and how many of two readings differ.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

namespace editor_test {

// A window's pixels as 0xRRGGBB, row by row; false when the window cannot be read.
bool capture(Display* display, Window window, std::vector<std::uint32_t>& pixels, int& width,
             int& height);
int differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);

}  // namespace editor_test
