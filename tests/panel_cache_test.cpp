// Frames composed from the panel cache against frames drawn from scratch, byte for byte, for the
// states the pixel tests draw and more, at several output sizes, pixel formats and with skin
// images; and when the cache is drawn again.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/shell/va_app.h"
#include "panel/text.h"
#include "tests/app_fixture.h"
#include "tests/user_files.h"

namespace {

namespace fs = std::filesystem;
using app::VaApp;
using audio::VaParameter;

// A software renderer into a surface of any size and pixel format, with the panel's logical
// canvas set up as the program sets it up on its window (or not at all, as the pixel tests do).
class Target {
public:
    // The target plugs itself into the application by raw pointer: its renderer becomes the one
    // the application draws with, and the panel cache is told the surface's pixel format for its
    // offscreen drawing. Construct it before anything loads textures, since those have to belong
    // to this renderer.
    Target(VaApp& app, int width, int height, Uint32 format, bool logical) : app(app) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
        renderer = SDL_CreateSoftwareRenderer(surface);
        // Without a logical size, canvas coordinates are plain output pixels; with one, SDL scales
        // and letterboxes them into the surface.
        if (logical) SDL_RenderSetLogicalSize(renderer, app::kCanvasWidth, app::kCanvasHeight);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        app.renderer = renderer;
        app.panelCache.offscreenFormat = format;
    }
    // Order matters here. The cache, the skin textures and the text cache are released while their
    // renderer still exists, and the renderer goes before the surface it draws into. The
    // application lives on after the target, so its texture and renderer pointers are cleared
    // rather than left dangling.
    ~Target() {
        app.panelCache.release(renderer);
        for (SDL_Texture** texture : {&app.panelTexture, &app.knobTexture, &app.buttonTexture}) {
            if (*texture != nullptr) SDL_DestroyTexture(*texture);
            *texture = nullptr;
        }
        app::clearStyledTextCache(renderer);
        app.renderer = nullptr;
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    std::vector<Uint8> pixels() const {
        // The copy covers pitch × height bytes, so two captures from the same target have equal
        // length and can be compared with a plain ==.
        std::vector<Uint8> bytes(static_cast<std::size_t>(surface->pitch) * surface->h);
        std::memcpy(bytes.data(), surface->pixels, bytes.size());
        return bytes;
    }
    // Paints the whole surface with a colour no frame contains, so stale pixels would show.
    void scribble() { SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 201, 0, 177)); }

    // Held by reference and used in the destructor, so the application has to be declared before
    // the target and outlive it.
    VaApp& app;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
};

// Where two pictures differ: how many pixels, within which box, and the first of them.
std::string difference(const Target& target, const std::vector<Uint8>& a,
                       const std::vector<Uint8>& b) {
    int count = 0;
    SDL_Rect box = {0, 0, 0, 0};
    std::string first;
    for (int y = 0; y < target.surface->h; ++y) {
        for (int x = 0; x < target.surface->w; ++x) {
            // Rows are pitch bytes apart and a pixel takes 4 bytes: with a pitch of 6144, pixel
            // (2, 1) starts at byte 6144 + 8 = 6152.
            const std::size_t at = static_cast<std::size_t>(y) * target.surface->pitch + 4 * x;
            // Four bytes are compared whatever the format, so a difference in alpha or in the
            // unused byte of an RGB888 pixel counts too.
            if (std::memcmp(&a[at], &b[at], 4) == 0) continue;
            const SDL_Rect pixel = {x, y, 1, 1};
            // The first differing pixel starts the box and has its bytes listed as a/b pairs;
            // later ones only widen the box. Differences at (13, 2) and then (10, 4) give {10, 2,
            // 4, 3}.
            if (count++ == 0) {
                box = pixel;
                first = " (" + std::to_string(x) + ", " + std::to_string(y) + "): bytes";
                for (int c = 0; c < 4; ++c) {
                    first += ' ';
                    first += std::to_string(a[at + c]);
                    first += '/';
                    first += std::to_string(b[at + c]);
                }
            } else {
                SDL_UnionRect(&box, &pixel, &box);
            }
        }
    }
    return std::to_string(count) + " pixels differ within {" + std::to_string(box.x) + ", " +
           std::to_string(box.y) + ", " + std::to_string(box.w) + ", " + std::to_string(box.h) +
           "}; the first" + first;
}

