// One frame: the engine's state is read under the lock (with the page-follow rule applied), then
// the panel is drawn and presented without it, so the audio thread never waits on drawing. The
// fixed parts of the panel come from the panel cache when it can serve them; a frame is drawn only
// when it is due and shows something new.
#include "app/shell/app_panel_view.h"
#include "app/shell/va_app.h"
#include "panel/panel_painter.h"

namespace app {

namespace {

bool windowHidden(SDL_Window* window) {
    return window != nullptr &&
           (SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
}

}  // namespace

void VaApp::readEngineView() {
    sequencer.applyPageFollow();
    view.tick = SDL_GetTicks();
    const host::EngineSnapshot shown = engineLink.view();
    for (int id = 0; id < audio::kParameterCount; ++id)
        view.parameters[id] = shown.parameters[id];
    view.tempo = shown.tempo;
    view.running = shown.running;
    view.recording = shown.recording;
    view.sequenceLength = shown.sequenceLength;
    view.currentStep = shown.currentStep;
    view.motionLanes = shown.motionLanes;
    for (int step = 0; step < audio::kSequenceStepCount; ++step) {
        view.stepNotes[step] = shown.steps[step].note;
        view.stepLocks[step] = audio::lockCount(shown.steps[step]);
    }
    view.readoutLabel = controls.controlReadoutLabel();
    view.readoutValue = controls.controlReadoutValue();
}

void VaApp::drawFrame(PanelLayer layer) {
    // A whole frame lands on the output through the scaled canvas; a layer is drawn as it is.
    const bool composed =
        layer == PanelLayer::Whole && scaledCanvas.begin(renderer, outputFormat());
    panel::PanelPainter(renderer, panelSkin(*this)).draw(panelViewReadingSlot(*this), layer);
    if (composed) scaledCanvas.finish(renderer);
}

void VaApp::drawKnob(int cx, int cy, int radius, float value, SDL_Color colour, bool bipolar,
                     PanelLayer layer) {
    panel::PanelPainter(renderer, panelSkin(*this))
        .drawKnob(cx, cy, radius, value, colour, bipolar, layer);
}

void VaApp::drawButtonFace(SDL_Rect rect, const std::string& label, bool pressed, SDL_Color colour,
                           int startSize) {
    panel::PanelPainter(renderer, panelSkin(*this))
        .drawButtonFace(rect, label, pressed, colour, startSize);
}

Uint32 VaApp::outputFormat() const {
    return window != nullptr ? SDL_GetWindowPixelFormat(window) : panelCache.offscreenFormat;
}

void VaApp::composeFrame() {
    const bool composed = scaledCanvas.begin(renderer, outputFormat());
    // Into a canvas the software renderer averages, the fixed layer comes from the cache as it
    // does onto the output. Graphics hardware draws the whole frame into its canvas for little,
    // and the cache stands aside there (its copy is kept for the output alone).
    panelCache.drawInto(composed && scaledCanvas.averaged() ? scaledCanvas.canvas() : nullptr);
    panel::PanelPainter(renderer, panelSkin(*this))
        .compose(panelViewReadingSlot(*this), panelCache, window);
    if (composed) scaledCanvas.finish(renderer);
}

void VaApp::render() {
    {
        const std::lock_guard<std::mutex> lock(appMutex);
        readEngineView();
    }
    const FrameSnapshot shown = takeFrameSnapshot(*this);  // UI state only: no lock needed
    composeFrame();
    SDL_RenderPresent(renderer);
    framePacer.frameDrawn(shown);
}

void VaApp::renderWhenDue() {
    if (!framePacer.claimFrame(SDL_GetTicks())) return;
    {
        const std::lock_guard<std::mutex> lock(appMutex);
        readEngineView();  // also when nothing is drawn: the page follows the playing step
    }
    const FrameSnapshot shown = takeFrameSnapshot(*this);
    if (windowHidden(window) || !framePacer.needsDrawing(shown)) return;
    composeFrame();
    SDL_RenderPresent(renderer);
    framePacer.frameDrawn(shown);
}

void VaApp::noteFrameEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_RENDER_DEVICE_RESET:  // every texture is gone
            panelCache.release(renderer);
            scaledCanvas.release(renderer);
            framePacer.repaint();
            break;
        case SDL_RENDER_TARGETS_RESET:  // target textures lost their contents
            panelCache.invalidate();
            framePacer.repaint();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_RESTORED:
                    framePacer.repaint();
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

}  // namespace app
