// The panel cache on the renderer the program really gets in a window (OpenGL on a virtual
// display): frames composed from the cache read back the same, byte for byte, as frames drawn from
// scratch; at a scale where that cannot be promised the cache stands aside.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shell/va_app.h"
#include "panel/text.h"
#include "tests/app_fixture.h"
#include "tests/e2e/harness.h"
#include "tests/user_files.h"

namespace {

// Checks that a panel frame composed through the cache has exactly the pixels of one drawn from
// scratch, on an accelerated renderer in a window. The fixture opens window and renderer and lends
// both to the application. Each test then sets up a state or window size and calls
// differingPixels, which draws both ways and reads every frame back before presenting it. The
// cache's lastUse afterwards tells which path the last composed frame took.
class WindowRenderer : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.ready()) << "no virtual display";
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("cache check", 0, 0, app::kCanvasWidth, app::kCanvasHeight,
                                  SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        SDL_RenderSetLogicalSize(renderer, app::kCanvasWidth, app::kCanvasHeight);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        app->renderer = renderer;
        app->window = window;
    }
    // The caches are emptied while the renderer still exists, because destroying a renderer also
    // frees its textures. This runs even after a failed assertion in SetUp, so window and renderer
    // may still be null.
    void TearDown() override {
        app->panelCache.release(renderer);
        app::clearStyledTextCache(renderer);
        app->renderer = nullptr;
        app->window = nullptr;
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    std::vector<Uint32> readBack() {
        int width = 0;
        int height = 0;
        SDL_GetRendererOutputSize(renderer, &width, &height);
        std::vector<Uint32> pixels(static_cast<std::size_t>(width) * height);
        SDL_RenderSetLogicalSize(renderer, 0, 0);  // read the whole output
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4);
        // Later drawing works in panel coordinates again, so the logical size has to come back.
        SDL_RenderSetLogicalSize(renderer, app::kCanvasWidth, app::kCanvasHeight);
        return pixels;
    }

    // How many pixels of the frame drawn from scratch and the composed one differ.
    long differingPixels() {
        app->readEngineView();
        app->drawFrame();
        const std::vector<Uint32> scratch = readBack();
        // Presenting comes after the read: SDL leaves the back buffer's content undefined once it
        // is presented.
        SDL_RenderPresent(renderer);
        long count = 0;
        // The second pass composes again with nothing changed in between, so reuse is compared
        // too. A pixel wrong in both passes counts twice.
        for (int pass = 0; pass < 2; ++pass) {
            app->composeFrame();
            const std::vector<Uint32> cached = readBack();
            SDL_RenderPresent(renderer);
            for (std::size_t i = 0; i < scratch.size(); ++i)
                count += cached[i] != scratch[i];
        }
        return count;
    }

    e2e::VirtualDisplay display;
    // Declared before the application, so it is set up first and destroyed after it.
    TemporaryHome home;
    std::unique_ptr<app::VaApp> app = makeApp();
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
};

TEST_F(WindowRenderer, ComposedFramesReadBackAsFramesDrawnFromScratch) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    SCOPED_TRACE(std::string("renderer ") + info.name);
    EXPECT_EQ(differingPixels(), 0) << "default panel";
    // Equal pixels alone would also result from drawing everything afresh; this proves the copy
    // path was taken.
    EXPECT_EQ(app->panelCache.lastUse(), app::PanelCache::Use::Copy);

    // A busy panel: a playing, recording pattern with locks, turned knobs, a readout.
    app->synth.setSequenceLength(64);
    for (int step = 0; step < 64; step += 2) {
        app->synth.setSequenceStepNote(step, 36 + step, 100);
        app->synth.setSequenceStepParameter(step, audio::VaParameter::DelayMix, 0.3f);
    }
    // Values run 0, 1/6 and so on up to 1, then start over at id 7.
    for (int id = 0; id < audio::kParameterCount; ++id)
        app->synth.setParameterValue(audio::VaParameter(id), float(id % 7) / 6.0f);
    app->synth.setSequencerRunning(true);
    app->synth.setSequencerRecording(true);
    std::vector<float> audio(2 * 9000);
    app->synth.render(audio.data(), 9000);
    app->controls.beginDrag(app::VaApp::Section::Filter, 0, 0, 300, 0.62f);
    app->screenDialog = panel::ScreenDialog::Export;
    app->audioExport.exportRecording = true;
    EXPECT_EQ(differingPixels(), 0) << "busy panel";
    EXPECT_EQ(app->panelCache.lastUse(), app::PanelCache::Use::Copy);
}

TEST_F(WindowRenderer, AFractionalScaleDrawsFromScratch) {
    // The scale becomes min(1200 / 1536, 700 / 864) = 0.78125, so panel pixels no longer fall on
    // whole output pixels.
    SDL_SetWindowSize(window, 1200, 700);
    SDL_Event event;
    // Draining the queue lets SDL process the resize before the output size is read.
    while (SDL_PollEvent(&event) != 0) {
    }
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    if (width == app::kCanvasWidth) GTEST_SKIP() << "the window kept its size";
    EXPECT_EQ(differingPixels(), 0);
    EXPECT_EQ(app->panelCache.lastUse(), app::PanelCache::Use::None);
}

}  // namespace
