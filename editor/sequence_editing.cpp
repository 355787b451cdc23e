// The sequencer screen's commands on the editor's side: selection, pages and the pattern's edits.
#include "editor/sequence_editing.h"

#include <algorithm>
#include <cmath>

#include "audio/virtual_analog_synth.h"
#include "panel/sequence_pages.h"

namespace editor {

namespace {

constexpr int kMaxPendingEdits = 64;  // a second of frantic clicking between two host idles

}  // namespace

SequenceEditing::SequenceEditing() {
    pending.reserve(kMaxPendingEdits);
}

// True means the command was dealt with here and the caller looks no further; said is filled in
// only for commands that have a message. Pattern edits go through edit(), which queues them and
// updates shown.
bool SequenceEditing::apply(const panel::PanelCommand& command, EditorState& shown,
                            Clock::time_point now, panel::StatusMessage& said) {
    using Kind = panel::PanelCommand::Kind;
    using Edit = plugin::SequenceEdit::Kind;
    // Clamped to at least 1 so the modulo and the upper bounds of length - 1 below stay valid
    // whatever was reported.
    const int length = std::clamp(shown.sequenceLength, 1, audio::kSequenceStepCount);
    const int pages = panel::sequencePageCount(length);
    switch (command.kind) {
        case Kind::SelectStep:
            select(command.step, length);
            return true;
        case Kind::ToggleStep: {
            const int step = std::clamp(command.step, 0, length - 1);
            const bool empty = shown.notes[step] < 0;
            edit(shown, {Edit::SetStepNote, step, empty ? panel::kToggledStepNote : -1,
                         panel::kToggledStepVelocity});
            return true;
        }
        case Kind::TransposeStep: {
            if (command.amount == 0) return true;
            const int amount = std::clamp(command.amount, -127, 127);
            edit(shown, {Edit::TransposeStep, selected, amount});
            said = panel::stepPitchMessage(selected, shown.notes[selected]);
            return true;
        }
        case Kind::SetTempo: {
            // Tempo travels as whole hundredths: 120.5 becomes 12050, and edit() divides by 100 to
            // show it.
            const int hundredths = int(std::lround(command.value * 100.0f));
            edit(shown, {Edit::SetTempo, 0,
                         std::clamp(hundredths, plugin::SequenceEdit::kLowestTempo,
                                    plugin::SequenceEdit::kHighestTempo)});
            return true;
        }
        case Kind::MoveSelection:
            // Going back adds length - 1, which keeps the sum from turning negative: from step 0
            // of 16, (0 + 15) % 16 gives 15.
            select((selected + (command.amount > 0 ? 1 : length - 1)) % length, length);
            return true;
        case Kind::ShowPage:
            turnPage(command.amount > 0 ? 1 : pages - 1, length);
            return true;
        case Kind::Phrase:
            turnPage(command.fine ? pages - 1 : 1, length);
            said = panel::phraseMessage(shownPage, pages);
            return true;
        case Kind::ClearStep:
            edit(shown, {Edit::ClearStep, selected});
            said = panel::stepClearedMessage(selected);
            return true;
        case Kind::PressButton:
            if (command.button == panel::PanelButton::Record) {
                const bool arm = shown.recordStep < 0;
                // Arming puts the record step at the selection; when disarming, edit() shows −1
                // whatever the step.
                edit(shown, {Edit::SetRecording, selected, arm ? 1 : 0});
                said = panel::recordingMessage(arm);
                return true;
            }
            if (command.button == panel::PanelButton::Length) {
                const int next = panel::nextSequenceLength(shown.sequenceLength);
                edit(shown, {Edit::SetLength, 0, next});
                // The new length has to be used here, since the local length is still the old one
                // and could leave the selection past the end.
                select(selected, next);
                said = panel::sequenceLengthMessage(next);
                return true;
            }
            if (command.button == panel::PanelButton::Clear) {
                // A second press counts only before the deadline; one at or after it arms the
                // safety afresh and shows the warning again.
                if (clearArmed && now < clearDeadline) {
                    edit(shown, {Edit::ClearSequence, 0});
                    clearArmed = false;
                    said = panel::sequenceClearedMessage();
                    return true;
                }
                clearArmed = true;
                clearDeadline = now + std::chrono::milliseconds(panel::kClearWindowMilliseconds);
                said = {panel::kClearSafetyText, panel::kClearWindowMilliseconds};
                return true;
            }
            return false;
        default:
            return false;
    }
}

void SequenceEditing::follow(const EditorState& shown, Clock::time_point now) {
    if (clearArmed && now >= clearDeadline) clearArmed = false;
    // It is the start of playback, not playback going on, that releases a page turned by hand and
    // lets the view follow the playing step again.
    if (shown.running && !wasRunning) pageHeld = false;
    wasRunning = shown.running;
    const int length = std::clamp(shown.sequenceLength, 1, audio::kSequenceStepCount);
    if (shown.running && !pageHeld && shown.playingStep >= 0) {
        shownPage = panel::pageOfStep(shown.playingStep);
        if (shown.recordStep >= 0) selected = shown.playingStep;
    } else if (shown.recordStep >= 0 && shown.recordStep != followedRecordStep) {
        // Runs only when the record step has moved since the last call, so a step selected by hand
        // meanwhile is not overridden on every frame.
        select(shown.recordStep, length);
    }
    followedRecordStep = shown.recordStep;
    // The plugin may report a shorter pattern: with length 8, a selection of 12 comes back to 7.
    selected = std::clamp(selected, 0, length - 1);
    shownPage = std::clamp(shownPage, 0, panel::sequencePageCount(length) - 1);
}

void SequenceEditing::select(int step, int length) {
    selected = std::clamp(step, 0, length - 1);
    shownPage = panel::pageOfStep(selected);
}

// Paging by hand keeps the selection's place within the page.
void SequenceEditing::turnPage(int pages, int length) {
    pageHeld = true;
    const int count = panel::sequencePageCount(length);
    // Turning back is count - 1 pages forward: on page 0 of 4, (0 + 3) % 4 lands on page 3.
    select(panel::sameStepOnPage(selected, (shownPage + pages) % count), length);
}

// What the engine will make of the edit, shown until the plugin reports it.
void SequenceEditing::edit(EditorState& shown, const plugin::SequenceEdit& made) {
    // Past this many the host has stopped calling the editor: the newest are not sent.
    if (pending.size() >= std::size_t(kMaxPendingEdits)) return;
    pending.push_back(made);
    using Edit = plugin::SequenceEdit::Kind;
    // Bound before the kind is known, so the index is clamped; edits of the whole pattern carry
    // step 0 and do not use the reference.
    std::int32_t& note = shown.notes[std::clamp(made.step, 0, audio::kSequenceStepCount - 1)];
    switch (made.kind) {
        case Edit::SetStepNote:
            note = made.note;
            break;
        case Edit::TransposeStep:
            // For this kind made.note is an amount, not a pitch; the engine's own function works
            // out the result, so the screen agrees with it.
            note = audio::VirtualAnalogSynth::transposedNote(note, made.note);
            break;
        case Edit::ClearStep:
            note = -1;
            break;
        case Edit::SetLength:
            shown.sequenceLength = made.note;
            break;
        case Edit::ClearSequence:
            std::fill(std::begin(shown.notes), std::end(shown.notes), -1);
            break;
        case Edit::SetRecording:
            shown.recordStep = made.note != 0 ? made.step : -1;
            // Noting the step as already followed keeps follow() from treating the editor's own
            // change as news and moving the selection.
            followedRecordStep = shown.recordStep;
            break;
        case Edit::SetTempo:
            shown.tempo = float(made.note) / 100.0f;
            break;
    }
}

}  // namespace editor
