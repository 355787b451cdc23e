/*
 * Turns presses, keys and played notes into a selection, a page and engine commands; nothing here
 * changes the pattern itself. Each editing call reads the view it is given and returns an outcome
 * whose edit and message may both be empty. Outside follow(), step and page are set together:
 * select() derives the page from the step, and paging picks a step first and then goes through
 * select(). follow() expects one call per frame, since it detects a start by comparing with the
 * running state of its previous call.
 */
#include "instrument/sequencer_screen.h"

#include <algorithm>
#include <string>

#include "audio/virtual_analog_synth.h"
#include "panel/note_name.h"
#include "panel/panel_controls.h"
#include "panel/sequence_pages.h"

namespace instrument {

namespace {

using Kind = host::EngineCommand::Kind;

constexpr int kStepRecordMessageMs = 900;
// An edit's transposition travels as a number in this range; the engine turns a larger one into
// the same note anyway.
constexpr int kLargestTransposition = 127;

// What `note` carries depends on the kind: the semitones for TransposeStep, the new length for
// SetLength, and 1 or 0 for SetRunning and SetRecording.
host::EngineCommand command(Kind kind, int step = 0, int note = 0, int velocity = 0) {
    host::EngineCommand made;
    made.kind = kind;
    made.step = step;
    made.note = note;
    made.velocity = velocity;
    return made;
}

ScreenOutcome edited(const host::EngineCommand& edit) {
    ScreenOutcome outcome;
    outcome.edit = edit;
    return outcome;
}

}  // namespace

// At least 1 whatever the view says, so a remainder by it never divides by zero and length − 1 is
// a step of the pattern.
int SequencerScreen::lengthOf(const SequencerShown& shown) {
    return std::clamp(shown.length, 1, audio::kSequenceStepCount);
}

void SequencerScreen::select(int step, const SequencerShown& shown) {
    selectedStep = std::clamp(step, 0, lengthOf(shown) - 1);
    sequencePage = panel::pageOfStep(selectedStep);
}

void SequencerScreen::selectNext(const SequencerShown& shown) {
    select((selectedStep + 1) % lengthOf(shown), shown);
}

// The length is added before taking the remainder because −1 % 16 is −1 in C++, which select()
// would clamp to step 0. As written, step 0 of 16 gives 15 % 16 = 15, the last step.
void SequencerScreen::selectPrevious(const SequencerShown& shown) {
    const int length = lengthOf(shown);
    select((selectedStep + length - 1) % length, shown);
}

// `pages` must not be negative, so going back one page is going forward by the page count less
// one: from page 0 of 4, (0 + 3) % 4 = 3. The hold set first is what keeps follow() from pulling
// the page back to the playhead on the next frame.
void SequencerScreen::turnPage(int pages, const SequencerShown& shown) {
    pageHeld = true;
    const int count = panel::sequencePageCount(lengthOf(shown));
    select(panel::sameStepOnPage(selectedStep, (sequencePage + pages) % count), shown);
}

void SequencerScreen::showNextPage(const SequencerShown& shown) {
    turnPage(1, shown);
}

void SequencerScreen::showPreviousPage(const SequencerShown& shown) {
    turnPage(panel::sequencePageCount(lengthOf(shown)) - 1, shown);
}

ScreenOutcome SequencerScreen::phrase(bool backwards, const SequencerShown& shown) {
    if (backwards) {
        showPreviousPage(shown);
    } else {
        showNextPage(shown);
    }
    ScreenOutcome outcome;
    // Built after paging, so it names the page arrived at.
    outcome.said = panel::phraseMessage(sequencePage, panel::sequencePageCount(lengthOf(shown)));
    return outcome;
}

ScreenOutcome SequencerScreen::transposeSelected(int semitones, const SequencerShown& shown) {
    if (semitones == 0) return {};
    const int amount = std::clamp(semitones, -kLargestTransposition, kLargestTransposition);
    const int step = std::clamp(selectedStep, 0, audio::kSequenceStepCount - 1);
    ScreenOutcome outcome = edited(command(Kind::TransposeStep, selectedStep, amount));
    // The view still holds the old note, so the message works out the new one itself.
    const int note = audio::VirtualAnalogSynth::transposedNote(shown.notes[step], amount);
    outcome.said = panel::stepPitchMessage(selectedStep, note);
    return outcome;
}

ScreenOutcome SequencerScreen::clearSelected(const SequencerShown&) {
    ScreenOutcome outcome = edited(command(Kind::ClearStep, selectedStep));
    outcome.said = panel::stepClearedMessage(selectedStep);
    return outcome;
}

ScreenOutcome SequencerScreen::toggleStep(int step, const SequencerShown& shown) {
    const int index = std::clamp(step, 0, audio::kSequenceStepCount - 1);
    const bool empty = shown.notes[index] < 0;
    // A note of −1 writes a rest.
    return edited(command(Kind::SetStepNote, step, empty ? panel::kToggledStepNote : -1,
                          panel::kToggledStepVelocity));
}

ScreenOutcome SequencerScreen::pressScreen(int x, int clicks, const SequencerShown& shown) {
    const int step = panel::stepAt(x, sequencePage);
    // A press past the pattern's end leaves the selection alone: with a length of 24, a press that
    // lands on step index 26 does nothing.
    if (step >= lengthOf(shown)) return {};
    select(step, shown);
    if (clicks >= 2) return toggleStep(step, shown);
    return {};
}

ScreenOutcome SequencerScreen::cycleLength(bool announce, const SequencerShown& shown) {
    const int length = panel::nextSequenceLength(shown.length);
    ScreenOutcome outcome = edited(command(Kind::SetLength, 0, length));
    // The new length, whether or not the engine has taken it yet.
    SequencerShown after = shown;
    after.length = length;
    // Selecting against the new length pulls the selection in at once: with step index 40 selected
    // and the length becoming 16, it moves to 15 and the page to the one holding it.
    select(selectedStep, after);
    if (announce) outcome.said = panel::sequenceLengthMessage(length);
    return outcome;
}

ScreenOutcome SequencerScreen::toggleRun(const SequencerShown& shown) {
    const bool run = !shown.running;
    // Only a start releases the hold. The running state itself is not touched; it changes when the
    // front end's view does.
    if (run) pageHeld = false;
    return edited(command(Kind::SetRunning, 0, run ? 1 : 0));
}

ScreenOutcome SequencerScreen::toggleRecord(const SequencerShown& shown) {
    const bool record = !shown.recording;
    // Must come before the command is built, which takes its step from the selection. With nothing
    // playing, recording starts from the step already selected.
    if (record && shown.playingStep >= 0) select(shown.playingStep, shown);
    ScreenOutcome outcome = edited(command(Kind::SetRecording, selectedStep, record ? 1 : 0));
    outcome.said = panel::recordingMessage(record);
    return outcome;
}

ScreenOutcome SequencerScreen::recordPlayedNote(int note, int velocity,
                                                const SequencerShown& shown) {
    if (!shown.recording) return {};
    const int length = lengthOf(shown);
    const int previous = selectedStep;
    // The length may have shrunk since the step was selected.
    const int index = std::clamp(previous, 0, length - 1);
    ScreenOutcome outcome = edited(command(Kind::SetStepNote, index, note, velocity));
    // Wraps at the end: with a length of 16 and index 15 selected, the note goes into 15 and the
    // selection to 0. The message counts from one, so it reads STEP 16 and NEXT 1.
    selectedStep = (index + 1) % length;
    sequencePage = panel::pageOfStep(selectedStep);
    outcome.said = panel::StatusMessage{"STEP " + std::to_string(previous + 1) + " // " +
                                            panel::noteName(note) + " // NEXT " +
                                            std::to_string(selectedStep + 1),
                                        kStepRecordMessageMs};
    return outcome;
}

ScreenOutcome SequencerScreen::pressClear(std::uint32_t now) {
    // A press on the deadline's own tick is too late and arms the safety afresh with a full
    // window.
    if (clearArmed && now < clearDeadline) {
        clearArmed = false;
        ScreenOutcome outcome = edited(command(Kind::ClearSequence));
        outcome.said = panel::sequenceClearedMessage();
        return outcome;
    }
    clearArmed = true;
    clearDeadline = now + panel::kClearWindowMilliseconds;
    ScreenOutcome outcome;
    outcome.said = panel::StatusMessage{panel::kClearSafetyText, panel::kClearWindowMilliseconds};
    // Ends the message on the same tick as the safety, so the screen does not offer a second press
    // that no longer counts.
    outcome.heldUntil = clearDeadline;
    return outcome;
}

void SequencerScreen::follow(const SequencerShown& shown, std::uint32_t now) {
    if (clearArmed && now >= clearDeadline) clearArmed = false;
    // Only the change from stopped to running releases the hold; testing `running` alone would
    // undo paging by hand on the next frame.
    if (shown.running && !wasRunning) pageHeld = false;
    wasRunning = shown.running;
    const int length = lengthOf(shown);
    int page = sequencePage;
    int step = selectedStep;
    // Without recording only the page moves, so a step selected for editing stays selected while
    // the pattern plays on.
    if (shown.running && !pageHeld && shown.playingStep >= 0) {
        page = panel::pageOfStep(shown.playingStep);
        if (shown.recording) step = shown.playingStep;
    } else if (shown.recording && shown.recordStep >= 0 && shown.recordStep != followedRecordStep) {
        step = shown.recordStep;
        page = panel::pageOfStep(step);
    }
    // Remembered on every call, so a record step is taken up once, when it changes, and does not
    // overwrite a later selection each frame. A return to −1 makes the same step count as new next
    // time.
    followedRecordStep = shown.recordStep;
    // Clamped last because the length may have dropped even when neither branch ran.
    selectedStep = std::clamp(step, 0, length - 1);
    sequencePage = std::clamp(page, 0, panel::sequencePageCount(length) - 1);
}

}  // namespace instrument
