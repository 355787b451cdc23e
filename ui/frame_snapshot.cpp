// Taking the snapshot of a frame from the values the drawing code reads: the engine view and the
// application's interface state, with the time-outs judged at the frame's tick.
#include "ui/frame_snapshot.h"

#include <algorithm>

#include "ui/va_app.h"

namespace ui {

FrameSnapshot takeFrameSnapshot(const VaApp& app) {
    FrameSnapshot shot;
    const VaApp::EngineView& view = app.view;
    std::copy(std::begin(view.parameters), std::end(view.parameters), shot.parameters);
    shot.tempo = view.tempo;
    shot.running = view.running;
    shot.recording = view.recording;
    shot.sequenceLength = view.sequenceLength;
    shot.currentStep = view.currentStep;
    shot.motionLanes = view.motionLanes;
    std::copy(std::begin(view.stepNotes), std::end(view.stepNotes), shot.stepNotes);
    std::copy(std::begin(view.stepLocks), std::end(view.stepLocks), shot.stepLocks);

    const std::uint32_t now = view.tick;
    shot.namingPatch = app.namingPatch;
    shot.readoutShowing = now < app.readoutUntil;
    shot.readoutLabel = view.readoutLabel;
    shot.readoutValue = view.readoutValue;
    shot.statusShowing = now < app.statusUntil;
    shot.statusText = app.statusText;
    shot.screenDialog = app.screenDialog;
    shot.patchSlot = app.patchSlot;
    shot.patchName = app.patchName;
    if (!shot.namingPatch && !shot.readoutShowing && app.screenDialog == 4) {
        // The name as the drawing shows it, from the slot names already read.
        if (app.slotNames.known(app.patchSlot))
            shot.savedPatchName = app.slotNames.name(app.patchSlot);
    }
    shot.pendingAction = static_cast<int>(app.pendingAction);
    shot.exportRecording = app.exportRecording;
    shot.exportHeld = app.exportHeld;
    shot.midiReady = app.midiReady;
    shot.midiLearnHint = app.midiLearnHint();
    shot.midiInputEnabled = app.midi.inputEnabled();
    shot.selectedMidiInput = app.selectedMidiInput;
    const std::vector<std::string>& inputs = app.midi.inputNames();
    shot.midiInputCount = static_cast<int>(inputs.size());
    if (app.selectedMidiInput >= 0 && app.selectedMidiInput < shot.midiInputCount) {
        shot.midiInputName = inputs[app.selectedMidiInput];
    }
    shot.sampleRate = app.sampleRate;

    shot.sequencePage = app.sequencePage;
    shot.selectedStep = app.selectedStep;
    shot.clearArmed = app.clearArmed;

    shot.skin[0] = app.panelTexture;
    shot.skin[1] = app.knobTexture;
    shot.skin[2] = app.buttonTexture;
    return shot;
}

}  // namespace ui
