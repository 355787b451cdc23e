// Playing the real program as a user would: naming and saving a patch, recording notes into
// steps, exporting a WAV, and turning the cutoff knob with the mouse.
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/e2e/harness.h"

namespace {

namespace fs = std::filesystem;
constexpr double kRate = 48000.0;

class PanelTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(display.ready()) << "no virtual display"; }

    // Starts the program and waits until its window has the focus and its audio runs.
    void start(e2e::AppRun& app) {
        window = e2e::startAndFocus(app);
        ASSERT_FALSE(window.empty()) << app.log();
    }
    void keys(std::initializer_list<std::string> names) { ASSERT_TRUE(e2e::pressKeys(names)); }
    void click(int x, int y) {
        ASSERT_EQ(e2e::runCommand({"xdotool", "mousemove", "--window", window, std::to_string(x),
                                   std::to_string(y), "click", "1"}),
                  0);
        e2e::sleepSeconds(0.1);
    }
    void stop(e2e::AppRun& app) {
        app.signal(SIGTERM);
        EXPECT_EQ(app.wait(10.0), 0) << app.log();
    }

    e2e::VirtualDisplay display;
    std::string window;
};

TEST_F(PanelTest, ANamedPatchIsSavedWithTwoPressesOfF5) {
    e2e::AppRun app(display.name());
    start(app);
    click(700, 80);  // the status screen starts name entry
    for (int i = 0; i < 7; ++i)
        keys({"BackSpace"});
    ASSERT_EQ(e2e::runCommand({"xdotool", "type", "--delay", "60", "Bass Line"}), 0);
    keys({"Return", "F5", "F5"});
    e2e::sleepSeconds(0.3);
    stop(app);
    const fs::path patch = e2e::findFile(app.directory(), "patch-01.kva");
    ASSERT_FALSE(patch.empty()) << "no slot file under " << app.directory();
    const std::string text = e2e::fileText(patch);
    EXPECT_EQ(text.rfind("KELO_VA_PATCH 3\nNAME \"Bass Line\"\n", 0), 0u) << text.substr(0, 80);
}

TEST_F(PanelTest, NotesPlayedWhileRecordingLandInConsecutiveSteps) {
    e2e::AppRun app(display.name());
    start(app);
    keys({"F2", "z", "x", "c", "F2", "F5", "F5"});
    e2e::sleepSeconds(0.3);
    stop(app);
    const fs::path patch = e2e::findFile(app.directory(), "patch-01.kva");
    ASSERT_FALSE(patch.empty());
    const std::string text = e2e::fileText(patch);
    EXPECT_NE(text.find("\nS 0 48 112\nS 1 50 112\nS 2 52 112\nS 3 -1 108\n"), std::string::npos)
        << text.substr(0, 2000);
}

TEST_F(PanelTest, F7RecordsWhatIsPlayedIntoAWaveFile) {
    // A stand-in for the desktop's Save As dialog answers with a path, as zenity would.
    const std::string home = e2e::makeTemporaryDirectory();
    const fs::path bin = fs::path(home) / "bin";
    const fs::path chosen = fs::path(home) / "take-one.wav";
    fs::create_directories(bin);
    std::ofstream(bin / "zenity") << "#!/bin/sh\necho '" << chosen.string() << "'\n";
    fs::permissions(bin / "zenity", fs::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";

    e2e::AppRun app(display.name(), {"PATH=" + bin.string() + ":" + path});
    start(app);
    keys({"F7"});
    ASSERT_EQ(e2e::runCommand({"xdotool", "keydown", "q"}), 0);
    e2e::sleepSeconds(0.6);
    ASSERT_EQ(e2e::runCommand({"xdotool", "keyup", "q"}), 0);
    e2e::sleepSeconds(0.2);
    keys({"F7"});
    for (int i = 0; i < 50 && !fs::exists(chosen); ++i)
        e2e::sleepSeconds(0.1);
    stop(app);
    ASSERT_TRUE(fs::exists(chosen)) << app.log();
    unsigned rate = 0;
    const std::vector<float> left = e2e::waveLeft(chosen, rate);
    EXPECT_EQ(rate, 48000u);
    ASSERT_GT(left.size(), std::size_t(0.6 * kRate));
    long onset = 0;
    while (onset < long(left.size()) && std::fabs(left[onset]) < 1e-4f)
        ++onset;
    ASSERT_LT(onset + long(0.4 * kRate), long(left.size()));
    EXPECT_NEAR(
        e2e::peakFrequency(left, onset + long(0.1 * kRate), long(0.3 * kRate), 200.0, 330.0, kRate),
        261.63, 1.5);
    fs::remove_all(home);
}

TEST_F(PanelTest, DraggingTheCutoffKnobUpBrightensTheSound) {
    e2e::AppRun app(display.name());
    start(app);
    ASSERT_EQ(e2e::runCommand({"xdotool", "keydown", "z"}), 0);
    e2e::sleepSeconds(0.6);
    const long before = app.framesWritten();
    e2e::sleepSeconds(0.4);
    ASSERT_EQ(e2e::runCommand(
                  {"xdotool", "mousemove", "--window", window, "947", "272", "mousedown", "1"}),
              0);
    for (int y = 262; y >= 162; y -= 10) {
        ASSERT_EQ(
            e2e::runCommand({"xdotool", "mousemove", "--window", window, "947", std::to_string(y)}),
            0);
        e2e::sleepSeconds(0.02);
    }
    ASSERT_EQ(e2e::runCommand({"xdotool", "mouseup", "1"}), 0);
    e2e::sleepSeconds(0.8);  // the turned knob has long reached the sound, even on a busy machine
    const long after = app.framesWritten() - long(0.4 * kRate);
    e2e::sleepSeconds(0.1);
    ASSERT_EQ(e2e::runCommand({"xdotool", "keyup", "z"}), 0);
    stop(app);
    const std::vector<float> left = app.leftChannel();
    ASSERT_GT(long(left.size()), after + long(0.3 * kRate));
    const double dull = e2e::brightness(left, before, long(0.3 * kRate));
    const double bright = e2e::brightness(left, after, long(0.3 * kRate));
    EXPECT_GT(bright, 1.5 * dull) << dull << " -> " << bright;
}

}  // namespace

