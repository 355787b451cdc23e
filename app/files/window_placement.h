// Where the window opens: inside the usable area of its screen (scaled down with the panel's
// aspect where the screen is smaller than the panel), at the size and place it had when the
// program last ended. Kept in window.txt in the user's configuration folder.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <optional>

namespace app {

struct WindowBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowBox&) const = default;
};

// The box a window opens in: the wanted box when it lies inside the usable area, otherwise
// scaled down to fit with the canvas's aspect (never below 1 × 1) and moved inside, centred when
// there is no wanted place.
WindowBox fitWindowBox(std::optional<WindowBox> wanted, WindowBox usable, int canvasWidth,
                       int canvasHeight);

class WindowPlacement {
public:
    static std::filesystem::path filePath();

    // The box kept by the last run, if the file holds a sensible one.
    std::optional<WindowBox> load(const std::filesystem::path& path);
    // The usable area of the screen that holds the middle of the box (the first screen without
    // one, or when none does).
    static WindowBox usableArea(std::optional<WindowBox> box);
    // Notes the window's box while it is neither maximised, full screen nor minimised, and
    // whether it is maximised; call when it moved, changed size or state.
    void follow(SDL_Window* window);
    void noteNormalBox(WindowBox box) { lastNormal = box; }
    bool maximized() const { return wasMaximized; }
    // Writes the last normal box and whether the window was maximised; false when it failed.
    bool save(const std::filesystem::path& path) const;

private:
    std::optional<WindowBox> lastNormal;
    bool wasMaximized = false;
};

}  // namespace app
