// The window on the desktop: it opens inside a screen smaller than the panel, with a window
// manager's frame around it too, at twice the panel on a dense screen, keeps its size and place
// across a restart (unless that was on a smaller screen), and carries the program's icon.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

// Runs the program on virtual X displays and measures its window from outside, through xdotool,
// xwininfo and xprop. Each test starts the program, waits for its window, ends it with SIGTERM and
// expects status 0, then starts it again with the same configuration directory. The first run has
// to be gone before the second starts, so that what it kept is on disk by then. Measurements start
// at -1, which stands for a value that could not be read.
struct Geometry {
    int x = -1, y = -1, width = -1, height = -1;
};

// xdotool's "Position: X,Y (screen: 0)" and "Geometry: WxH".
Geometry geometryOf(const std::string& window) {
    std::string text;
    Geometry geometry;
    // On failure all four stay at -1, so the tests' checks on position or size fail rather than
    // pass on stale numbers.
    if (e2e::runCommand({"xdotool", "getwindowgeometry", window}, &text) != 0) return geometry;
    std::sscanf(text.c_str() + text.find("Position:"), "Position: %d,%d", &geometry.x, &geometry.y);
    std::sscanf(text.c_str() + text.find("Geometry:"), "Geometry: %dx%d", &geometry.width,
                &geometry.height);
    return geometry;
}

// The window's inside on the screen (xwininfo's absolute corner and size) and the frame around it
// (_NET_FRAME_EXTENTS: left, right, top, bottom).
struct Framed {
    Geometry inside;
    int left = -1, right = -1, top = -1, bottom = -1;
};

Framed framedGeometry(const std::string& window) {
    Framed framed;
    std::string text;
    if (e2e::runCommand({"xwininfo", "-id", window}, &text) == 0) {
        // Reads the number after the label's first occurrence; atoi skips the blanks between, so
        // "Width: 1152" gives 1152. A missing label gives -1.
        auto number = [&](const char* label) {
            const std::size_t at = text.find(label);
            return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + std::strlen(label));
        };
        framed.inside = {number("Absolute upper-left X:"), number("Absolute upper-left Y:"),
                         number("Width:"), number("Height:")};
    }
    if (e2e::runCommand({"xprop", "-id", window, "_NET_FRAME_EXTENTS"}, &text) == 0) {
        const std::size_t at = text.find('=');
        // xprop prints no '=' for a property the window does not have, so the extents then stay at
        // -1.
        if (at != std::string::npos) {
            std::sscanf(text.c_str() + at + 1, " %d, %d, %d, %d", &framed.left, &framed.right,
                        &framed.top, &framed.bottom);
        }
    }
    return framed;
}

// Each test gets a display and a configuration directory of its own; only the runs within one test
// share them.
class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.ready()) << "no virtual display";
        config = e2e::makeTemporaryDirectory();
    }
    void TearDown() override {
        // With an error code remove_all reports failure instead of throwing, so a leftover file
        // cannot fail a test.
        std::error_code ignored;
        std::filesystem::remove_all(config, ignored);
    }
    // Passing this same value to two runs is what lets the second find what the first kept.
    std::vector<std::string> environment() const { return {"XDG_CONFIG_HOME=" + config}; }

    e2e::VirtualDisplay display{1280, 800};
    std::string config;
};

TEST_F(WindowTest, OpensInsideASmallScreenAndComesBackWhereItWasLeft) {
    {
        e2e::AppRun app(display.name(), environment());
        const std::string window = app.waitForWindow(30.0);
        ASSERT_FALSE(window.empty()) << app.log();
        const Geometry opened = geometryOf(window);
        EXPECT_GE(opened.x, 0);
        EXPECT_GE(opened.y, 0);
        EXPECT_LE(opened.x + opened.width, 1280);
        EXPECT_LE(opened.y + opened.height, 800);
        // The panel's shape is 1536 / 864 = 1.778; the tolerance leaves room for sides rounded to
        // whole pixels.
        EXPECT_NEAR(double(opened.width) / opened.height, 1536.0 / 864.0, 0.01);

        std::string icon;
        ASSERT_EQ(e2e::runCommand({"xprop", "-id", window, "_NET_WM_ICON"}, &icon), 0);
        // xprop heads each icon with its size and then draws it in text, hence the cut in the
        // failure message.
        EXPECT_NE(icon.find("Icon (64 x 64)"), std::string::npos) << icon.substr(0, 200);

        // 1000 x 600 is not the panel's shape (1.667 against 1.778), so a window that merely
        // opened afresh could not pass for a restored one. At 70,90 it ends at 1070,690, inside
        // the screen, so nothing needs to move it on return.
        ASSERT_EQ(e2e::runCommand({"xdotool", "windowsize", "--sync", window, "1000", "600"}), 0);
        ASSERT_EQ(e2e::runCommand({"xdotool", "windowmove", "--sync", window, "70", "90"}), 0);
        // --sync waits for the window to change on the server; the pause gives the program time to
        // read those events before it is told to end.
        e2e::sleepSeconds(0.5);
        app.signal(SIGTERM);
        ASSERT_EQ(app.wait(10.0), 0) << app.log();
    }
    e2e::AppRun again(display.name(), environment());
    const std::string window = again.waitForWindow(30.0);
    ASSERT_FALSE(window.empty()) << again.log();
    const Geometry restored = geometryOf(window);
    EXPECT_EQ(restored.x, 70);
    EXPECT_EQ(restored.y, 90);
    EXPECT_EQ(restored.width, 1000);
    EXPECT_EQ(restored.height, 600);
}

