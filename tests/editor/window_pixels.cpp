// Reading a window's pixels back from the X server.
#include "tests/editor/window_pixels.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstddef>

namespace editor_test {

// The outputs are written only once the image has been fetched, so a false return leaves the
// caller's pixels, width and height as they were.
bool capture(Display* display, Window window, std::vector<std::uint32_t>& pixels, int& width,
             int& height) {
    XWindowAttributes attributes;
    if (window == 0 || XGetWindowAttributes(display, window, &attributes) == 0) return false;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    width = attributes.width;
    height = attributes.height;
    pixels.resize(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                std::uint32_t(XGetPixel(image, x, y)) & 0xffffffu;
    }
    // The image from XGetImage belongs to the caller, so it is freed here, after the last
    // XGetPixel has read from it.
    XDestroyImage(image);
    return true;
}

// Readings of unequal size count as differing in every pixel of the larger: sizes 4 and 6 give 6.
// Equal sizes are compared index by index, without regard to width.
int differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.size() != b.size()) return int(std::max(a.size(), b.size()));
    int count = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        count += a[i] != b[i];
    return count;
}

}  // namespace editor_test
