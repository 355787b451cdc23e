// Editing the sequence from the panel, the keys and step recording: which step is selected and
// which page shows, pitches, clearing a step, run, record and length, the double-click note
// toggle, the rule that keeps the shown page on the playing step, and the two-press safety in
// front of clearing the whole sequence. It reaches the engine only through the engine link and
// tells the player what happened on the status line.
#pragma once

#include <cstdint>

#include "app/core/engine_link.h"
#include "app/core/status_line.h"

namespace app {

class SequencerEditor {
public:
    SequencerEditor(EngineLink& engine, StatusLine& status) : engine(engine), status(status) {}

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

    std::int32_t sequencePage = 0;
    std::int32_t selectedStep = 0;
    bool pageHeld = false;  // paged by hand: the page stops following until the next start
    bool clearArmed = false;
    std::uint32_t clearDeadline = 0;

private:
    EngineLink& engine;
    StatusLine& status;
};

}  // namespace app
