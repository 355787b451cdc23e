// The panel as the program shows it on screens of three sizes (a 1280 x 800 laptop, 1920 x 1080,
// and a dense 3840 x 2160 one where it opens at twice the panel), and in a window resized to a
// fractional scale, compared with the panel the program shows at 1 to 1 through the reference
// filter (tests/frame_likeness.h): no tile of lettering or lines may lose its ink or smear.
// Pictures of every run are left in the test artifacts for a person to look at.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/harness.h"
#include "tests/frame_likeness.h"

namespace {

constexpr int kCanvasWidth = 1536;
constexpr int kCanvasHeight = 864;
// Between runs the screens' glass drifts and sparkles (faint strokes, at most about 40 levels above
// the glass); lettering and lines stand far above that.
constexpr float kInkAboveTheGlass = 48.0f;

likeness::Image imageOf(const e2e::Screenshot& shot) {
    likeness::Image image;
    image.width = shot.width;
    image.height = shot.height;
    image.rgba = shot.rgba;
    return image;
}

// The program's window on a display, once its first frames are on it.
struct ShownPanel {
    explicit ShownPanel(const std::string& display) : app(display) {
        window = app.waitForWindow(30.0);
        if (!window.empty()) app.waitForFrames(48000 / 2, 30.0);
    }
    bool shoot(const std::string& display, const std::string& name) {
        e2e::sleepSeconds(0.5);
        if (!e2e::captureWindow(display, window, shot)) return false;
        e2e::savePng(shot, std::string(KELO_TEST_ARTIFACTS) + "/panel-" + name + ".png");
        return true;
    }
    e2e::AppRun app;
    std::string window;
    e2e::Screenshot shot;
};

// The shown panel against the one at 1 to 1, through the reference filter.
void expectLike(const likeness::Image& once, const e2e::Screenshot& shot, const std::string& what) {
    const likeness::Placement place =
        likeness::letterbox(kCanvasWidth, kCanvasHeight, shot.width, shot.height);
    const likeness::Image reference = likeness::areaAverage(once, place, shot.width, shot.height);
    likeness::savePng(reference,
                      std::string(KELO_TEST_ARTIFACTS) + "/panel-" + what + "-reference.png");
    const likeness::Verdict verdict = likeness::compare(
        reference, imageOf(shot), place, kCanvasWidth, kCanvasHeight, 8, {}, kInkAboveTheGlass);
    EXPECT_TRUE(verdict.passed()) << what << ": " << verdict.failed << " of " << verdict.tiles
                                  << " tiles unlike the reference; worst " << verdict.worst;
    EXPECT_GT(verdict.tiles, 1000) << what;
}

TEST(ScaledPanel, OnEveryScreenTheLetteringKeepsTheInkOfThePanelAtOneToOne) {
    // 1920 x 1080 of ordinary density: the panel at 1 to 1, the reference.
    e2e::VirtualDisplay wide(1920, 1080);
    ASSERT_TRUE(wide.ready());
    ShownPanel atOne(wide.name());
    ASSERT_FALSE(atOne.window.empty()) << atOne.app.log();
    ASSERT_TRUE(atOne.shoot(wide.name(), "1536x864"));
    ASSERT_EQ(atOne.shot.width, kCanvasWidth);
    ASSERT_EQ(atOne.shot.height, kCanvasHeight);
    const likeness::Image once = imageOf(atOne.shot);

    // The same window made as large as the screen: 1.25 times the panel.
    ASSERT_EQ(e2e::runCommand({"xdotool", "windowmove", "--sync", atOne.window, "0", "0"}), 0);
    ASSERT_EQ(e2e::runCommand({"xdotool", "windowsize", "--sync", atOne.window, "1920", "1080"}),
              0);
    ASSERT_TRUE(atOne.shoot(wide.name(), "1920x1080"));
    ASSERT_EQ(atOne.shot.width, 1920);
    expectLike(once, atOne.shot, "1920x1080");

    // A 1280 x 800 laptop: the window as large as fits, 0.83 of the panel.
    e2e::VirtualDisplay laptop(1280, 800);
    ASSERT_TRUE(laptop.ready());
    ShownPanel small(laptop.name());
    ASSERT_FALSE(small.window.empty()) << small.app.log();
    ASSERT_TRUE(small.shoot(laptop.name(), "1280x720"));
    ASSERT_EQ(small.shot.width, 1280);
    expectLike(once, small.shot, "1280x720");

    // A dense 3840 x 2160 screen: twice the panel.
    e2e::VirtualDisplay dense(3840, 2160, 192);
    ASSERT_TRUE(dense.ready());
    ShownPanel large(dense.name());
    ASSERT_FALSE(large.window.empty()) << large.app.log();
    ASSERT_TRUE(large.shoot(dense.name(), "3072x1728"));
    ASSERT_EQ(large.shot.width, 2 * kCanvasWidth);
    expectLike(once, large.shot, "3072x1728");
}

}  // namespace
