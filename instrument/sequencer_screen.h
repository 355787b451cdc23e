// The sequencer screen's editing, the same in the program and in every plugin's editor: the step
// selected and the page shown, moving between steps and pages, the phrase command, a step's note
// toggled by a double click, moved by semitones or cleared, the length stepped through 16 to 64,
// run and record, step recording, the two presses that clear the whole pattern and its motion,
// and the rule that keeps the shown page on the playing step.
//
// The screen keeps only the selection, the page and the clear safety; the pattern is the front
// end's view of what plays (SequencerShown). A command's change to the pattern comes back as an
// edit (an engine command) for the front end to carry to the engine its own way, with what the
// status screen is to say. Time is the front end's millisecond tick, passed in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "audio/va_parameter.h"
#include "host/engine_command.h"
#include "panel/sequence_messages.h"

namespace instrument {

// The pattern as the front end last saw it play.
struct SequencerShown {
    int length = 16;
    std::array<std::int32_t, audio::kSequenceStepCount> notes{};  // −1: an empty step
    bool running = false;
    bool recording = false;
    int playingStep = -1;
    // Where the next recorded note goes, where the engine keeps it apart from the screen (a
    // plugin's, which records its host's notes itself); −1 where the screen's selection is it.
    int recordStep = -1;
};

struct ScreenOutcome {
    std::optional<host::EngineCommand> edit;
    std::optional<panel::StatusMessage> said;
    // A message held until a tick rather than for a time: the clear safety's.
    std::uint32_t heldUntil = 0;
};

class SequencerScreen {
public:
    std::int32_t sequencePage = 0;  // the page of 16 steps shown
    std::int32_t selectedStep = 0;  // for editing and step recording
    bool pageHeld = false;          // paged by hand: the page stops following until the next start
    bool clearArmed = false;        // the first press of CLEAR came
    std::uint32_t clearDeadline = 0;  // a second press before this tick clears the pattern

    // The selection, clamped into the pattern; the page shows it.
    void select(int step, const SequencerShown& shown);
    void selectNext(const SequencerShown& shown);
    void selectPrevious(const SequencerShown& shown);
    // Paging by hand keeps the selection's place within the page and stops the page following
    // the playing step until the next start.
    void showNextPage(const SequencerShown& shown);
    void showPreviousPage(const SequencerShown& shown);
    ScreenOutcome phrase(bool backwards, const SequencerShown& shown);

    ScreenOutcome transposeSelected(int semitones, const SequencerShown& shown);
    ScreenOutcome clearSelected(const SequencerShown& shown);
    // A note on an empty step, a rest on a filled one.
    ScreenOutcome toggleStep(int step, const SequencerShown& shown);
    // A press at a logical x of the sequencer screen; a double click toggles the step.
    ScreenOutcome pressScreen(int x, int clicks, const SequencerShown& shown);
    // The next length; announced by the LEN button, not by the key.
    ScreenOutcome cycleLength(bool announce, const SequencerShown& shown);
    ScreenOutcome toggleRun(const SequencerShown& shown);
    // Arming selects the playing step; the edit's step is where recording starts from.
    ScreenOutcome toggleRecord(const SequencerShown& shown);
    // While recording, a played note goes into the selected step and the selection moves on.
    ScreenOutcome recordPlayedNote(int note, int velocity, const SequencerShown& shown);

    // The first press arms the safety, a second one before the deadline clears the pattern.
    ScreenOutcome pressClear(std::uint32_t now);
    void disarmClear() { clearArmed = false; }

    // Once per frame: the clear safety runs out; a start lets the page follow again; while
    // playing the page follows the playhead and, while recording, so does the selection; a
    // record step the engine moved is selected.
    void follow(const SequencerShown& shown, std::uint32_t now);

private:
    static int lengthOf(const SequencerShown& shown);
    void turnPage(int pages, const SequencerShown& shown);

    bool wasRunning = false;
    int followedRecordStep = -1;
};

}  // namespace instrument
