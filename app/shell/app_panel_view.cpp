// The application's state as the panel's view: the engine view read for the frame, and the
// interface state with the time-outs judged at the frame's tick.
#include "app/shell/app_panel_view.h"

#include <algorithm>

#include "app/shell/va_app.h"

namespace app {

namespace {

// Naming a patch and a running readout both take precedence over the load page, so the saved name
// is not needed while either shows.
bool loadPageShows(const VaApp& app) {
    return !app.patches.pages.namingPatch && !(app.view.tick < app.controls.readoutUntil) &&
           app.screenDialog == panel::ScreenDialog::Load;
}

}  // namespace

// Engine values come from app.view, the copy read for this frame, so the view agrees with itself
// even if the engine has moved on since.
panel::PanelView panelView(const VaApp& app) {
    panel::PanelView shown;
    const VaApp::EngineView& engine = app.view;
    std::copy(std::begin(engine.parameters), std::end(engine.parameters), shown.parameters);
    shown.tempo = engine.tempo;
    shown.running = engine.running;
    shown.recording = engine.recording;
    shown.sequenceLength = engine.sequenceLength;
    shown.currentStep = engine.currentStep;
    shown.motionLanes = engine.motionLanes;
    std::copy(std::begin(engine.stepNotes), std::end(engine.stepNotes), shown.stepNotes);
    std::copy(std::begin(engine.stepLocks), std::end(engine.stepLocks), shown.stepLocks);

    // Every time-out below is judged at this one tick, so a message and its age cannot disagree
    // within a frame.
    const std::uint32_t now = engine.tick;
    shown.screenDialog = app.screenDialog;
    shown.pendingAction = app.patches.pages.pendingAction;
    shown.exportRecording = app.audioExport.exportRecording;
    shown.exportHeld = app.audioExport.exportHeld;
    shown.namingPatch = app.patches.pages.namingPatch;
    shown.readoutShowing = now < app.controls.readoutUntil;
    shown.readoutLabel = engine.readoutLabel;
    shown.readoutValue = engine.readoutValue;
    shown.statusShowing = now < app.status.until;
    shown.statusText = app.status.text;
    shown.statusAge = now - app.status.since;
    shown.patchSlot = app.patches.pages.patchSlot;
    shown.patchName = app.patches.pages.patchName;
    // Only a name already known is used, so building the view never has to read a patch slot.
    if (loadPageShows(app) && app.patches.slotNames.known(app.patches.pages.patchSlot)) {
        shown.savedPatchName = app.patches.slotNames.name(app.patches.pages.patchSlot);
    }
    shown.midiReady = app.midiPorts.midiReady;
    shown.midiInputEnabled = app.midiPorts.midi.inputEnabled();
    shown.selectedMidiInput = app.midiPorts.selectedMidiInput;
    const std::vector<std::string>& inputs = app.midiPorts.midi.inputNames();
    shown.midiInputCount = static_cast<int>(inputs.size());
    // The selection may be -1 or left from a longer list; the name then keeps its default.
    if (app.midiPorts.selectedMidiInput >= 0 &&
        app.midiPorts.selectedMidiInput < shown.midiInputCount) {
        shown.midiInputName = inputs[app.midiPorts.selectedMidiInput];
    }
    shown.sampleRate = app.sampleRate;
    shown.inputLight = now < app.inputLightUntil ? app.inputLightFor : panel::InputLight::Off;
    shown.midiLearnHint = app.controllers.midiLearnHint();

    shown.sequencePage = app.sequencer.screen.sequencePage;
    shown.selectedStep = app.sequencer.screen.selectedStep;
    shown.clearArmed = app.sequencer.screen.clearArmed;
    shown.tick = now;
    return shown;
}

// Takes the application non-const because previewing a slot's name may have to fetch it. The name
// replaces whatever panelView filled in.
panel::PanelView panelViewReadingSlot(VaApp& app) {
    panel::PanelView shown = panelView(app);
    if (loadPageShows(app))
        shown.savedPatchName = app.patches.previewPatchName(app.patches.pages.patchSlot);
    return shown;
}

// Only the parameters, tempo, transport flags, sequence length and current step are refreshed.
// Step notes, locks, motion lanes and the readout stay as read for the last frame, and so does the
// tick the time-outs are judged at.
panel::PanelView livePanelView(const VaApp& app) {
    panel::PanelView shown = panelView(app);
    const host::EngineSnapshot engine = app.engineLink.view();
    for (int id = 0; id < audio::kParameterCount; ++id)
        shown.parameters[id] = engine.parameters[id];
    shown.tempo = engine.tempo;
    shown.running = engine.running;
    shown.recording = engine.recording;
    shown.sequenceLength = engine.sequenceLength;
    shown.currentStep = engine.currentStep;
    return shown;
}

panel::PanelSkin panelSkin(const VaApp& app) {
    return {app.panelTexture, app.knobTexture, app.buttonTexture};
}

// Built on panelView rather than panelViewReadingSlot, so comparing frames does not cause a slot
// to be read.
panel::FrameSnapshot takeFrameSnapshot(const VaApp& app) {
    return panel::takeFrameSnapshot(panelView(app), panelSkin(app));
}

}  // namespace app
