// The sizes the editor asks its host for: at a whole multiple of the panel where that fits the
// screen, twice the panel or more on a dense one; a host's offer kept to the panel's aspect.
#include <gtest/gtest.h>

#include "editor/editor_size.h"

namespace {

using editor::EditorSize;

TEST(EditorSize, OpensAtTheLargestMultipleThatSuitsTheScreen) {
    struct Case {
        const char* what;
        int width;
        int height;
        float scale;
        EditorSize expected;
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

TEST(EditorSize, AHostsOfferKeepsThePanelsAspect) {
    EXPECT_EQ(editor::aspectFittedSize(2000, 864), (EditorSize{1536, 864}));
    EXPECT_EQ(editor::aspectFittedSize(1000, 2000), (EditorSize{1000, 562}));
    EXPECT_EQ(editor::aspectFittedSize(10, 10), (EditorSize{384, 216}));
}

}  // namespace
