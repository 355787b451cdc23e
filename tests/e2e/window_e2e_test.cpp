// The window on the desktop: it opens inside a screen smaller than the panel, keeps its size and
// place across a restart, and carries the program's icon.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

// Starts the program twice on one virtual display and compares where its window stands, as xdotool
// reports it. The two runs share one configuration directory, the only thing handed from the first
// to the second, so the first has to end before the second starts. A geometry keeps its -1 values
// when xdotool fails, which the position checks then reject.
struct Geometry {
    int x = -1, y = -1, width = -1, height = -1;
};

// xdotool's "Position: X,Y (screen: 0)" and "Geometry: WxH".
Geometry geometryOf(const std::string& window) {
    std::string text;
    Geometry geometry;
    if (e2e::runCommand({"xdotool", "getwindowgeometry", window}, &text) != 0) return geometry;
    std::sscanf(text.c_str() + text.find("Position:"), "Position: %d,%d", &geometry.x, &geometry.y);
    std::sscanf(text.c_str() + text.find("Geometry:"), "Geometry: %dx%d", &geometry.width,
                &geometry.height);
    return geometry;
}

class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.ready()) << "no virtual display";
        config = e2e::makeTemporaryDirectory();
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(config, ignored);
    }
    // The directory is new for each test, so the first start finds no place kept from an earlier
    // one.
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
        // The panel's shape has to survive the fitting: 1280 by 720 gives 1.778 and passes, 1280
        // by 700 gives 1.829 and fails.
        EXPECT_NEAR(double(opened.width) / opened.height, 1536.0 / 864.0, 0.01);

        std::string icon;
        ASSERT_EQ(e2e::runCommand({"xprop", "-id", window, "_NET_WM_ICON"}, &icon), 0);
        EXPECT_NE(icon.find("Icon (64 x 64)"), std::string::npos) << icon.substr(0, 200);

        // 1000 by 600 is not the panel's shape, so a second start that merely fitted the panel to
        // the screen could not pass for a restored size.
        ASSERT_EQ(e2e::runCommand({"xdotool", "windowsize", "--sync", window, "1000", "600"}), 0);
        ASSERT_EQ(e2e::runCommand({"xdotool", "windowmove", "--sync", window, "70", "90"}), 0);
        // --sync waits for the window to change, not for the program to have handled the event, so
        // it gets a moment before the signal.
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

}  // namespace