// One state drawn from scratch, then composed twice from the cache over a scribbled surface:
// the first composition may draw the cache, the second only copies it.
void expectSameBothWays(Target& target, const std::string& state) {
    VaApp& app = target.app;
    // The engine is read once here, ahead of the three drawings, and this function does not read
    // it again, so the scratch frame and the composed ones start from the same readings.
    app.readEngineView();
    target.scribble();
    app.drawFrame();
    const std::vector<Uint8> scratch = target.pixels();
    for (int pass = 0; pass < 2; ++pass) {
        // Each frame starts from the same scribbled surface as the scratch one. A pixel that just
        // one of the two ways paints therefore shows as a difference, even in the bars beside a
        // letterboxed canvas.
        target.scribble();
        app.composeFrame();
        const std::vector<Uint8> cached = target.pixels();
        // The streamed text is evaluated only when the check fails, so the pixel by pixel scan in
        // difference() costs nothing on a passing run.
        EXPECT_TRUE(cached == scratch)
            << state << ", pass " << pass << ": " << difference(target, scratch, cached);
    }
    // The cache was in use, not a fallback to drawing from scratch.
    EXPECT_EQ(app.panelCache.lastUse(), app::PanelCache::Use::Copy) << state;
}

void setAllKnobs(VaApp& app, const std::function<float(int)>& value) {
    for (int id = 0; id < audio::kParameterCount; ++id)
        app.synth.setParameterValue(VaParameter(id), value(id));
}

void renderAudio(VaApp& app, int frames) {
    // Two floats per frame: 6001 frames need 12002. The samples are thrown away; the call is made
    // to let the engine run on for that long.
    std::vector<float> buffer(2 * static_cast<std::size_t>(frames));
    app.synth.render(buffer.data(), frames);
}

// The states of the pixel tests and a few more, applied one after another to one application,
// so that the cache drawn for the first state has to serve all the others.
const std::vector<std::pair<std::string, std::function<void(VaApp&)>>>& panelStates() {
    // Built once and shared by each parameterised run; the outer lambdas capture nothing and work
    // on the application they are handed. The order is part of the data: a state inherits whatever
    // earlier ones set and did not undo, and CachedFrames picks some by index, so inserting or
    // moving an entry changes what is compared.
    static const std::vector<std::pair<std::string, std::function<void(VaApp&)>>> states = {
        {"default panel", [](VaApp&) {}},
        {"slot 10", [](VaApp& app) { app.patches.pages.patchSlot = 9; }},
        {"long status message", [](VaApp& app) { app.status.post(std::string(45, 'X'), 60000); }},
        {"save page",
         [](VaApp& app) {
             app.patches.pages.patchSlot = 0;
             app.screenDialog = panel::ScreenDialog::Save;
         }},
        {"load page", [](VaApp& app) { app.screenDialog = panel::ScreenDialog::Load; }},
        {"export recording",
         [](VaApp& app) {
             app.screenDialog = panel::ScreenDialog::Export;
             app.audioExport.exportRecording = true;
         }},
        {"export held",
         [](VaApp& app) {
             // The export page is still open from the state before; just the two flags change.
             app.audioExport.exportRecording = false;
             app.audioExport.exportHeld = true;
         }},
        {"midi page", [](VaApp& app) { app.screenDialog = panel::ScreenDialog::Midi; }},
        {"patch page",
         [](VaApp& app) {
             app.screenDialog = panel::ScreenDialog::Patch;
             app.patches.pages.patchName = "Bass";
         }},
        {"readout",
         [](VaApp& app) { app.controls.beginDrag(VaApp::Section::Filter, 0, 0, 300, 0.62f); }},
        {"naming", [](VaApp& app) { app.patches.pages.namingPatch = true; }},
        {"save armed",
         [](VaApp& app) {
             // Clears what the preceding states left behind (naming, the knob readout, the open
             // page, the held export) before arming the save, so that the home page is drawn with
             // nothing else pending.
             app.patches.pages.namingPatch = false;
             app.controls.readoutUntil = 0;
             app.screenDialog = panel::ScreenDialog::Home;
             app.audioExport.exportHeld = false;
             app.patches.pages.pendingAction = VaApp::PendingAction::Save;
         }},
        {"steps with notes and locks",
         [](VaApp& app) {
             app.patches.pages.pendingAction = VaApp::PendingAction::None;
             // Note, locks and selection fall on different steps: step 0 has a note, step 2 two
             // locks, and step 3 is selected.
             app.synth.setSequenceStepNote(0, 60, 100);
             app.synth.setSequenceStepParameter(2, VaParameter::DelayMix, 0.5f);
             app.synth.setSequenceStepParameter(2, VaParameter::DelayTime, 0.5f);
             app.sequencer.screen.selectedStep = 3;
         }},
        {"playing and recording",
         [](VaApp& app) {
             app.synth.setSequencerRunning(true);
             app.synth.setSequencerRecording(true);
             renderAudio(app, 6001);
         }},
        {"clear armed",
         [](VaApp& app) {
             app.sequencer.screen.clearArmed = true;
             // A minute ahead, so the armed state cannot run out between the scratch frame and the
             // composed ones.
             app.sequencer.screen.clearDeadline = SDL_GetTicks() + 60000;
         }},
        {"knobs at 0, tempo 30",
         [](VaApp& app) {
             app.sequencer.screen.clearArmed = false;
             app.synth.setSequencerRunning(false);
             setAllKnobs(app, [](int) { return 0.0f; });
             app.synth.setSequenceTempo(30.0f);
         }},
        {"knobs at 1, tempo 300",
         [](VaApp& app) {
             setAllKnobs(app, [](int) { return 1.0f; });
             app.synth.setSequenceTempo(300.0f);
         }},
        {"knobs around the middle",
         [](VaApp& app) { setAllKnobs(app, [](int id) { return id % 2 ? 0.49f : 0.51f; }); }},
        {"knobs anywhere",
         [](VaApp& app) {
             // The fixed seed gives the same knob positions on each run, so a failure can be
             // repeated.
             std::mt19937 random(7);
             std::uniform_real_distribution<float> any(0.0f, 1.0f);
             setAllKnobs(app, [&](int) { return any(random); });
         }},
        {"64 steps with motion on the last page",
         [](VaApp& app) {
             app.synth.setSequenceLength(64);
             // Steps 0, 3, ... 63 get notes: 22 of them, from 40 up to 103, within the MIDI range.
             // Page 3, counted from 0, holds steps 48 to 63 and so the selected step 60.
             for (int step = 0; step < 64; step += 3)
                 app.synth.setSequenceStepNote(step, 40 + step, 90);
             app.synth.setMotionPoint(VaParameter::FilterCutoff, 10, 0.4f);
             app.sequencer.screen.sequencePage = 3;
             app.sequencer.screen.selectedStep = 60;
         }},
    };
    return states;
}

