// The program's icon at every size it is installed at, drawn as the build draws it: a margin of
// clear pixels all round, the knob inside the face, and from 48 pixels up the title whole inside
// the face (every pixel of its letters there, none cut off); below that a knob whose pointer is
// thick enough to be seen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/core/panel_names.h"
#include "app/shell/program_icon.h"

namespace {

struct Icon {
    explicit Icon(int size) : surface(app::createProgramIconSurface(size)) {}
    ~Icon() { SDL_FreeSurface(surface); }
    const Uint8* at(int x, int y) const {
        return static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + 4 * x;
    }
    bool is(int x, int y, SDL_Color colour) const {
        const Uint8* p = at(x, y);
        return p[0] == colour.r && p[1] == colour.g && p[2] == colour.b && p[3] == 255;
    }
    SDL_Surface* surface;
};

// Whether a point lies on the face: inside its square less the rounded corners.
bool onFace(const app::IconLayout& layout, int x, int y) {
    const SDL_Rect& f = layout.face;
    const int r = layout.cornerRadius;
    if (x < f.x || y < f.y || x >= f.x + f.w || y >= f.y + f.h) return false;
    const int cx = std::clamp(x, f.x + r, f.x + f.w - 1 - r);
    const int cy = std::clamp(y, f.y + r, f.y + f.h - 1 - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

TEST(ProgramIcon, EverySizeKeepsItsMarginAndItsPartsInsideTheFace) {
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const Icon icon(size);
        ASSERT_NE(icon.surface, nullptr);
        ASSERT_EQ(icon.surface->w, size);
        const app::IconLayout layout = app::iconLayout(size);

        // Nothing touches the image's border.
        int inked = 0;
        for (int i = 0; i < size; ++i) {
            for (const auto& [x, y] : {std::pair{i, 0}, std::pair{i, size - 1}, std::pair{0, i},
                                       std::pair{size - 1, i}}) {
                inked += icon.at(x, y)[3] != 0;
            }
        }
        EXPECT_EQ(inked, 0);

        // The knob, its rim whole, lies on the face.
        for (const auto& [dx, dy] :
             {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
            EXPECT_TRUE(onFace(layout, layout.knob.x + dx * (layout.knobRadius + 1),
                               layout.knob.y + dy * (layout.knobRadius + 1)));
        }

        if (layout.title) {
            // The title lies on the face with a pixel to spare, and every pixel of its letters is
            // drawn there.
            const int scale = layout.titleScale;
            const int width = app::textWidth(app::kIconTitle, scale);
            const SDL_Rect title = {layout.titleAt.x, layout.titleAt.y, width, 7 * scale};
            for (const auto& [x, y] :
                 {std::pair{title.x - 1, title.y - 1}, std::pair{title.x + title.w, title.y - 1},
                  std::pair{title.x - 1, title.y + title.h},
                  std::pair{title.x + title.w, title.y + title.h}}) {
                EXPECT_TRUE(onFace(layout, x, y)) << x << "," << y;
            }
            int wanted = 0;
            const std::string text = app::kIconTitle;
            for (const char letter : text) {
                for (int row = 0; row < 7; ++row)
                    wanted +=
                        __builtin_popcount(app::glyphRow(static_cast<unsigned char>(letter), row));
            }
            int drawn = 0;
            for (int y = title.y; y < title.y + title.h; ++y) {
                for (int x = title.x; x < title.x + title.w; ++x)
                    drawn += icon.is(x, y, app::kOrange);
            }
            EXPECT_EQ(drawn, wanted * scale * scale);
            EXPECT_LT(title.y + title.h, layout.knob.y - layout.knobRadius);
        } else {
            // A pointer in the panel's orange, two pixels thick, from the hub to the cap's edge.
            int pointer = 0;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x)
                    pointer += icon.is(x, y, app::kOrange);
            }
            EXPECT_GE(pointer, layout.knobRadius);
            EXPECT_TRUE(icon.is(layout.knob.x, layout.knob.y, app::kOrange));
        }
    }
}

}  // namespace
