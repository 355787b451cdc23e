// Where the window opens, and what the file that keeps its box accepts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/files/window_placement.h"
#include "panel/desktop_scale.h"

namespace {

using app::WindowBox;

}  // namespace

namespace app {
// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of
// WindowBox and be declared before the tests that compare boxes. A failed comparison then reads
// "1536x864 at 192,108", size first, although the initialisers below give x and y before width and
// height.
void PrintTo(const WindowBox& box, std::ostream* out) {
    *out << box.width << "x" << box.height << " at " << box.x << "," << box.y;
}
}  // namespace app

namespace {

using app::WindowBox;

// One call of fitWindowBox: an empty wanted box stands for a first start, and the usable area need
// not begin at 0,0, so expected positions are in desktop coordinates.
struct FitCase {
    const char* what;
    std::optional<WindowBox> wanted;
    WindowBox usable;
    WindowBox expected;
};

TEST(WindowPlacement, FitsTheBoxIntoTheUsableArea) {
    // Worked through for the 1280 x 768 area that starts at y 32: the width limits the scale to
    // 1280 / 1536, the height becomes 864 * 1280 / 1536 = 720, and centring gives y = 32 + (768 -
    // 720) / 2 = 56. A kept box moves only as far as it must: 1000 wide at x 900 on a 1280 screen
    // ends up at 1280 - 1000 = 280.
    const FitCase cases[] = {
        {"first start on a large screen: the panel's size, centred",
         std::nullopt,
         {0, 0, 1920, 1080},
         {192, 108, 1536, 864}},
        {"first start on a 1280 x 800 screen under a top bar: scaled with the aspect",
         std::nullopt,
         {0, 32, 1280, 768},
         {0, 56, 1280, 720}},
        {"a tall narrow screen: the width decides",
         std::nullopt,
         {0, 0, 800, 1280},
         {0, 415, 800, 450}},
        {"a kept box that fits stays as it was",
         WindowBox{70, 90, 1000, 600},
         {0, 0, 1280, 800},
         {70, 90, 1000, 600}},
        {"a kept box partly off the screen moves inside",
         WindowBox{900, 500, 1000, 600},
         {0, 0, 1280, 800},
         {280, 200, 1000, 600}},
        {"a kept box larger than a new, smaller screen shrinks with the panel's aspect",
         WindowBox{10, 10, 1536, 864},
         {0, 0, 1024, 600},
         {0, 10, 1024, 576}},
        {"a box on a second screen to the left",
         WindowBox{-1500, 100, 1200, 700},
         {-1600, 0, 1600, 900},
         {-1500, 100, 1200, 700}},
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(app::fitWindowBox(c.wanted, c.usable, 1536, 864), c.expected) << c.what;
    }
}

// The kept box and the screen it was kept on are separately optional, because a box can come
// without its screen. The last number of both keptOn and screen is the multiple of the panel's
// size.
struct OpeningCase {
    const char* what;
    std::optional<WindowBox> kept;
    std::optional<app::KeptScreen> keptOn;
    app::OpeningScreen screen;
    WindowBox expected;
};

TEST(WindowPlacement, OpensWithItsFrameOnTheScreenAtTheMultipleTheDensityAsksFor) {
    // 20 above, 5 below and 1 at either side: the expected boxes are the window without this
    // border, so a full-width window starts at x 1 and y is never less than 20.
    const app::WindowFrame frame = {20, 1, 5, 1};
    // In the first case the frame leaves 1278 x 775, the height is 1278 * 864 / 1536 = 718.875,
    // cut to 718, and y is 20 + 57 / 2 = 48 in whole pixels. At three times the panel, 4608 would
    // not fit into 3838, so the multiple drops to two. The case that shrinks to 1920 x 1080 shows
    // that the kept box was used, since a first start there would give 1536 x 864.
    const OpeningCase cases[] = {
        {"a 1280 x 800 screen with frames: the frame fits too",
         std::nullopt,
         std::nullopt,
         {{0, 0, 1280, 800}, frame, 1},
         {1, 48, 1278, 718}},
        {"a kept box whose frame would leave the screen moves in",
         WindowBox{0, 0, 1000, 600},
         app::KeptScreen{1280, 800, 1},
         {{0, 0, 1280, 800}, frame, 1},
         {1, 20, 1000, 600}},
        {"a dense 3840 x 2160 screen: twice the panel",
         std::nullopt,
         std::nullopt,
         {{0, 0, 3840, 2160}, {}, 2},
         {384, 216, 3072, 1728}},
        {"three times as dense, too small for three times: twice",
         std::nullopt,
         std::nullopt,
         {{0, 0, 3840, 2160}, frame, 3},
         {384, 223, 3072, 1728}},
        {"dense but too small for twice the panel: as large as fits",
         std::nullopt,
         std::nullopt,
         {{0, 0, 2560, 1600}, {}, 2},
         {0, 80, 2560, 1440}},
        {"a size kept on a smaller screen is not forced on a larger one",
         WindowBox{0, 0, 1280, 720},
         app::KeptScreen{1280, 800, 1},
         {{0, 0, 3840, 2160}, {}, 2},
         {384, 216, 3072, 1728}},
        {"nor one kept on a screen as large but less dense",
         WindowBox{100, 100, 1536, 864},
         app::KeptScreen{3840, 2160, 1},
         {{0, 0, 3840, 2160}, {}, 2},
         {384, 216, 3072, 1728}},
        {"a size kept on this screen comes back",
         WindowBox{100, 100, 2000, 1125},
         app::KeptScreen{3840, 2160, 2},
         {{0, 0, 3840, 2160}, {}, 2},
         {100, 100, 2000, 1125}},
        {"one kept on a larger screen shrinks onto the smaller one",
         WindowBox{100, 100, 3072, 1728},
         app::KeptScreen{3840, 2160, 2},
         {{0, 0, 1920, 1080}, {}, 1},
         {0, 0, 1920, 1080}},
        {"a file of an earlier version tells no screen: its box is kept",
         WindowBox{70, 90, 1000, 600},
         std::nullopt,
         {{0, 0, 1920, 1080}, {}, 1},
         {70, 90, 1000, 600}},
    };
    for (const OpeningCase& c : cases) {
        EXPECT_EQ(app::openingBox(c.kept, c.keptOn, c.screen, 1536, 864), c.expected) << c.what;
    }
}

TEST(WindowPlacement, TheDesktopsScaleFromItsSettingsAndTheMultipleFromTheScale) {
    // A null string is a setting that is absent, and a monitorDpi of 0 is a density that is
    // unknown.
    struct Case {
        const char* what;
        const char* gdkScale;
        const char* qtScale;
        std::string resources;
        float monitorDpi;
        float scale;
        int multiple;
    };
    // Densities are divided by 96: 120 gives 1.25, 144 gives 1.5 and 288 gives 3. Several rows
    // fill in more than one source with disagreeing values, which pins the order: gdkScale,
    // qtScale, Xft.dpi, then the monitor. A value that cannot be used is passed over, and 1
    // remains when none is left.
    const Case cases[] = {
        {"nothing said", nullptr, nullptr, "", 0.0f, 1.0f, 1},
        {"the desktop's scale factor first", "2", "1", "Xft.dpi:\t96\n", 96.0f, 2.0f, 2},
        {"Qt's", nullptr, "3", "", 96.0f, 3.0f, 3},
        {"Xft.dpi among the resources", nullptr, nullptr,
         "Xcursor.size:\t24\nXft.dpi:\t192\nXft.hinting:\t1\n", 96.0f, 2.0f, 2},
        {"a scale of 1.25 is ordinary", nullptr, nullptr, "Xft.dpi:\t120\n", 0.0f, 1.25f, 1},
        {"from 1.5 up it is dense", nullptr, nullptr, "Xft.dpi:\t144\n", 0.0f, 1.5f, 2},
        {"the monitor's physical size, when the desktop says nothing", nullptr, nullptr, "", 288.0f,
         3.0f, 3},
        {"a monitor claiming an absurd size is not believed", nullptr, nullptr, "", 3000.0f, 1.0f,
         1},
        {"nor a scale of nonsense", "lots", "0", "Xft.dpi:\tbig\n", 0.0f, 1.0f, 1},
    };
    for (const Case& c : cases) {
        const float scale =
            panel::scaleFromSettings(c.gdkScale, c.qtScale, c.resources, c.monitorDpi);
        EXPECT_FLOAT_EQ(scale, c.scale) << c.what;
        // Takes the scale just computed, not the table's, so both functions are checked as a
        // chain.
        EXPECT_EQ(panel::panelMultiple(scale), c.multiple) << c.what;
    }
}

TEST(WindowPlacement, KeepsTheBoxAndRefusesFilesThatAreNotItsOwn) {
    // The process id keeps test runs at the same time out of each other's files. The folder is not
    // created here: the first save has to do it, and the streams further down rely on it.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kelo-window-" + std::to_string(::getpid()));
    const std::filesystem::path file = folder / "window.txt";
    app::WindowPlacement kept;
    // A negative x is valid, as on a screen to the left of the main one, and must survive the
    // round trip.
    kept.noteNormalBox({-20, 40, 1200, 675});
    ASSERT_TRUE(kept.save(file));
    app::WindowPlacement read;
    EXPECT_EQ(read.load(file), (WindowBox{-20, 40, 1200, 675}));
    EXPECT_FALSE(read.maximized());
    EXPECT_FALSE(read.keptScreen().has_value());
    // The screen it was kept on comes back with it, on a line the versions before ignore.
    kept.noteScreen({2560, 1410, 2});
    ASSERT_TRUE(kept.save(file));
    EXPECT_EQ(read.load(file), (WindowBox{-20, 40, 1200, 675}));
    EXPECT_EQ(read.keptScreen(), (app::KeptScreen{2560, 1410, 2}));
    // A screen of width 0 is dropped without costing the box. The same object held a screen from
    // the load before, so this also checks that loading clears the old one.
    std::ofstream(file, std::ios::trunc) << "KELO_VA_WINDOW 1\n5 6 800 450 0\nscreen 0 9 1\n";
    EXPECT_EQ(read.load(file), (WindowBox{5, 6, 800, 450}));
    EXPECT_FALSE(read.keptScreen().has_value());

    // In order: an empty file, another number in the header, a missing field, a zero width, a
    // width beyond 32 bits, a last field out of range, and words where numbers belong.
    const char* bad[] = {
        "",
        "KELO_VA_WINDOW 2\n0 0 800 600 0\n",
        "KELO_VA_WINDOW 1\n0 0 800\n",
        "KELO_VA_WINDOW 1\n0 0 0 600 0\n",
        "KELO_VA_WINDOW 1\n0 0 99999999999 600 0\n",
        "KELO_VA_WINDOW 1\n0 0 800 600 7\n",
        "KELO_VA_WINDOW 1\nx y 800 600 0\n",
    };
    for (const char* text : bad) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // load reads it.
        std::ofstream(file, std::ios::trunc) << text;
        app::WindowPlacement placement;
        EXPECT_FALSE(placement.load(file).has_value()) << text;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
