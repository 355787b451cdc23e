// The editor's one size rule: the sizes its window takes, the panel's shape it suggests for a
// host's size between the least and the largest, and the size it opens at: a whole multiple of
// the panel where that fits the screen, twice the panel or more on a dense one.
#include <gtest/gtest.h>

#include "editor/editor_size.h"

namespace {

TEST(EditorSize, OpensAtTheLargestMultipleThatSuitsTheScreen) {
    struct Case {
        const char* what;
        int width;
        int height;
        float scale;
        editor::WindowSize expected;
    };
    const Case cases[] = {
        {"1920 x 1080: the panel at 1 to 1", 1920, 1080, 1.0f, {1536, 864}},
        {"2560 x 1440 of ordinary density: still 1 to 1", 2560, 1440, 1.0f, {1536, 864}},
        {"a dense 3840 x 2160: twice the panel", 3840, 2160, 2.0f, {3072, 1728}},
        {"three times as dense but too small for three times: twice",
         3840,
         2160,
         3.0f,
         {3072, 1728}},
        {"1280 x 800: three quarters of the panel", 1280, 800, 1.0f, {1152, 648}},
        {"1024 x 600: half the panel", 1024, 600, 1.0f, {768, 432}},
        {"800 x 480: as large as the room allows", 800, 480, 1.0f, {720, 405}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editor::openingEditorSize(c.width, c.height, c.scale), c.expected) << c.what;
    }
}

struct SizeCase {
    double width;
    double height;
    int fittedWidth;
    int fittedHeight;
};

constexpr SizeCase kCases[] = {
    {1000, 1000, 1000, 563},      // the width decides
    {2000, 450, 800, 450},        // the height decides
    {1536, 864, 1536, 864},       // the panel's own size
    {10, 10, 384, 216},           // no smaller than the least
    {0, 0, 384, 216},             //
    {20000, 11250, 16384, 9216},  // no larger than the largest
};

TEST(EditorSize, TheSuggestedSizeIsThePanelsShapeBetweenTheLeastAndTheLargest) {
    for (const SizeCase& size : kCases) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const editor::WindowSize fitted = editor::fittedSize(size.width, size.height);
        EXPECT_EQ(fitted.width, size.fittedWidth);
        EXPECT_EQ(fitted.height, size.fittedHeight);
        EXPECT_TRUE(editor::takesSize(fitted.width, fitted.height)) << "a size it takes";
    }
}

TEST(EditorSize, TheWindowTakesAnySizeFromAPixelToTheLargest) {
    EXPECT_TRUE(editor::takesSize(1, 1));
    EXPECT_TRUE(editor::takesSize(editor::kLargestSide, editor::kLargestSide));
    EXPECT_TRUE(editor::takesSize(editor::kDefaultSize.width, editor::kDefaultSize.height));
    EXPECT_FALSE(editor::takesSize(0, 100));
    EXPECT_FALSE(editor::takesSize(100, -1));
    EXPECT_FALSE(editor::takesSize(editor::kLargestSide + 1, 100));
    EXPECT_FALSE(editor::takesSize(100, std::int64_t(1) << 40));
}

}  // namespace
