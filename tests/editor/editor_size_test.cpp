// The editor's one size rule: the sizes its window takes, and the panel's shape it suggests for a
// host's size, between the least and the largest.
#include <gtest/gtest.h>

#include "editor/editor_size.h"

namespace {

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