namespace {

// The real window on the virtual display, kept as a picture, with a few pixels checked: the
// panel colour, the title, the cutoff knob and a step cell. The picture is taken once the first
// frame is there: a software GL rasteriser compiles its shaders for it, which takes a moment on a
// busy machine.
TEST_F(PanelTest, TheWindowShowsThePanel) {
    e2e::AppRun app(display.name());
    start(app);
    e2e::Screenshot shot;
    unsigned char r = 0, g = 0, b = 0;
    // A busy machine may take a while to present the first frame.
    e2e::eventually(
        [&] {
            return e2e::captureWindow(display.name(), window, shot) && shot.at(5, 850, r, g, b) &&
                   r + g + b > 0;
        },
        10.0);
    e2e::savePng(shot, std::string(KELO_TEST_ARTIFACTS) + "/program-window.png");
    stop(app);
    ASSERT_EQ(shot.width, 1536);
    ASSERT_EQ(shot.height, 864);
    ASSERT_TRUE(shot.at(5, 850, r, g, b));
    EXPECT_EQ(r + 0, 52);
    EXPECT_EQ(g + 0, 66);
    EXPECT_EQ(b + 0, 74);
    int orange = 0;
    for (int y = 33; y < 68; ++y) {
        for (int x = 118; x < 323; ++x) {
            shot.at(x, y, r, g, b);
            orange += r == 244 && g == 105 && b == 35;
        }
    }
    EXPECT_GT(orange, 500);           // the title's letters
    shot.at(947, 272 + 60, r, g, b);  // on the cutoff knob's dark cap, below its hub
    EXPECT_LT(r, 60);
    shot.at(451 + 63 * 5 + 30, 695 + 70, r, g, b);  // an empty step cell on the glass
    EXPECT_LT(r + g + b, 120);
}

}  // namespace

namespace {

// The red level of a pixel of the window, or −1 when it cannot be read.
int redAt(const std::string& display, const std::string& window, int x, int y) {
    e2e::Screenshot shot;
    unsigned char r = 0, g = 0, b = 0;
    if (!e2e::captureWindow(display, window, shot) || !shot.at(x, y, r, g, b)) return -1;
    return r;
}

// How many pixels of the window between columns from and to have the title's orange.
int orangePixels(const std::string& display, const std::string& window, int from, int to) {
    e2e::Screenshot shot;
    if (!e2e::captureWindow(display, window, shot)) return -1;
    int count = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = from; x < to && x < shot.width; ++x) {
            unsigned char r = 0, g = 0, b = 0;
            shot.at(x, y, r, g, b);
            count += r == 244 && g == 105 && b == 35;
        }
    }
    return count;
}

// Frames are drawn only when something changes: a change after a quiet spell still shows, a
// resized window is painted again though nothing changed, and a window that was hidden draws
// again once it is back. Each check waits a few seconds at most for the frame (a new size or a
// new look can make a software GL rasteriser compile shaders first).
TEST_F(PanelTest, FramesFollowChangesResizesAndAHiddenWindow) {
    e2e::AppRun app(display.name());
    start(app);
    const std::string& screen = display.name();
    auto recStrip = [&] { return redAt(screen, window, 226, 701); };
    // The REC button's strip: dark while recording is off, pink once F2 arms it.
    EXPECT_TRUE(e2e::eventually([&] { return recStrip() >= 0 && recStrip() < 130; }, 10.0));
    e2e::sleepSeconds(1.0);  // a quiet spell: nothing to draw
    keys({"F2"});
    EXPECT_TRUE(e2e::eventually([&] { return recStrip() > 180; }, 5.0)) << "REC not drawn";

    // The title, x 118 to 322 on the canvas, is drawn at 0.78 of its size in a smaller window
    // (what the window showed before would leave it where it was), then back in its place.
    ASSERT_EQ(e2e::runCommand({"xdotool", "windowsize", "--sync", window, "1200", "675"}), 0);
    EXPECT_TRUE(e2e::eventually(
        [&] {
            return orangePixels(screen, window, 0, 260) > 300 &&
                   orangePixels(screen, window, 260, 700) == 0;
        },
        5.0))
        << "not painted when made smaller";
    ASSERT_EQ(e2e::runCommand({"xdotool", "windowsize", "--sync", window, "1536", "864"}), 0);
    EXPECT_TRUE(e2e::eventually(
        [&] {
            return orangePixels(screen, window, 118, 323) > 500 &&
                   orangePixels(screen, window, 0, 110) == 0;
        },
        5.0))
        << "not painted when made larger";

    ASSERT_EQ(e2e::runCommand({"xdotool", "windowunmap", "--sync", window}), 0);
    e2e::sleepSeconds(0.3);
    ASSERT_EQ(e2e::runCommand({"xdotool", "windowmap", "--sync", window}), 0);
    app.focus(window);
    keys({"F2"});
    EXPECT_TRUE(e2e::eventually([&] { return recStrip() >= 0 && recStrip() < 130; }, 5.0))
        << "no frame after being hidden";
    stop(app);
}

}  // namespace