// A PNG of w × h pixels with colour and alpha ramps, so that stretching and blending show.
void writeRampPng(const fs::path& path, int w, int h) {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // For an 800 × 450 image, pixel (100, 50) becomes red 31, green 28, blue 150 and alpha
            // 96 + 850 % 160 = 146. Alpha stays within 96 to 255, so no pixel is fully transparent
            // and what lies beneath can show through.
            pixels.insert(pixels.end(), {static_cast<unsigned char>(x * 255 / w),
                                         static_cast<unsigned char>(y * 255 / h),
                                         static_cast<unsigned char>((x + y) % 256),
                                         static_cast<unsigned char>(96 + (x * 7 + y * 3) % 160)});
        }
    }
    // libpng's simplified interface wants the structure zeroed and its version set before the
    // write call. The row stride passed there is 4 × w, one byte per channel.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGBA;
    png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 4 * w, nullptr);
}

struct Output {
    const char* name;
    int width;
    int height;
    Uint32 format;
    bool logical;
    bool skin;
    // When false, three chosen states are compared instead of the whole list, which keeps the
    // additional sizes and formats cheaper to run.
    bool allStates;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Output's namespace;
// without it a failing parameter would be printed as raw bytes.
void PrintTo(const Output& output, std::ostream* stream) {
    *stream << output.name;
}

class CachedFrames : public testing::TestWithParam<Output> {};

TEST_P(CachedFrames, MatchFramesDrawnFromScratch) {
    const Output& output = GetParam();
    TemporaryHome home;
    if (output.skin) {
        fs::create_directories(home.path() / "assets" / "skin");
        writeRampPng(home.path() / "assets" / "skin" / "kelo-va-panel-v3.png", 800, 450);
        writeRampPng(home.path() / "assets" / "skin" / "kelo-va-knob-v1.png", 488, 488);
        writeRampPng(home.path() / "assets" / "skin" / "kelo-va-button-cap-v1.png", 830, 1490);
    }
    // The application is declared before the target so that it is destroyed after it. The skin is
    // loaded later still, once the target has supplied the renderer its textures are made on.
    auto app = makeApp();
    Target target(*app, output.width, output.height, output.format, output.logical);
    if (output.skin) {
        ASSERT_TRUE(app->loadPanel());
        ASSERT_TRUE(app->loadKnobTexture());
        ASSERT_TRUE(app->loadButtonTexture());
    }
    const auto& states = panelStates();
    for (std::size_t i = 0; i < states.size(); ++i) {
        states[i].second(*app);
        // Each state is applied even when it is not compared, because later ones build on it. The
        // shorter runs compare 0 (default panel), 13 (playing and recording) and 18 (knobs
        // anywhere); keep these numbers in step with panelStates().
        if (output.allStates || i == 0 || i == 13 || i == 18) {
            expectSameBothWays(target, states[i].first);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, CachedFrames,
    testing::Values(
        Output{"CanvasArgb", 1536, 864, SDL_PIXELFORMAT_ARGB8888, true, false, true},
        Output{"CanvasXrgbWithSkin", 1536, 864, SDL_PIXELFORMAT_RGB888, true, true, true},
        Output{"CanvasAbgrNoLogicalSize", 1536, 864, SDL_PIXELFORMAT_ABGR8888, false, false, false},
        Output{"SmallWindowLetterboxed", 1000, 700, SDL_PIXELFORMAT_RGB888, true, false, false},
        Output{"SmallWindowWithSkin", 1000, 700, SDL_PIXELFORMAT_RGB888, true, true, false},
        Output{"LargeWindowFractionalScale", 1920, 1080, SDL_PIXELFORMAT_RGB888, true, false,
               false},
        Output{"DoubleScale", 3072, 1728, SDL_PIXELFORMAT_ARGB8888, true, false, false}),
    [](const testing::TestParamInfo<Output>& info) { return std::string(info.param.name); });

TEST(PanelCache, FollowsTheOutputSizeTheSkinAndTheButtons) {
    auto app = makeApp();
    Target target(*app, 1536, 864, SDL_PIXELFORMAT_ARGB8888, true);
    app::FixedLayerLook look;
    // look is captured by reference, so changes made to it further down reach the next prepare
    // call.
    auto use = [&] { return app->panelCache.prepare(app->renderer, nullptr, look); };
    // The second half of a redraw: after prepare answers Redraw, the caller draws the fixed layer
    // and then closes with finishRedraw. After Copy or None it must not be called, which is why
    // the Redraw checks are ASSERTs.
    auto finish = [&] {
        app->drawFrame(app::PanelLayer::Fixed);
        app->panelCache.finishRedraw(app->renderer);
    };
    ASSERT_EQ(use(), app::PanelCache::Use::Redraw);
    finish();
    EXPECT_EQ(use(), app::PanelCache::Use::Copy);
    // Lost contents are drawn again.
    app->panelCache.invalidate();
    ASSERT_EQ(use(), app::PanelCache::Use::Redraw);
    finish();
    // A new logical size (as a resized window brings), a new skin image and a button's new state
    // all call for drawing the fixed layer again.
    SDL_RenderSetLogicalSize(app->renderer, 768, 432);
    ASSERT_EQ(use(), app::PanelCache::Use::Redraw);
    finish();
    SDL_RenderSetLogicalSize(app->renderer, app::kCanvasWidth, app::kCanvasHeight);
    // Returning to the first size is a change as well: the layer drawn for it earlier is expected
    // to be gone, not kept beside the newer one.
    ASSERT_EQ(use(), app::PanelCache::Use::Redraw);
    finish();
    // The texture is never filled, as the test looks at when the cache redraws and not at its
    // pixels. Storing it in the application hands it to the target's destructor for release.
    app->knobTexture = SDL_CreateTexture(app->renderer, SDL_PIXELFORMAT_ABGR8888,
                                         SDL_TEXTUREACCESS_STATIC, 488, 488);
    look.knobImage = app->knobTexture;
    ASSERT_EQ(use(), app::PanelCache::Use::Redraw);
    finish();
    EXPECT_EQ(use(), app::PanelCache::Use::Copy);
    look.running = true;
    ASSERT_EQ(use(), app::PanelCache::Use::Redraw);
    finish();
    EXPECT_EQ(use(), app::PanelCache::Use::Copy);
    EXPECT_EQ(app->panelCache.lastUse(), app::PanelCache::Use::Copy);
    // Drawing into another target already: the cache stays out of the way.
    SDL_Texture* other = SDL_CreateTexture(app->renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_TARGET, 16, 16);
    SDL_SetRenderTarget(app->renderer, other);
    EXPECT_EQ(use(), app::PanelCache::Use::None);
    // The default target is restored before the texture is destroyed, so the renderer is not left
    // pointing at it.
    SDL_SetRenderTarget(app->renderer, nullptr);
    SDL_DestroyTexture(other);
    // No renderer, no cache.
    EXPECT_EQ(app->panelCache.prepare(nullptr, nullptr, look), app::PanelCache::Use::None);
}

}  // namespace
