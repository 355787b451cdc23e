// A frame of the panel: the background, the screens, the header buttons, the knob sections and the
// transport, in that order, whole or as one layer; and the frame composed over the panel cache.
#include "panel/panel_painter.h"

#include <cmath>

#include "panel/palette.h"
#include "panel/panel_geometry.h"
#include "panel/text.h"

namespace panel {

// The renderer and the skin's textures are only borrowed: nothing here destroys them, so both must
// outlive the drawing calls.
PanelPainter::PanelPainter(SDL_Renderer* renderer, PanelSkin skin)
    : target(renderer), images(skin) {}

// Whole passes every test below, so it gives in one pass what Fixed followed by Moving gives in
// two. A part added here must go to one of the two layers, or take the layer and split itself as
// drawControls and drawTransport do.
void PanelPainter::draw(const PanelView& view, PanelLayer layer) {
    if (layer != PanelLayer::Moving) drawBackground();
    if (layer != PanelLayer::Fixed) drawStatusScreen(view);
    if (layer != PanelLayer::Moving) drawHeaderButtons(view);
    drawControls(view, layer);
    drawTransport(view, layer);
    if (layer != PanelLayer::Fixed) drawSequencerScreen(view);
}

// The cache's answer picks the path: None draws everything straight to the target, while Redraw
// and Copy both end with the cached fixed layer copied and the moving layer drawn on top.
void PanelPainter::compose(const PanelView& view, PanelCache& cache, SDL_Window* window) {
    switch (cache.prepare(target, window, fixedLayerLook(view))) {
        case PanelCache::Use::None:
            draw(view, PanelLayer::Whole);
            return;
        case PanelCache::Use::Redraw:
            // The fixed layer has to be drawn between prepare and finishRedraw, and finishRedraw
            // has to come before the copy below.
            draw(view, PanelLayer::Fixed);
            cache.finishRedraw(target);
            break;
        case PanelCache::Use::Copy:
            break;
    }
    cache.copyTo(target);
    draw(view, PanelLayer::Moving);
}

// A view field that starts to affect the fixed drawing must be added here too, since this look is
// all the cache is told of the view. Tempo is left out because its readout is drawn outside the
// fixed layer.
FixedLayerLook PanelPainter::fixedLayerLook(const PanelView& view) const {
    FixedLayerLook look;
    look.panelImage = images.panel;
    look.knobImage = images.knob;
    look.buttonImage = images.button;
    look.screenDialog = view.screenDialog;
    look.pendingAction = static_cast<int>(view.pendingAction);
    look.exportRecording = view.exportRecording;
    look.exportHeld = view.exportHeld;
    look.running = view.running;
    look.recording = view.recording;
    look.clearArmed = view.clearArmed;
    return look;
}

void PanelPainter::drawBackground() {
    // SDL_RenderClear fills the whole target, beyond the logical canvas too, so this colour also
    // shows in any letterbox around the panel image.
    SDL_SetRenderDrawColor(target, 3, 8, 11, 255);
    SDL_RenderClear(target);
    if (images.panel != nullptr) {
        const SDL_Rect canvas = {0, 0, kCanvasWidth, kCanvasHeight};
        SDL_RenderCopy(target, images.panel, nullptr, &canvas);
        return;
    }
    SDL_SetRenderDrawColor(target, 52, 66, 74, 255);
    SDL_RenderClear(target);
    // Measured first so that the title centres on x 220: a width of 200 would start it at 120.
    const int width = styledTextWidth(target, "KELO VA", 40, StyledFont::Primary, true);
    drawStyledText(target, 220 - width / 2, 33, "KELO VA", kOrange, 40, StyledFont::Primary, true);
}

void PanelPainter::drawHeaderButtons(const PanelView& view) {
    const ScreenDialog dialog = view.screenDialog;
    drawButtonFace(kHeaderButtonFaces[0], "PATCH -", dialog == ScreenDialog::Patch, kCyan, 11);
    drawButtonFace(kHeaderButtonFaces[1], "MIDI", dialog == ScreenDialog::Midi, kCyan, 12);
    drawButtonFace(kHeaderButtonFaces[2], "SAVE",
                   dialog == ScreenDialog::Save || view.pendingAction == PendingAction::Save,
                   kAmber, 12);
    drawButtonFace(kHeaderButtonFaces[3], "LOAD",
                   dialog == ScreenDialog::Load || view.pendingAction == PendingAction::Load, kCyan,
                   12);
    // A running recording wins over a held one, so STOP shows even when both flags are set.
    const char* exportLabel = view.exportRecording ? "STOP"
                              : view.exportHeld    ? "SAVE WAV"
                                                   : "EXPORT";
    drawButtonFace(kHeaderButtonFaces[4], exportLabel,
                   view.exportRecording || dialog == ScreenDialog::Export || view.exportHeld,
                   view.exportRecording ? kPink : kOrange, 11);
}

void PanelPainter::drawTransport(const PanelView& view, PanelLayer layer) {
    if (layer != PanelLayer::Moving) drawCenteredText(79, 660, "TEMPO", kCyan, 16, false);
    // Maps BPM onto the knob's 0..1 travel: 120 gives (120 - 30) / 270, a third of the way, and
    // 300 gives 1. The drawn radius of 36 is smaller than the spot's own 48.
    drawKnob(kTempoKnob.x, kTempoKnob.y, 36, (view.tempo - kMinimumTempo) / kTempoSpan, kCyan,
             false, layer);
    if (layer != PanelLayer::Fixed) {
        drawCenteredText(79, 775, std::to_string(std::lroundf(view.tempo)) + " BPM", kCyan, 12,
                         false);
    }
    // The buttons change only when pressed: the panel cache keeps them with the fixed layer.
    if (layer == PanelLayer::Moving) return;
    const bool armed = view.clearArmed;
    drawButtonFace(kTransportButtonFaces[0], view.running ? "STOP" : "RUN", view.running, kCyan,
                   11);
    drawButtonFace(kTransportButtonFaces[1], "REC", view.recording, kPink, 12);
    drawButtonFace(kTransportButtonFaces[2], "CLEAR", armed, armed ? kPink : kAmber, 10);
    drawButtonFace(kTransportButtonFaces[3], "LEN", false, kCyan, 12);
}

}  // namespace panel
