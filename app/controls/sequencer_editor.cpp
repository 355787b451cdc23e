#include "app/controls/sequencer_editor.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "app/core/panel_names.h"
#include "panel/panel_controls.h"
#include "panel/sequence_messages.h"
#include "panel/sequence_pages.h"

namespace app {

namespace {

constexpr std::uint32_t kStepRecordMessageMs = 900;

void post(StatusLine& status, const panel::StatusMessage& message) {
    status.post(message.text, std::uint32_t(message.milliseconds));
}

}  // namespace

int SequencerEditor::sequencePageCount() const {
    return panel::sequencePageCount(engine.view().sequenceLength);
}

void SequencerEditor::selectSequenceStep(int step) {
    selectedStep = std::clamp(step, 0, engine.view().sequenceLength - 1);
    sequencePage = panel::pageOfStep(selectedStep);
}

void SequencerEditor::adjustSelectedStepPitch(int semitones) {
    if (semitones == 0) return;
    const int note = audio::VirtualAnalogSynth::transposedNote(
        engine.view().steps[std::clamp(selectedStep, 0, audio::kSequenceStepCount - 1)].note,
        semitones);
    engine.transposeStep(selectedStep, semitones);
    post(status, panel::stepPitchMessage(selectedStep, note));
}

void SequencerEditor::selectNextStep() {
    selectSequenceStep((selectedStep + 1) % engine.view().sequenceLength);
}

void SequencerEditor::selectPreviousStep() {
    const int length = engine.view().sequenceLength;
    selectSequenceStep((selectedStep + length - 1) % length);
}

// Paging by hand keeps the selection's place within the page and stops the page following the
// playing step until the next start.
void SequencerEditor::showNextPage() {
    pageHeld = true;
    const int page = (sequencePage + 1) % sequencePageCount();
    selectSequenceStep(panel::sameStepOnPage(selectedStep, page));
}

void SequencerEditor::showPreviousPage() {
    pageHeld = true;
    const int pages = sequencePageCount();
    const int page = (sequencePage + pages - 1) % pages;
    selectSequenceStep(panel::sameStepOnPage(selectedStep, page));
}

void SequencerEditor::phraseCommand(bool backwards) {
    if (backwards) {
        showPreviousPage();
    } else {
        showNextPage();
    }
    post(status, panel::phraseMessage(sequencePage, sequencePageCount()));
}

void SequencerEditor::clearSelectedStep() {
    engine.clearStep(selectedStep);
    post(status, panel::stepClearedMessage(selectedStep));
}

void SequencerEditor::toggleRun() {
    const bool run = !engine.view().running;
    engine.setRunning(run);
    if (run) pageHeld = false;
}

void SequencerEditor::toggleRecord() {
    const host::EngineSnapshot& shown = engine.view();
    const bool record = !shown.recording;
    const int playing = shown.currentStep;
    engine.setRecording(record);
    if (record && playing >= 0) selectSequenceStep(playing);
    post(status, panel::recordingMessage(record));
}

void SequencerEditor::cycleSequenceLength(bool announce) {
    const int current = engine.view().sequenceLength;
    const int length = panel::nextSequenceLength(current);
    engine.setLength(length);
    // The new length, whether or not the audio thread has taken it yet.
    selectedStep = std::clamp(selectedStep, 0, length - 1);
    sequencePage = panel::pageOfStep(selectedStep);
    if (announce) post(status, panel::sequenceLengthMessage(length));
}

void SequencerEditor::pressClear() {
    const std::uint32_t now = SDL_GetTicks();
    if (clearArmed && now < clearDeadline) {
        engine.clearSequence();
        clearArmed = false;
        post(status, panel::sequenceClearedMessage());
        return;
    }
    clearArmed = true;
    clearDeadline = now + panel::kClearWindowMilliseconds;
    status.hold(panel::kClearSafetyText, clearDeadline);
}

void SequencerEditor::pressSequencerScreen(int x, int clicks) {
    const int step = panel::stepAt(x, sequencePage);
    if (step >= engine.view().sequenceLength) return;
    selectSequenceStep(step);
    if (clicks >= 2) toggleSequenceStep(step);
}

void SequencerEditor::toggleSequenceStep(int step) {
    const bool empty =
        engine.view().steps[std::clamp(step, 0, audio::kSequenceStepCount - 1)].note < 0;
    engine.setStepNote(step, empty ? panel::kToggledStepNote : -1, panel::kToggledStepVelocity);
}

void SequencerEditor::recordPlayedNote(int note, int velocity) {
    const host::EngineSnapshot& shown = engine.view();
    if (!shown.recording) return;
    const int length = shown.sequenceLength;
    const int previous = selectedStep;
    const int index = std::clamp(previous, 0, length - 1);
    engine.setStepNote(index, note, velocity);
    selectedStep = (index + 1) % length;
    sequencePage = panel::pageOfStep(selectedStep);
    status.post("STEP " + std::to_string(previous + 1) + " // " + noteName(note) + " // NEXT " +
                    std::to_string(selectedStep + 1),
                kStepRecordMessageMs);
}

// Once per frame: while playing the page follows the playhead (and while recording, so does the
// selection), unless the user paged by hand.
void SequencerEditor::applyPageFollow() {
    if (clearArmed && SDL_GetTicks() >= clearDeadline) clearArmed = false;
    int page = sequencePage;
    int step = selectedStep;
    const host::EngineSnapshot& shown = engine.view();
    const int playing = shown.currentStep;
    if (shown.running && !pageHeld && playing >= 0) {
        page = panel::pageOfStep(playing);
        if (shown.recording) step = playing;
    }
    selectedStep = std::clamp(step, 0, shown.sequenceLength - 1);
    sequencePage = std::clamp(page, 0, sequencePageCount() - 1);
}

}  // namespace app