TEST_F(WindowTest, UnderAWindowManagerTheWholeFrameLiesOnTheScreen) {
    e2e::WindowManager manager(display.name());
    ASSERT_TRUE(manager.ready()) << "no window manager";
    // Declared outside the block because the second run is compared with it after the first has
    // ended.
    Framed opened;
    {
        e2e::AppRun app(display.name(), environment());
        const std::string window = app.waitForWindow(30.0);
        ASSERT_FALSE(window.empty()) << app.log();
        // The frame is known once the window is shown; the box follows it at once.
        ASSERT_TRUE(e2e::eventually(
            [&] {
                opened = framedGeometry(window);
                // A positive top shows that the frame is known. Without this check the extents of
                // -1 would loosen the sums: a window 1280 wide at x 0 would count as 1279 and pass
                // with no room for its borders.
                return opened.top > 0 && opened.inside.x - opened.left >= 0 &&
                       opened.inside.y - opened.top >= 0 &&
                       opened.inside.x + opened.inside.width + opened.right <= 1280 &&
                       opened.inside.y + opened.inside.height + opened.bottom <= 800;
            },
            10.0))
            << "inside " << opened.inside.width << "x" << opened.inside.height << " at "
            << opened.inside.x << "," << opened.inside.y << ", frame " << opened.left << " "
            << opened.right << " " << opened.top << " " << opened.bottom;
        EXPECT_NEAR(double(opened.inside.width) / opened.inside.height, 1536.0 / 864.0, 0.01);
        // At the panel's shape the full width of 1280 needs a height of 720, which leaves 80 of
        // the 800 for the title bar and borders, so a width above 1200 is within reach.
        EXPECT_GT(opened.inside.width, 1200);  // as large as fits
        e2e::sleepSeconds(0.3);
        app.signal(SIGTERM);
        ASSERT_EQ(app.wait(10.0), 0) << app.log();
    }
    // It comes back where it was, not pushed down by its own frame.
    e2e::AppRun again(display.name(), environment());
    const std::string window = again.waitForWindow(30.0);
    ASSERT_FALSE(window.empty()) << again.log();
    Framed restored;
    // The result is not checked: this only gives the manager time to place the window, and the
    // comparisons below report the actual numbers if it never gets there.
    e2e::eventually(
        [&] {
            restored = framedGeometry(window);
            return restored.inside.x == opened.inside.x && restored.inside.y == opened.inside.y;
        },
        5.0);
    EXPECT_EQ(restored.inside.x, opened.inside.x);
    EXPECT_EQ(restored.inside.y, opened.inside.y);
    EXPECT_EQ(restored.inside.width, opened.inside.width);
    EXPECT_EQ(restored.inside.height, opened.inside.height);
}

TEST_F(WindowTest, OnADenseScreenItOpensAtTwiceThePanelWhateverASmallerScreenKept) {
    {
        // A first run on the 1280 x 800 screen keeps its box there.
        e2e::AppRun app(display.name(), environment());
        ASSERT_FALSE(app.waitForWindow(30.0).empty()) << app.log();
        e2e::sleepSeconds(0.3);
        app.signal(SIGTERM);
        ASSERT_EQ(app.wait(10.0), 0) << app.log();
    }
    // A second display beside the fixture's, but the same environment, so this run finds the box
    // kept on the 1280 x 800 screen.
    e2e::VirtualDisplay dense(3840, 2160, 192);
    ASSERT_TRUE(dense.ready());
    e2e::AppRun app(dense.name(), environment());
    const std::string window = app.waitForWindow(30.0);
    ASSERT_FALSE(window.empty()) << app.log();
    const Geometry opened = geometryOf(window);
    // Twice 1536 x 864. The box kept from the first run had to fit a far smaller screen, so
    // reusing it would show here.
    EXPECT_EQ(opened.width, 3072);
    EXPECT_EQ(opened.height, 1728);
}

}  // namespace
