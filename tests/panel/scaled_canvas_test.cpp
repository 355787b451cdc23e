// The panel at every size a window gives it, drawn through the scaled canvas by a software renderer
// and compared with the 1× frame shrunk or enlarged by the reference filter (area averaging): no
// tile of lettering or lines may lose its ink or smear. At whole-number scales the frame is drawn
// straight and is the 1× frame with every pixel repeated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "panel/panel_geometry.h"
#include "panel/panel_painter.h"
#include "panel/scaled_canvas.h"
#include "panel/text.h"
#include "tests/frame_likeness.h"

namespace {

// A software renderer over a surface of the output's size, with the canvas as its logical size
// as the program and the editor set it up.
struct Output {
    Output(int width, int height, Uint32 format = SDL_PIXELFORMAT_RGB888) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
        renderer = SDL_CreateSoftwareRenderer(surface);
        SDL_RenderSetLogicalSize(renderer, panel::kCanvasWidth, panel::kCanvasHeight);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
    ~Output() {
        canvas.release(renderer);
        panel::clearStyledTextCache(renderer);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    // Draws the view as a front end does: through the scaled canvas, or straight when told.
    bool draw(const panel::PanelView& view, bool straight = false) {
        const bool composed = !straight && canvas.begin(renderer, surface->format->format);
        panel::PanelPainter(renderer).draw(view);
        if (composed) canvas.finish(renderer);
        return composed;
    }
    likeness::Image image() const {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        likeness::Image picture;
        picture.width = rgba->w;
        picture.height = rgba->h;
        picture.rgba.resize(std::size_t(rgba->w) * rgba->h * 4);
        for (int y = 0; y < rgba->h; ++y) {
            std::memcpy(picture.rgba.data() + std::size_t(y) * rgba->w * 4,
                        static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch, rgba->w * 4);
        }
        SDL_FreeSurface(rgba);
        return picture;
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    panel::ScaledCanvas canvas;
};

// Views with lettering of every size the panel uses: the home page and a message, a readout, the
// pages of the header buttons, a sequence with notes, locks and a playing step, the clear safety.
std::vector<panel::PanelView> views() {
    panel::PanelView base;
    for (int id = 0; id < audio::kParameterCount; ++id)
        base.parameters[id] = float(id % 9) / 8.0f;
    for (int step = 0; step < audio::kSequenceStepCount; ++step) {
        base.stepNotes[step] = step % 3 == 0 ? 40 + step : -1;
        base.stepLocks[step] = step % 4 == 0 ? 3 : 0;
    }
    base.patchName = "WIRE LEAD";
    base.running = true;
    base.currentStep = 5;
    base.tick = 4242;
    std::vector<panel::PanelView> all(5, base);
    all[1].statusShowing = true;
    all[1].statusText = "PATCH SAVED // SLOT 4";
    all[2].readoutShowing = true;
    all[2].readoutLabel = "FILTER CUTOFF";
    all[2].readoutValue = "2.41 KHZ";
    all[3].screenDialog = panel::ScreenDialog::Export;
    all[3].exportRecording = true;
    all[4].clearArmed = true;
    all[4].screenDialog = panel::ScreenDialog::Midi;
    return all;
}

struct Size {
    int width;
    int height;
};

class ScaledFrames : public testing::TestWithParam<Size> {};

TEST_P(ScaledFrames, KeepTheLetteringAndLinesOfTheCanvas) {
    const Size size = GetParam();
    const likeness::Placement place =
        likeness::letterbox(panel::kCanvasWidth, panel::kCanvasHeight, size.width, size.height);
    int index = 0;
    for (const panel::PanelView& view : views()) {
        SCOPED_TRACE(index++);
        Output canvas(panel::kCanvasWidth, panel::kCanvasHeight);
        EXPECT_FALSE(canvas.draw(view));  // 1×: straight onto the output, as ever
        const likeness::Image reference =
            likeness::areaAverage(canvas.image(), place, size.width, size.height);
        Output shown(size.width, size.height);
        EXPECT_TRUE(shown.draw(view));
        const likeness::Verdict verdict = likeness::compare(
            reference, shown.image(), place, panel::kCanvasWidth, panel::kCanvasHeight);
        EXPECT_TRUE(verdict.passed()) << verdict.failed << " of " << verdict.tiles
                                      << " tiles unlike the reference; worst " << verdict.worst;
        EXPECT_GT(verdict.tiles, 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScaledFrames,
                         testing::Values(Size{768, 432}, Size{1152, 648}, Size{1280, 720},
                                         Size{1000, 700}, Size{1920, 1080}, Size{2400, 1350},
                                         Size{3840, 2160}, Size{500, 281}),
                         [](const testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// The comparison sees what a frame drawn straight at such a scale does to the lettering.
TEST(ScaledFrames, TheComparisonRejectsAFrameDrawnStraightAtAFractionalScale) {
    const panel::PanelView view = views()[1];
    Output canvas(panel::kCanvasWidth, panel::kCanvasHeight);
    canvas.draw(view);
    for (const Size size : {Size{1280, 720}, Size{1920, 1080}}) {
        const likeness::Placement place =
            likeness::letterbox(panel::kCanvasWidth, panel::kCanvasHeight, size.width, size.height);
        Output shown(size.width, size.height);
        shown.draw(view, true);
        const likeness::Verdict verdict =
            likeness::compare(likeness::areaAverage(canvas.image(), place, size.width, size.height),
                              shown.image(), place, panel::kCanvasWidth, panel::kCanvasHeight);
        EXPECT_GT(verdict.failed, 20) << size.width << ": " << verdict.worst;
    }
}

TEST(ScaledFrames, AtWholeMultiplesTheFrameIsTheCanvasWithEveryPixelRepeated) {
    const panel::PanelView view = views()[2];
    Output canvas(panel::kCanvasWidth, panel::kCanvasHeight);
    canvas.draw(view);
    const likeness::Image once = canvas.image();
    for (const int multiple : {2, 3}) {
        Output shown(panel::kCanvasWidth * multiple, panel::kCanvasHeight * multiple);
        EXPECT_FALSE(shown.draw(view));
        const likeness::Image big = shown.image();
        // Blending a point and blending a block of pixels may round one level apart.
        int differing = 0;
        int largest = 0;
        for (int y = 0; y < big.height; ++y) {
            for (int x = 0; x < big.width; ++x) {
                const unsigned char* a = big.at(x, y);
                const unsigned char* b = once.at(x / multiple, y / multiple);
                int most = 0;
                for (int c = 0; c < 3; ++c)
                    most = std::max(most, std::abs(int(a[c]) - int(b[c])));
                differing += most > 0;
                largest = std::max(largest, most);
            }
        }
        EXPECT_LE(largest, 1) << multiple;
        EXPECT_LT(differing, 2000) << multiple;
    }
}

TEST(ScaledCanvas, ChoosesTheNextWholeMultipleAndKeepsItsTexturesPerRenderer) {
    // Area averaging from the multiple below, a linear filter from the one above.
    EXPECT_EQ(panel::ScaledCanvas::multipleFor(0.4f, true), 1);
    EXPECT_EQ(panel::ScaledCanvas::multipleFor(0.83f, false), 1);
    EXPECT_EQ(panel::ScaledCanvas::multipleFor(1.25f, true), 1);
    EXPECT_EQ(panel::ScaledCanvas::multipleFor(1.25f, false), 2);
    EXPECT_EQ(panel::ScaledCanvas::multipleFor(2.5f, true), 2);
    EXPECT_EQ(panel::ScaledCanvas::multipleFor(2.5f, false), 3);
    EXPECT_TRUE(panel::ScaledCanvas::exactScale(1.0f));
    EXPECT_TRUE(panel::ScaledCanvas::exactScale(2.00001f));
    EXPECT_FALSE(panel::ScaledCanvas::exactScale(0.5f));
    EXPECT_FALSE(panel::ScaledCanvas::exactScale(1.5f));

    Output shown(3840, 2160);
    ASSERT_TRUE(shown.canvas.begin(shown.renderer, shown.surface->format->format));
    EXPECT_TRUE(shown.canvas.averaged());
    EXPECT_EQ(shown.canvas.multiple(), 2);
    int width = 0;
    SDL_QueryTexture(shown.canvas.canvas(), nullptr, nullptr, &width, nullptr);
    EXPECT_EQ(width, 2 * panel::kCanvasWidth);
    EXPECT_EQ(SDL_GetRenderTarget(shown.renderer), shown.canvas.canvas());
    // Drawn at the canvas's own logical size.
    int logicalWidth = 0;
    int logicalHeight = 0;
    SDL_RenderGetLogicalSize(shown.renderer, &logicalWidth, &logicalHeight);
    EXPECT_EQ(logicalWidth, panel::kCanvasWidth);
    EXPECT_EQ(logicalHeight, panel::kCanvasHeight);
    shown.canvas.finish(shown.renderer);
    EXPECT_EQ(SDL_GetRenderTarget(shown.renderer), nullptr);
    // A renderer already drawing into a texture of its own is left alone.
    SDL_Texture* other =
        SDL_CreateTexture(shown.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, 16, 16);
    SDL_SetRenderTarget(shown.renderer, other);
    EXPECT_FALSE(shown.canvas.begin(shown.renderer, shown.surface->format->format));
    SDL_SetRenderTarget(shown.renderer, nullptr);
    SDL_DestroyTexture(other);
    // Without a logical size there is no canvas to scale.
    SDL_RenderSetLogicalSize(shown.renderer, 0, 0);
    EXPECT_FALSE(shown.canvas.begin(shown.renderer, shown.surface->format->format));
}

}  // namespace
