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
// The longest file whose values load accepts comes to 66 characters: 17 for the heading line, 28
// for the box and 21 for the screen.
constexpr std::size_t kLargestFile = 256;

// Sizes are compared before places, so the differences on the right are never negative, and the
// offset is compared instead of x + width, which could overflow for a far-off box. Touching an
// edge still counts: in an area 1920 wide starting at 0, a box 1000 wide is inside at x 920 but
// not at 921.
bool inside(const WindowBox& box, const WindowBox& area) {
    return box.x >= area.x && box.y >= area.y && box.width <= area.width &&
           box.height <= area.height && box.x - area.x <= area.width - box.width &&
           box.y - area.y <= area.height - box.height;
}

}  // namespace

// The canvas sides are divisors here and must be above zero.
WindowBox fitWindowBox(std::optional<WindowBox> wanted, WindowBox usable, int canvasWidth,
                       int canvasHeight) {
    // At least one pixel each way keeps the lower bound of every clamp below from passing its
    // upper one.
    usable.width = std::max(usable.width, 1);
    usable.height = std::max(usable.height, 1);
    if (wanted && inside(*wanted, usable)) return *wanted;
    WindowBox box{0, 0, wanted ? wanted->width : canvasWidth,
                  wanted ? wanted->height : canvasHeight};
    // One side too large is enough to drop the wanted proportions for the canvas's. With a 1200 ×
    // 800 canvas and a usable 1000 × 900, the height would allow a width of 1350, so the width
    // becomes 1000 and the height 666.
    if (box.width > usable.width || box.height > usable.height) {
        // Too large for the screen: the panel's aspect, as large as fits.
        const long long widthForHeight =
            static_cast<long long>(usable.height) * canvasWidth / canvasHeight;
        box.width = static_cast<int>(std::min<long long>(usable.width, widthForHeight));
        box.height =
            static_cast<int>(static_cast<long long>(box.width) * canvasHeight / canvasWidth);
        // On a very narrow area the division can round a side down to 0.
        box.width = std::max(box.width, 1);
        box.height = std::clamp(box.height, 1, usable.height);
    }
    if (wanted) {
        // The box is no larger than the area by now, so it only slides: 1000 wide at x 1500 on a
        // 1920 wide area moves to 920.
        box.x = std::clamp(wanted->x, usable.x, usable.x + usable.width - box.width);
        box.y = std::clamp(wanted->y, usable.y, usable.y + usable.height - box.height);
    } else {
        box.x = usable.x + (usable.width - box.width) / 2;
        box.y = usable.y + (usable.height - box.height) / 2;
    }
    return box;
}

WindowBox openingBox(std::optional<WindowBox> kept, std::optional<KeptScreen> keptOn,
                     const OpeningScreen& screen, int canvasWidth, int canvasHeight) {
    const WindowFrame& frame = screen.frame;
    WindowBox inside = screen.usable;
    // From here on the area is the one left for the window's inside: 1920 × 1080 at 0, 0 with a
    // frame of 30 on top and 4 on the other sides becomes 1912 × 1046 at 4, 30.
    inside.x += frame.left;
    inside.y += frame.top;
    inside.width = std::max(1, inside.width - frame.left - frame.right);
    inside.height = std::max(1, inside.height - frame.top - frame.bottom);
    // A size kept on a smaller or less dense screen is not forced on a larger or denser one.
    const bool larger =
        keptOn && keptOn->width <= screen.usable.width && keptOn->height <= screen.usable.height &&
        (keptOn->width < screen.usable.width || keptOn->height < screen.usable.height);
    // Without a kept screen both flags are false and the kept box stands. A screen that grew one
    // way and shrank the other, such as 1920 × 1080 turned to 1080 × 1920, is not larger either.
    const bool denser = keptOn && keptOn->multiple < screen.multiple;
    // The kept box is the window's inside, so it must lie inside the area less the frame.
    if (kept && !larger && !denser) return fitWindowBox(*kept, inside, canvasWidth, canvasHeight);
    const auto centred = [&](int width, int height) {
        return WindowBox{inside.x + (inside.width - width) / 2,
                         inside.y + (inside.height - height) / 2, width, height};
    };
    // Multiple 1 skips this loop. For a 1200 × 800 canvas at multiple 3 in 2800 × 1700, 3600 ×
    // 2400 is too large and 2400 × 1600 is taken.
    for (int multiple = screen.multiple; multiple >= 2; --multiple) {
        const long long width = static_cast<long long>(canvasWidth) * multiple;
        const long long height = static_cast<long long>(canvasHeight) * multiple;
        if (width <= inside.width && height <= inside.height)
            return centred(static_cast<int>(width), static_cast<int>(height));
    }
    // Unlike fitWindowBox, this may enlarge the panel: 1200 × 800 in 2000 × 1500 opens at 2000 ×
    // 1333.
    if (screen.multiple >= 2) {
        // Dense, yet too small for twice the panel: as large as fits, with its aspect.
        const long long width = std::min<long long>(
            inside.width, static_cast<long long>(inside.height) * canvasWidth / canvasHeight);
        const long long height = width * canvasHeight / canvasWidth;
        return centred(std::max(1, static_cast<int>(width)),
                       std::clamp(static_cast<int>(height), 1, inside.height));
    }
    return fitWindowBox(std::nullopt, inside, canvasWidth, canvasHeight);
}

