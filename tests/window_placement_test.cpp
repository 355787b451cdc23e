// Where the window opens, and what the file that keeps its box accepts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/files/window_placement.h"

namespace {

using app::WindowBox;

}  // namespace

namespace app {
void PrintTo(const WindowBox& box, std::ostream* out) {
    *out << box.width << "x" << box.height << " at " << box.x << "," << box.y;
}
}  // namespace app

namespace {

using app::WindowBox;

struct FitCase {
    const char* what;
    std::optional<WindowBox> wanted;
    WindowBox usable;
    WindowBox expected;
};

TEST(WindowPlacement, FitsTheBoxIntoTheUsableArea) {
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

TEST(WindowPlacement, KeepsTheBoxAndRefusesFilesThatAreNotItsOwn) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kelo-window-" + std::to_string(::getpid()));
    const std::filesystem::path file = folder / "window.txt";
    app::WindowPlacement kept;
    kept.noteNormalBox({-20, 40, 1200, 675});
    ASSERT_TRUE(kept.save(file));
    app::WindowPlacement read;
    EXPECT_EQ(read.load(file), (WindowBox{-20, 40, 1200, 675}));
    EXPECT_FALSE(read.maximized());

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
        std::ofstream(file, std::ios::trunc) << text;
        app::WindowPlacement placement;
        EXPECT_FALSE(placement.load(file).has_value()) << text;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
