// The snapshot of a frame, taken from the view the frame is drawn from.
#include "panel/frame_snapshot.h"

#include <algorithm>

#include "panel/screen_text.h"

namespace panel {

// Copies out of the view what decides how a frame looks, so that two frames can be compared with
// ==. Most fields are taken as they are; a few are reduced or left at their defaults, so that a
// change the screen does not show leaves the snapshots equal.
FrameSnapshot takeFrameSnapshot(const PanelView& view, const PanelSkin& skin) {
    FrameSnapshot shot;
    std::copy(std::begin(view.parameters), std::end(view.parameters), shot.parameters);
    shot.tempo = view.tempo;
    shot.running = view.running;
    shot.recording = view.recording;
    shot.sequenceLength = view.sequenceLength;
    shot.currentStep = view.currentStep;
    shot.motionLanes = view.motionLanes;
    std::copy(std::begin(view.stepNotes), std::end(view.stepNotes), shot.stepNotes);
    std::copy(std::begin(view.stepLocks), std::end(view.stepLocks), shot.stepLocks);

    shot.namingPatch = view.namingPatch;
    shot.readoutShowing = view.readoutShowing;
    shot.readoutLabel = view.readoutLabel;
    shot.readoutValue = view.readoutValue;
    shot.statusShowing = view.statusShowing;
    shot.statusText = view.statusText;
    // The scroll is stored instead of the age, so ages that give the same scroll compare equal;
    // without a message it stays 0.
    if (view.statusShowing) shot.statusScroll = messageScroll(view.statusText, view.statusAge);
    shot.screenDialog = view.screenDialog;
    shot.patchSlot = view.patchSlot;
    shot.patchName = view.patchName;
    // While naming or a readout takes precedence the name stays empty, and a change to it causes
    // no redraw.
    if (!view.namingPatch && !view.readoutShowing && view.screenDialog == ScreenDialog::Load) {
        shot.savedPatchName = view.savedPatchName;
    }
    shot.pendingAction = static_cast<int>(view.pendingAction);
    shot.exportRecording = view.exportRecording;
    shot.exportHeld = view.exportHeld;
    shot.midiReady = view.midiReady;
    shot.midiLearnHint = view.midiLearnHint;
    shot.midiInputEnabled = view.midiInputEnabled;
    shot.selectedMidiInput = view.selectedMidiInput;
    shot.midiInputCount = view.midiInputCount;
    shot.midiInputName = view.midiInputName;
    shot.sampleRate = view.sampleRate;
    shot.inputLight = view.inputLight;

    shot.sequencePage = view.sequencePage;
    shot.selectedStep = view.selectedStep;
    shot.clearArmed = view.clearArmed;

    // Images are compared by address, so new pixels behind the same pointer go unnoticed.
    shot.skin[0] = skin.panel;
    shot.skin[1] = skin.knob;
    shot.skin[2] = skin.button;
    return shot;
}

}  // namespace panel
