/*
 * Passes each key or press to the screen rules together with the pattern as the engine shows it,
 * then carries out what the rules answer. The methods that can change the pattern hand their
 * outcome to carry, which sends the edit through the engine link and the words to the status line.
 * Selection and paging change only the screen's own state. The pattern is not stored here; shown
 * builds it anew for each call.
 */
#include "app/controls/sequencer_editor.h"

#include <SDL.h>

#include "panel/sequence_pages.h"

namespace app {

instrument::SequencerShown SequencerEditor::shown() const {
    // One copy serves all the fields, so the notes, the length and the playing step belong to the
    // same snapshot.
    const host::EngineSnapshot view = engine.view();
    instrument::SequencerShown pattern;
    pattern.length = view.sequenceLength;
    for (int step = 0; step < audio::kSequenceStepCount; ++step)
        pattern.notes[step] = view.steps[step].note;
    pattern.running = view.running;
    pattern.recording = view.recording;
    pattern.playingStep = view.currentStep;
    return pattern;
}

namespace {

// What an edit of the pattern is called where it is undone; empty for a change that is no edit
// of the performance (run, record).
std::string editLabel(const host::EngineCommand& edit) {
    using Kind = host::EngineCommand::Kind;
    switch (edit.kind) {
        case Kind::SetStepNote:
        case Kind::TransposeStep:
        case Kind::ClearStep:
            // Steps count from zero in the engine and from one on the screen.
            return "STEP " + std::to_string(edit.step + 1);
        case Kind::SetLength:
            return "LENGTH";
        case Kind::ClearSequence:
            return "CLEAR";
        default:
            return {};
    }
}

}  // namespace

void SequencerEditor::carry(const instrument::ScreenOutcome& outcome) {
    if (outcome.edit) {
        const std::string label = editLabel(*outcome.edit);
        // Run and record changes have no label and go straight to the engine, so they leave no
        // undo step.
        if (label.empty()) {
            engine.apply(*outcome.edit);
        } else {
            // The change runs between the history's two captures, which is how the step can be
            // undone.
            history.edit(label, [&] { engine.apply(*outcome.edit); });
        }
    }
    if (!outcome.said) return;
    // A nonzero heldUntil is passed on as the end of the message; otherwise the message brings its
    // own duration in milliseconds.
    if (outcome.heldUntil != 0) {
        status.hold(outcome.said->text, outcome.heldUntil);
    } else {
        status.post(outcome.said->text, std::uint32_t(outcome.said->milliseconds));
    }
}

int SequencerEditor::sequencePageCount() const {
    return panel::sequencePageCount(engine.view().sequenceLength);
}

void SequencerEditor::selectSequenceStep(int step) {
    screen.select(step, shown());
}

void SequencerEditor::adjustSelectedStepPitch(int semitones) {
    carry(screen.transposeSelected(semitones, shown()));
}

void SequencerEditor::selectNextStep() {
    screen.selectNext(shown());
}

void SequencerEditor::selectPreviousStep() {
    screen.selectPrevious(shown());
}

void SequencerEditor::showNextPage() {
    screen.showNextPage(shown());
}

void SequencerEditor::showPreviousPage() {
    screen.showPreviousPage(shown());
}

void SequencerEditor::phraseCommand(bool backwards) {
    carry(screen.phrase(backwards, shown()));
}

void SequencerEditor::clearSelectedStep() {
    carry(screen.clearSelected(shown()));
}

void SequencerEditor::toggleRun() {
    carry(screen.toggleRun(shown()));
}

void SequencerEditor::toggleRecord() {
    carry(screen.toggleRecord(shown()));
}

void SequencerEditor::cycleSequenceLength(bool announce) {
    carry(screen.cycleLength(announce, shown()));
}

void SequencerEditor::pressClear() {
    // Takes the clock instead of the pattern; applyPageFollow passes the same clock each frame.
    carry(screen.pressClear(SDL_GetTicks()));
}

void SequencerEditor::pressSequencerScreen(int x, int clicks) {
    carry(screen.pressScreen(x, clicks, shown()));
}

void SequencerEditor::toggleSequenceStep(int step) {
    carry(screen.toggleStep(step, shown()));
}

void SequencerEditor::recordPlayedNote(int note, int velocity) {
    carry(screen.recordPlayedNote(note, velocity, shown()));
}

void SequencerEditor::applyPageFollow() {
    screen.follow(shown(), SDL_GetTicks());
}

}  // namespace app
