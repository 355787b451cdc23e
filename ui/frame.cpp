// One frame: the engine's state is read under the lock (with the page-follow rule applied), then
// the panel is drawn and presented without it, so the audio thread never waits on drawing. The
// fixed parts of the panel come from the panel cache when it can serve them; a frame is drawn only
// when it is due and shows something new.
#include "ui/palette.h"
#include "ui/text.h"
#include "ui/va_app.h"

namespace ui {

namespace {

// Gathers the state by which the panel cache judges whether its stored picture still fits.
// Anything new that changes the look of the fixed layer must be added here, or an outdated picture
// may be copied. The running and recording flags come from the view, so readEngineView must have
// run first.
FixedLayerLook fixedLayerLook(const VaApp& app) {
    FixedLayerLook look;
    look.panelImage = app.panelTexture;
    look.knobImage = app.knobTexture;
    look.buttonImage = app.buttonTexture;
    look.screenDialog = app.screenDialog;
    look.pendingAction = static_cast<int>(app.pendingAction);
    look.exportRecording = app.exportRecording;
    look.exportHeld = app.exportHeld;
    look.running = app.view.running;
    look.recording = app.view.recording;
    look.clearArmed = app.clearArmed;
    return look;
}

bool windowHidden(SDL_Window* window) {
    return window != nullptr &&
           (SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
}

}  // namespace

// Needs appMutex held by the caller. It copies what the drawing needs into the view, so the lock
// can be dropped before any drawing starts.
void VaApp::readEngineView() {
    applyPageFollow();
    view.tick = SDL_GetTicks();
    const host::EngineSnapshot shown = engine.view();
    for (int id = 0; id < audio::kParameterCount; ++id)
        view.parameters[id] = shown.parameters[id];
    view.tempo = shown.tempo;
    view.running = shown.running;
    view.recording = shown.recording;
    view.sequenceLength = shown.sequenceLength;
    view.currentStep = shown.currentStep;
    view.motionLanes = shown.motionLanes;
    for (int step = 0; step < audio::kSequenceStepCount; ++step) {
        const audio::VaSequenceStep& data = shown.steps[step];
        view.stepNotes[step] = data.note;
        int locks = 0;
        // A negative entry means that the step has no lock for that parameter, while 0 is a real
        // locked value: -1, 0 and 0.5 count as two locks.
        for (float lock : data.locks)
            locks += lock >= 0.0f;
        view.stepLocks[step] = locks;
    }
    // The readout texts are made here because they read the engine, which needs the lock.
    view.readoutLabel = controlReadoutLabel();
    view.readoutValue = controlReadoutValue();
}

// Fixed and Moving split the panel into two passes, and Whole draws both in one. The tests are
// therefore written as "not the other layer", so that Whole passes each of them. The background
// comes first, as it clears the whole target.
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
            // Centres the title on x 220: a width of 100 starts it at 170.
            const int width = styledTextWidth(renderer, "KELO VA", 40, StyledFont::Primary, true);
            drawStyledText(renderer, 220 - width / 2, 33, "KELO VA", kOrange, 40,
                           StyledFont::Primary, true);
        }
    }
    if (layer != PanelLayer::Fixed) drawStatusScreen();
    if (layer != PanelLayer::Moving) drawHeaderButtons();
    drawControls(layer);
    drawTransport(layer);
    if (layer != PanelLayer::Fixed) drawSequencerScreen();
}

// Without a usable cache the whole panel is drawn directly. Otherwise the fixed layer is redrawn
// into the cache if needed, and finishRedraw must close that pass before the picture is copied and
// the moving parts are drawn over it.
void VaApp::composeFrame() {
    switch (panelCache.prepare(renderer, window, fixedLayerLook(*this))) {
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

// Draws at once, without asking whether a frame is due or has changed. The inner block ends the
// lock before drawing and presenting.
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
    // Asked first, so a call that comes too early costs neither the lock nor a snapshot.
    if (!framePacer.claimFrame(SDL_GetTicks())) return;
    {
        const std::lock_guard<std::mutex> lock(appMutex);
        readEngineView();  // also when nothing is drawn: the page follows the playing step
    }
    const FrameSnapshot shown = takeFrameSnapshot(*this);
    // A skipped frame is not reported to the pacer through frameDrawn, which is told only of
    // frames that were presented.
    if (windowHidden(window) || !framePacer.needsDrawing(shown)) return;
    composeFrame();
    SDL_RenderPresent(renderer);
    framePacer.frameDrawn(shown);
}

// Handles events after which the picture must be drawn again although the engine and panel state
// are the same. A device reset needs the cache's texture released; after a targets reset only its
// contents are marked invalid.
void VaApp::noteFrameEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_RENDER_DEVICE_RESET:  // every texture is gone
            panelCache.release(renderer);
            framePacer.repaint();
            break;
        case SDL_RENDER_TARGETS_RESET:  // target textures lost their contents
            panelCache.invalidate();
            framePacer.repaint();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SHOWN:
                // The window's surface may have been uncovered or resized, so an unchanged
                // snapshot is no reason to skip the next frame.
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

}  // namespace ui
