// The sequencer screen's commands on the editor's side: the screen's rules, their edits as the
// plugin's pattern edits.
#include "editor/sequence_editing.h"

#include <algorithm>
#include <cmath>

#include "audio/virtual_analog_synth.h"

namespace editor {

namespace {

constexpr int kMaxPendingEdits = 64;  // a second of frantic clicking between two host idles

// The screen's clock: the steady clock's milliseconds.
std::uint32_t ticks(SequenceEditing::Clock::time_point now) {
    // The 32 bits wrap after about 49.7 days, so these times serve for differences, not as dates.
    return std::uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
}

instrument::SequencerShown patternShown(const EditorState& shown) {
    const instrument::PlayState& play = shown.play;
    instrument::SequencerShown pattern;
    // A length of at least 1 keeps the last step, length - 1, from being negative where apply
    // clamps to it.
    pattern.length = std::clamp<int>(play.length, 1, audio::kSequenceStepCount);
    pattern.notes = play.notes;
    pattern.running = play.running;
    pattern.recording = play.recording();
    pattern.playingStep = play.playingStep;
    pattern.recordStep = play.recordStep;
    return pattern;
}

// The engine command an edit of the screen is, as the plugin takes it.
bool patternEdit(const host::EngineCommand& command, plugin::SequenceEdit& edit) {
    using Kind = host::EngineCommand::Kind;
    using Edit = plugin::SequenceEdit::Kind;
    // Step and note are copied for every kind; the cases below then overwrite the one their kind
    // has no use for.
    edit.step = command.step;
    edit.note = command.note;
    switch (command.kind) {
        case Kind::SetStepNote:
            edit.kind = Edit::SetStepNote;
            edit.velocity = command.velocity;
            return true;
        case Kind::TransposeStep:
            edit.kind = Edit::TransposeStep;
            return true;
        case Kind::ClearStep:
            edit.kind = Edit::ClearStep;
            edit.note = -1;
            return true;
        case Kind::SetLength:
            edit.kind = Edit::SetLength;
            edit.step = 0;
            return true;
        case Kind::ClearSequence:
            edit.kind = Edit::ClearSequence;
            edit.step = 0;
            edit.note = -1;
            return true;
        // The note carries the switch here: edit() takes any value but 0 as recording on, starting
        // at the step.
        case Kind::SetRecording:  // from the selected step
            edit.kind = Edit::SetRecording;
            return true;
        default:
            return false;  // RUN is the host's Sequencer Run control, not a pattern edit
    }
}

}  // namespace

SequenceEditing::SequenceEditing() {
    // Room for the most edits ever held, so that adding one doesn't allocate.
    pending.reserve(kMaxPendingEdits);
}

bool SequenceEditing::apply(const panel::PanelCommand& command, EditorState& shown,
                            Clock::time_point now, panel::StatusMessage& said) {
    using Kind = panel::PanelCommand::Kind;
    // Taken once, before anything changes: the screen decides on this copy, while carry writes the
    // result into shown.
    const instrument::SequencerShown pattern = patternShown(shown);
    switch (command.kind) {
        case Kind::SelectStep:
            screen.select(command.step, pattern);
            return true;
        case Kind::ToggleStep:
            // A step past the end lands on the last one: with a length of 8, step 12 toggles step
            // 7.
            carry(screen.toggleStep(std::clamp(command.step, 0, pattern.length - 1), pattern),
                  shown, said);
            return true;
        case Kind::TransposeStep:
            carry(screen.transposeSelected(command.amount, pattern), shown, said);
            return true;
        case Kind::SetTempo: {
            // Tempo travels as a whole number of hundredths in the edit's note: 120.5 becomes
            // 12050. It goes straight to edit(), as the screen's rules have no part in it.
            const int hundredths = int(std::lround(command.value * 100.0f));
            edit(shown, {plugin::SequenceEdit::Kind::SetTempo, 0,
                         std::clamp(hundredths, plugin::SequenceEdit::kLowestTempo,
                                    plugin::SequenceEdit::kHighestTempo)});
            return true;
        }
        case Kind::MoveSelection:
            // Zero counts as backwards, here and for the pages below.
            if (command.amount > 0) {
                screen.selectNext(pattern);
            } else {
                screen.selectPrevious(pattern);
            }
            return true;
        case Kind::ShowPage:
            if (command.amount > 0) {
                screen.showNextPage(pattern);
            } else {
                screen.showPreviousPage(pattern);
            }
            return true;
        case Kind::Phrase:
            carry(screen.phrase(command.fine, pattern), shown, said);
            return true;
        case Kind::ClearStep:
            carry(screen.clearSelected(pattern), shown, said);
            return true;
        case Kind::PressButton:
            // Only these three buttons are taken; false leaves any other to the caller.
            if (command.button == panel::PanelButton::Record) {
                carry(screen.toggleRecord(pattern), shown, said);
                return true;
            }
            if (command.button == panel::PanelButton::Length) {
                carry(screen.cycleLength(true, pattern), shown, said);
                return true;
            }
            if (command.button == panel::PanelButton::Clear) {
                // Needs the time instead of the pattern, since the second press must come soon
                // enough after the first.
                carry(screen.pressClear(ticks(now)), shown, said);
                return true;
            }
            return false;
        default:
            return false;
    }
}

// Must be given the same clock as apply, because the clear safety armed there runs out here.
void SequenceEditing::follow(const EditorState& shown, Clock::time_point now) {
    screen.follow(patternShown(shown), ticks(now));
}

void SequenceEditing::carry(const instrument::ScreenOutcome& outcome, EditorState& shown,
                            panel::StatusMessage& said) {
    plugin::SequenceEdit made;
    // A command that patternEdit refuses is neither sent nor shown. The edit and the words are
    // independent: an outcome may bring either, both or neither, and said keeps its old words when
    // there are none.
    if (outcome.edit && patternEdit(*outcome.edit, made)) edit(shown, made);
    if (outcome.said) said = *outcome.said;
}

// What the engine will make of the edit, shown until the plugin reports it.
void SequenceEditing::edit(EditorState& shown, const plugin::SequenceEdit& made) {
    // Past this many the host has stopped calling the editor: the newest are not sent.
    if (pending.size() >= std::size_t(kMaxPendingEdits)) return;
    // Queued before it is shown, and the return above skips both, so the panel doesn't show an
    // edit that was dropped.
    pending.push_back(made);
    using Edit = plugin::SequenceEdit::Kind;
    instrument::PlayState& play = shown.play;
    // Bound for every kind, even those without a step, so the clamp keeps the index valid whatever
    // the edit holds; only the three step kinds write through it.
    std::int32_t& note =
        play.notes[std::size_t(std::clamp(made.step, 0, audio::kSequenceStepCount - 1))];
    switch (made.kind) {
        case Edit::SetStepNote:
            note = made.note;
            break;
        case Edit::TransposeStep:
            // The note here is the amount to move by. Using the synth's own function keeps the
            // shown note in line with its rule.
            note = audio::VirtualAnalogSynth::transposedNote(note, made.note);
            break;
        case Edit::ClearStep:
            note = -1;
            break;
        case Edit::SetLength:
            play.length = made.note;
            break;
        case Edit::ClearSequence:
            // -1 marks a step without a note, as in ClearStep.
            play.notes.fill(-1);
            break;
        case Edit::SetRecording:
            // Recording has no flag of its own here: -1 as the step to record stands for off.
            play.recordStep = made.note != 0 ? made.step : -1;
            break;
        case Edit::SetTempo:
            // Back from hundredths: 12050 shows as 120.5.
            play.tempo = float(made.note) / 100.0f;
            break;
    }
}

}  // namespace editor
