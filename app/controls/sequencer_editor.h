// The sequencer screen in the program: the instrument's screen rules
// (instrument/sequencer_screen.h) on the pattern the engine link shows, their edits sent through
// the link and their words put on the status line.
#pragma once

#include <cstdint>

#include "app/controls/edit_history.h"
#include "app/core/engine_link.h"
#include "app/core/status_line.h"
#include "instrument/sequencer_screen.h"

namespace app {

class SequencerEditor {
public:
    SequencerEditor(EngineLink& engine, StatusLine& status, EditHistory& history)
        : engine(engine), status(status), history(history) {}

    int sequencePageCount() const;
    void selectSequenceStep(int step);
    void adjustSelectedStepPitch(int semitones);
    void selectNextStep();
    void selectPreviousStep();
    void showNextPage();
    void showPreviousPage();
    void phraseCommand(bool backwards);
    void clearSelectedStep();
    void toggleRun();
    void toggleRecord();
    void cycleSequenceLength(bool announce);
    void pressClear();
    // A press on the sequencer screen at a logical x; a double click toggles the step.
    void pressSequencerScreen(int x, int clicks);
    // A note on an empty step, a rest on a filled one.
    void toggleSequenceStep(int step);
    // While recording, a played note goes into the selected step and the selection moves on.
    void recordPlayedNote(int note, int velocity);
    // Once per frame: the page follows the playhead, and the clear safety runs out.
    void applyPageFollow();

    // The selection, the page and the clear safety.
    instrument::SequencerScreen screen;

private:
    // The pattern as the engine shows it now.
    instrument::SequencerShown shown() const;
    // The outcome's edit to the engine, its words to the status line.
    void carry(const instrument::ScreenOutcome& outcome);

    EngineLink& engine;
    StatusLine& status;
    EditHistory& history;
};

}  // namespace app
