// Cost of one whole frame of the panel drawn by the software renderer into an offscreen surface of
// the canvas size: the default panel, and a busy one (a 64-step pattern with locks playing, a
// control readout and a status message), also on a 1280 x 800 laptop's window. Frames are drawn as
// the program draws them (render: the fixed parts copied from the panel cache); the busy panel also
// from scratch, for comparison.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <vector>

#include "app/shell/va_app.h"

namespace {

using audio::VaParameter;

// An offscreen target in the pixel layout of a typical window surface; of another size than the
// canvas, with the canvas as its logical size, as the program's window has it.
class OffscreenPanel {
public:
    explicit OffscreenPanel(int width = app::kCanvasWidth, int height = app::kCanvasHeight) {
        SDL_GetTicks();  // start the clock: a tick of 0 means "none" to several time-outs
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
        app = std::make_unique<app::VaApp>();
        app->renderer = SDL_CreateSoftwareRenderer(surface);
        if (width != app::kCanvasWidth || height != app::kCanvasHeight)
            SDL_RenderSetLogicalSize(app->renderer, app::kCanvasWidth, app::kCanvasHeight);
        SDL_SetRenderDrawBlendMode(app->renderer, SDL_BLENDMODE_BLEND);
        app->panelCache.offscreenFormat = surface->format->format;
    }
    ~OffscreenPanel() {
        app->panelCache.release(app->renderer);
        app->scaledCanvas.release(app->renderer);
        SDL_DestroyRenderer(app->renderer);
        app->renderer = nullptr;  // the application's destructor must not destroy it again
        SDL_FreeSurface(surface);
    }
    SDL_Surface* surface = nullptr;
    std::unique_ptr<app::VaApp> app;
};

void makeBusy(app::VaApp& app) {
    audio::VirtualAnalogSynth& synth = app.synth;
    synth.setSequenceLength(64);
    for (int step = 0; step < 64; ++step) {
        synth.setSequenceStepNote(step, 48 + step % 24, 100);
        for (int i = 0; i < 6; ++i) {
            if ((step + i) % 3 == 0) {
                synth.setSequenceStepParameter(step, VaParameter(4 * i + 1), 0.1f + 0.012f * step);
            }
        }
    }
    synth.setSequencerRunning(true);
    synth.setSequencerRecording(true);
    std::vector<float> audio(2 * 12000);
    synth.render(audio.data(), 12000);  // a few steps in
    app.controls.beginDrag(app::VaApp::Section::Filter, 0, 0, 300, 0.62f);
    app.controls.readoutUntil = SDL_GetTicks() + 3600000;  // shown for the whole run
    app.status.post("SEQUENCE + MOTION CLEARED", 3600000);
}

void renderFrames(benchmark::State& state, app::VaApp& app) {
    // The panel cache is drawn once, at start-up, not in every frame.
    {
        const std::lock_guard<std::mutex> lock(app.appMutex);
        app.readEngineView();
    }
    app.composeFrame();
    for (auto _ : state) {
        app.render();
        benchmark::ClobberMemory();
    }
}

void BM_DefaultPanelFrame(benchmark::State& state) {
    OffscreenPanel panel;
    renderFrames(state, *panel.app);
}

void BM_BusyPanelFrame(benchmark::State& state) {
    OffscreenPanel panel;
    makeBusy(*panel.app);
    renderFrames(state, *panel.app);
}

// A 1280 x 800 laptop's window, 0.83 of the canvas.
void BM_BusyPanelFrameOnALaptop(benchmark::State& state) {
    OffscreenPanel panel(1280, 720);
    makeBusy(*panel.app);
    renderFrames(state, *panel.app);
}

void BM_BusyPanelFrameFromScratch(benchmark::State& state) {
    OffscreenPanel panel;
    makeBusy(*panel.app);
    for (auto _ : state) {
        {
            const std::lock_guard<std::mutex> lock(panel.app->appMutex);
            panel.app->readEngineView();
        }
        panel.app->drawFrame();
        benchmark::ClobberMemory();
    }
}

}  // namespace

// Shared machines are noisy: each case runs five times and reports mean, median and spread.
BENCHMARK(BM_DefaultPanelFrame)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_BusyPanelFrame)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_BusyPanelFrameOnALaptop)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_BusyPanelFrameFromScratch)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_MAIN();
