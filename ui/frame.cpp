// One frame: the engine's state is read under the lock (with the page-follow rule applied), then
// the panel is drawn and presented without it, so the audio thread never waits on drawing. The
// fixed parts of the panel come from the panel cache when it can serve them.
#include "ui/palette.h"
#include "ui/text.h"
#include "ui/va_app.h"

namespace ui {

void VaApp::readEngineView() {
    applyPageFollow();
    view.tick = SDL_GetTicks();
    for (int id = 0; id < audio::kParameterCount; ++id) {
        view.parameters[id] = synth.parameterValue(static_cast<audio::VaParameter>(id));
    }
    view.tempo = synth.tempo;
    view.running = synth.running;
    view.recording = synth.recording;
    view.sequenceLength = synth.sequenceLength;
    view.currentStep = synth.currentStep;
    view.motionLanes = synth.motionLaneCount();
    for (int step = 0; step < audio::kSequenceStepCount; ++step) {
        const audio::VaSequenceStep& data = synth.sequenceStep(step);
        view.stepNotes[step] = data.note;
        int locks = 0;
        for (float lock : data.locks)
            locks += lock >= 0.0f;
        view.stepLocks[step] = locks;
    }
    view.readoutLabel = controlReadoutLabel();
    view.readoutValue = controlReadoutValue();
}

void VaApp::drawFrame(PanelLayer layer) {
    if (layer != PanelLayer::Moving) {
        SDL_SetRenderDrawColor(renderer, 3, 8, 11, 255);
        SDL_RenderClear(renderer);
        if (panelTexture != nullptr) {
            const SDL_Rect canvas = {0, 0, kCanvasWidth, kCanvasHeight};
            SDL_RenderCopy(renderer, panelTexture, nullptr, &canvas);
        } else {
            SDL_SetRenderDrawColor(renderer, 52, 66, 74, 255);
            SDL_RenderClear(renderer);
            const int width = styledTextWidth(renderer, "KELO VA", 40, StyledFont::Primary, true);
            drawStyledText(renderer, 220 - width / 2, 33, "KELO VA", kOrange, 40,
                           StyledFont::Primary, true);
        }
    }
    if (layer != PanelLayer::Fixed) {
        drawStatusScreen();
        drawHeaderButtons();
    }
    drawControls(layer);
    drawTransport(layer);
    if (layer != PanelLayer::Fixed) drawSequencerScreen();
}

void VaApp::composeFrame() {
    switch (panelCache.prepare(renderer, window, panelTexture, knobTexture)) {
        case PanelCache::Use::None:
            drawFrame(PanelLayer::Whole);
            return;
        case PanelCache::Use::Redraw:
            drawFrame(PanelLayer::Fixed);
            panelCache.finishRedraw(renderer);
            break;
        case PanelCache::Use::Copy:
            break;
    }
    panelCache.copyTo(renderer);
    drawFrame(PanelLayer::Moving);
}

void VaApp::render() {
    {
        const std::lock_guard<std::mutex> lock(appMutex);
        readEngineView();
    }
    composeFrame();
    SDL_RenderPresent(renderer);
}

}  // namespace ui
