// Reading a window's pixels from the X server and keeping them as a PNG for a person to look at.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdlib>

#include "tests/e2e/harness.h"

namespace e2e {

// Copies an X window's pixels into an RGBA buffer, looks up single points in it and writes it out
// as a PNG. captureWindow sets the size and the buffer together, and the lookup and savePng both
// rely on its layout: four bytes a pixel, rows without padding, so in a picture 100 wide the point
// (3, 2) starts at byte 812. A point outside the picture returns false and leaves the three
// colours as they were.
bool Screenshot::at(int x, int y, unsigned char& r, unsigned char& g, unsigned char& b) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const unsigned char* p = rgba.data() + 4 * (static_cast<std::size_t>(y) * width + x);
    r = p[0];
    g = p[1];
    b = p[2];
    return true;
}

bool captureWindow(const std::string& display, const std::string& windowId, Screenshot& shot) {
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) return false;
    // The id is read as decimal; one written as 0x... would stop at the x and give 0.
    const Window window = std::strtoul(windowId.c_str(), nullptr, 10);
    XWindowAttributes attributes;
    bool captured = false;
    if (XGetWindowAttributes(connection, window, &attributes) != 0) {
        XImage* image = XGetImage(connection, window, 0, 0, attributes.width, attributes.height,
                                  AllPlanes, ZPixmap);
        if (image != nullptr) {
            shot.width = attributes.width;
            shot.height = attributes.height;
            // 255 everywhere makes each pixel opaque, since the loop writes only the first three
            // bytes of four.
            shot.rgba.assign(static_cast<std::size_t>(shot.width) * shot.height * 4, 255);
            for (int y = 0; y < shot.height; ++y) {
                for (int x = 0; x < shot.width; ++x) {
                    const unsigned long pixel = XGetPixel(image, x, y);
                    unsigned char* p =
                        shot.rgba.data() + 4 * (static_cast<std::size_t>(y) * shot.width + x);
                    // The shifts fit red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7:
                    // 0x336699 becomes 0x33, 0x66, 0x99.
                    p[0] = static_cast<unsigned char>((pixel & image->red_mask) >> 16);
                    p[1] = static_cast<unsigned char>((pixel & image->green_mask) >> 8);
                    p[2] = static_cast<unsigned char>(pixel & image->blue_mask);
                }
            }
            // This frees the pixel data too, so it comes after the last XGetPixel.
            XDestroyImage(image);
            captured = true;
        }
    }
    XCloseDisplay(connection);
    return captured;
}

bool savePng(const Screenshot& shot, const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(shot.width);
    image.height = static_cast<png_uint_32>(shot.height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, shot.rgba.data(), 4 * shot.width,
                                   nullptr) != 0;
}

}  // namespace e2e
