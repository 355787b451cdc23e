// The window's box on its screen and across restarts.
#include "app/files/window_placement.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "app/files/program_files.h"
#include "formats/atomic_file.h"
#include "formats/bounded_file.h"

namespace app {

namespace {

// Larger than any screen; a file claiming more is not this program's.
constexpr int kLargestSide = 32768;
constexpr std::size_t kLargestFile = 256;

bool inside(const WindowBox& box, const WindowBox& area) {
    return box.x >= area.x && box.y >= area.y && box.width <= area.width &&
           box.height <= area.height && box.x - area.x <= area.width - box.width &&
           box.y - area.y <= area.height - box.height;
}

}  // namespace

WindowBox fitWindowBox(std::optional<WindowBox> wanted, WindowBox usable, int canvasWidth,
                       int canvasHeight) {
    usable.width = std::max(usable.width, 1);
    usable.height = std::max(usable.height, 1);
    if (wanted && inside(*wanted, usable)) return *wanted;
    WindowBox box{0, 0, wanted ? wanted->width : canvasWidth,
                  wanted ? wanted->height : canvasHeight};
    if (box.width > usable.width || box.height > usable.height) {
        // Too large for the screen: the panel's aspect, as large as fits.
        const long long widthForHeight =
            static_cast<long long>(usable.height) * canvasWidth / canvasHeight;
        box.width = static_cast<int>(std::min<long long>(usable.width, widthForHeight));
        box.height =
            static_cast<int>(static_cast<long long>(box.width) * canvasHeight / canvasWidth);
        box.width = std::max(box.width, 1);
        box.height = std::clamp(box.height, 1, usable.height);
    }
    if (wanted) {
        box.x = std::clamp(wanted->x, usable.x, usable.x + usable.width - box.width);
        box.y = std::clamp(wanted->y, usable.y, usable.y + usable.height - box.height);
    } else {
        box.x = usable.x + (usable.width - box.width) / 2;
        box.y = usable.y + (usable.height - box.height) / 2;
    }
    return box;
}

WindowBox WindowPlacement::usableArea(std::optional<WindowBox> box) {
    int display = 0;
    if (box) {
        const SDL_Point middle = {box->x + box->width / 2, box->y + box->height / 2};
        for (int index = 0; index < SDL_GetNumVideoDisplays(); ++index) {
            SDL_Rect bounds;
            if (SDL_GetDisplayBounds(index, &bounds) == 0 && SDL_PointInRect(&middle, &bounds)) {
                display = index;
                break;
            }
        }
    }
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) SDL_GetDisplayBounds(display, &usable);
    return {usable.x, usable.y, usable.w, usable.h};
}

void WindowPlacement::follow(SDL_Window* window) {
    const Uint32 flags = SDL_GetWindowFlags(window);
    wasMaximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    if ((flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED |
                  SDL_WINDOW_HIDDEN)) != 0) {
        return;
    }
    WindowBox box;
    SDL_GetWindowPosition(window, &box.x, &box.y);
    SDL_GetWindowSize(window, &box.width, &box.height);
    lastNormal = box;
}

std::filesystem::path WindowPlacement::filePath() {
    return configFilePath("window.txt");
}

std::optional<WindowBox> WindowPlacement::load(const std::filesystem::path& path) {
    std::string text;
    if (!formats::readFileHead(path, kLargestFile, text)) return std::nullopt;
    // "KELO_VA_WINDOW 1", then x y width height maximised.
    std::istringstream in(text);
    std::string magic;
    int version = 0;
    long long values[5] = {};
    if (!(in >> magic >> version) || magic != "KELO_VA_WINDOW" || version != 1) return std::nullopt;
    for (long long& value : values) {
        if (!(in >> value)) return std::nullopt;
    }
    const auto side = [](long long value) { return value >= 1 && value <= kLargestSide; };
    const auto place = [](long long value) {
        return value >= -kLargestSide && value <= kLargestSide;
    };
    if (!place(values[0]) || !place(values[1]) || !side(values[2]) || !side(values[3]) ||
        (values[4] != 0 && values[4] != 1)) {
        return std::nullopt;
    }
    wasMaximized = values[4] == 1;
    lastNormal = WindowBox{static_cast<int>(values[0]), static_cast<int>(values[1]),
                           static_cast<int>(values[2]), static_cast<int>(values[3])};
    return lastNormal;
}

bool WindowPlacement::save(const std::filesystem::path& path) const {
    if (!lastNormal) return false;
    const WindowBox box = *lastNormal;
    return formats::replaceFileAtomically(path, [&](std::ostream& out) {
        out << "KELO_VA_WINDOW 1\n"
            << box.x << ' ' << box.y << ' ' << box.width << ' ' << box.height << ' '
            << (wasMaximized ? 1 : 0) << '\n';
        return static_cast<bool>(out);
    });
}

}  // namespace app
