// Where the window opens: inside the usable area of its screen with the window manager's frame
// around it (scaled down with the panel's aspect where the screen is smaller than the panel), at
// the size and place it had when the program last ended unless that was on a smaller or less
// dense screen, else at the whole multiple of the panel that suits the screen's density. Kept in
// window.txt in the user's configuration folder.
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

// The frame a window manager puts around a window, in pixels on each side.
struct WindowFrame {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

// The screen a window was kept on: its usable size and the whole multiple of the panel that
// suited its density.
struct KeptScreen {
    int width = 0;
    int height = 0;
    int multiple = 1;
    bool operator==(const KeptScreen&) const = default;
};

// The screen a window opens on.
struct OpeningScreen {
    WindowBox usable;   // the screen less the desktop's panels
    WindowFrame frame;  // around the window, once known
    int multiple = 1;   // the whole multiple of the panel its density asks for
};

// The box (the window's inside, its frame around it) a window opens in: the kept box, fitted into
// the usable area with the frame, unless it was kept on a screen smaller than this one or less
// dense; otherwise the panel at the screen's multiple (on a dense screen the largest whole
// multiple from 2 up that fits with the frame, else as large as fits), centred.
WindowBox openingBox(std::optional<WindowBox> kept, std::optional<KeptScreen> keptOn,
                     const OpeningScreen& screen, int canvasWidth, int canvasHeight);

class WindowPlacement {
public:
    static std::filesystem::path filePath();

    // The box kept by the last run, if the file holds a sensible one.
    std::optional<WindowBox> load(const std::filesystem::path& path);
    // The screen that box was kept on, when the file tells it (files of earlier versions do not).
    std::optional<KeptScreen> keptScreen() const { return screen; }
    // The screen (of the index SDL gives it) that holds the middle of the box: the first one
    // without a box, or when none holds it.
    static int displayOf(std::optional<WindowBox> box);
    // The usable area of the screen that holds the middle of the box (the first screen without
    // one, or when none does).
    static WindowBox usableArea(std::optional<WindowBox> box);
    // Notes the window's box while it is neither maximised, full screen nor minimised, and
    // whether it is maximised; call when it moved, changed size or state.
    void follow(SDL_Window* window);
    void noteNormalBox(WindowBox box) { lastNormal = box; }
    std::optional<WindowBox> normalBox() const { return lastNormal; }
    // The screen the window is on, written with its box.
    void noteScreen(KeptScreen on) { screen = on; }
    bool maximized() const { return wasMaximized; }
    // Writes the last normal box, whether the window was maximised and the screen it was on;
    // false when it failed.
    bool save(const std::filesystem::path& path) const;

private:
    std::optional<WindowBox> lastNormal;
    std::optional<KeptScreen> screen;
    bool wasMaximized = false;
};

}  // namespace app