int WindowPlacement::displayOf(std::optional<WindowBox> box) {
    if (!box) return 0;
    const SDL_Point middle = {box->x + box->width / 2, box->y + box->height / 2};
    // Where screens overlap, the lowest index wins; a screen whose bounds cannot be read is passed
    // over.
    for (int index = 0; index < SDL_GetNumVideoDisplays(); ++index) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(index, &bounds) == 0 && SDL_PointInRect(&middle, &bounds))
            return index;
    }
    return 0;
}

WindowBox WindowPlacement::usableArea(std::optional<WindowBox> box) {
    const int display = displayOf(box);
    SDL_Rect usable{0, 0, 0, 0};
    // The full bounds stand in when the usable ones cannot be had. The rectangle starts as zeros,
    // a size that fitWindowBox and openingBox raise to one pixel.
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) SDL_GetDisplayBounds(display, &usable);
    return {usable.x, usable.y, usable.w, usable.h};
}

void WindowPlacement::follow(SDL_Window* window) {
    const Uint32 flags = SDL_GetWindowFlags(window);
    // Set before the early return, so a maximised window is noted as such while lastNormal keeps
    // the box it had before.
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

// The box and the maximised flag change only after all five values have passed, so a rejected file
// leaves the object as it was.
std::optional<WindowBox> WindowPlacement::load(const std::filesystem::path& path) {
    std::string text;
    if (!formats::readFileHead(path, kLargestFile, text)) return std::nullopt;
    // "KELO_VA_WINDOW 1", then x y width height maximised.
    std::istringstream in(text);
    std::string magic;
    int version = 0;
    // Wider than int, so that an oversized number reaches the range checks before it is narrowed.
    long long values[5] = {};
    if (!(in >> magic >> version) || magic != "KELO_VA_WINDOW" || version != 1) return std::nullopt;
    for (long long& value : values) {
        if (!(in >> value)) return std::nullopt;
    }
    const auto side = [](long long value) { return value >= 1 && value <= kLargestSide; };
    // Places may be negative, as a screen left of or above the first one has negative coordinates.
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
    // Then, from this version on, "screen" and the screen's usable size and multiple.
    std::string word;
    long long on[3] = {};
    // Cleared first, so that no screen noted earlier is paired with this box. A missing or bad
    // screen entry costs only the screen; the box is still returned.
    screen.reset();
    if (in >> word && word == "screen" && in >> on[0] >> on[1] >> on[2] && side(on[0]) &&
        side(on[1]) && on[2] >= 1 && on[2] <= 8) {
        screen =
            KeptScreen{static_cast<int>(on[0]), static_cast<int>(on[1]), static_cast<int>(on[2])};
    }
    return lastNormal;
}

// With no box noted or loaded, nothing is written and an existing file stays as it is.
bool WindowPlacement::save(const std::filesystem::path& path) const {
    if (!lastNormal) return false;
    const WindowBox box = *lastNormal;
    return formats::replaceFileAtomically(path, [&](std::ostream& out) {
        // The screen goes on a line of its own, which the versions before it do not read.
        out << "KELO_VA_WINDOW 1\n"
            << box.x << ' ' << box.y << ' ' << box.width << ' ' << box.height << ' '
            << (wasMaximized ? 1 : 0) << '\n';
        // A screen read by load is written back unless noteScreen has replaced it.
        if (screen)
            out << "screen " << screen->width << ' ' << screen->height << ' ' << screen->multiple
                << '\n';
        return static_cast<bool>(out);
    });
}

}  // namespace app
