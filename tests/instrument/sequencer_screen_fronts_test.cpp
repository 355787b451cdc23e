// The sequencer screen's rules as every front end keeps them: the same panel commands into the
// program (its panel's commands on the application) and into the plugins' editor (its pattern
// editing on the pattern the plugin reports), and the same selection, page, pattern and words
// out of both.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/shell/va_app.h"
#include "editor/sequence_editing.h"
#include "tests/app_fixture.h"

namespace {

using Command = panel::PanelCommand;
using Kind = panel::PanelCommand::Kind;

// Fields that aren't passed in keep PanelCommand's own defaults, so a test that needs one more,
// such as fine, sets it on the returned copy.
Command command(Kind kind, int step = 0, int amount = 0) {
    Command made;
    made.kind = kind;
    made.step = step;
    made.amount = amount;
    return made;
}

// A button command names its button and carries no step or amount, so whatever it acts on has to
// come from the front's own state.
Command button(panel::PanelButton which) {
    Command made;
    made.kind = Kind::PressButton;
    made.button = which;
    return made;
}

// The program: the panel's commands on the application, the engine changed at once.
class ProgramFront {
public:
    ProgramFront() : app(makeApp()) {}
    void setLength(int length) { app->synth.setSequenceLength(length); }
    // The position is written straight into the engine, with no audio rendered to reach it. It is
    // set after the start, so whatever the start does to the position can't override it.
    void play(int step) {
        app->synth.setSequencerRunning(true);
        app->synth.currentStep = step;
    }
    void apply(const Command& made) { app->applyPanelCommand(made); }
    int selected() const { return app->sequencer.screen.selectedStep; }
    int page() const { return app->sequencer.screen.sequencePage; }
    int note(int step) const { return app->synth.sequenceStep(step).note; }
    int length() const { return app->synth.sequenceLength; }
    std::string said() const { return app->status.text; }

private:
    std::unique_ptr<app::VaApp> app;
};

// The editor: its pattern editing on the pattern as the plugin last reported it.
class EditorFront {
public:
    // No engine stands behind the editor here: the length is written into the reported pattern,
    // the same object that apply() edits and that note() and length() read.
    void setLength(int length) { shown.play.length = length; }
    void play(int step) {
        shown.play.running = true;
        shown.play.playingStep = step;
    }
    // Each command gets a fresh message, and words changes only when that message has text. A
    // command that says nothing therefore leaves the last spoken words for said() to return.
    void apply(const Command& made) {
        panel::StatusMessage message;
        editing.apply(made, shown, std::chrono::steady_clock::now(), message);
        if (!message.text.empty()) words = message.text;
    }
    int selected() const { return editing.selectedStep(); }
    int page() const { return editing.page(); }
    int note(int step) const { return shown.play.notes[step]; }
    int length() const { return shown.play.length; }
    std::string said() const { return words; }

private:
    editor::EditorState shown;
    editor::SequenceEditing editing;
    std::string words;
};

// The front is a member of the fixture, so each test starts with a new one and no selection or
// pattern carries over.
template <typename Front>
class SequencerScreenFronts : public testing::Test {
protected:
    Front front;
};

using Fronts = testing::Types<ProgramFront, EditorFront>;
TYPED_TEST_SUITE(SequencerScreenFronts, Fronts);

// A page is sixteen steps. Changing it moves the selection by whole pages and wraps at both ends.
TYPED_TEST(SequencerScreenFronts, PagesKeepTheSelectionsPlaceAndSayWhereTheyAre) {
    this->front.apply(command(Kind::Phrase));
    EXPECT_EQ(this->front.said(), "SEQUENCE PHRASE // 1/1");
    EXPECT_EQ(this->front.selected(), 0);

    this->front.setLength(48);
    // Steps count from zero: 37 is page 2, place 5 (2 * 16 + 5). The next page after the last of
    // three is the first, so the selection lands on step 5.
    this->front.apply(command(Kind::SelectStep, 37));
    this->front.apply(command(Kind::Phrase));
    EXPECT_EQ(this->front.selected(), 5);
    EXPECT_EQ(this->front.said(), "SEQUENCE PHRASE // 1/3");
    // The fine flag turns the command backwards. From page 0 it wraps to page 2, and place 5 there
    // is step 37 again.
    Command backwards = command(Kind::Phrase);
    backwards.fine = true;
    this->front.apply(backwards);
    EXPECT_EQ(this->front.selected(), 37);
    EXPECT_EQ(this->front.page(), 2);
}

TYPED_TEST(SequencerScreenFronts, StepsAreToggledTransposedAndCleared) {
    this->front.setLength(64);
    this->front.apply(command(Kind::SelectStep, 32));
    // Toggling an empty step writes C4, note 60; toggling it again empties it, which reads as note
    // -1.
    this->front.apply(command(Kind::ToggleStep, 32));
    EXPECT_EQ(this->front.note(32), 60);
    this->front.apply(command(Kind::ToggleStep, 32));
    EXPECT_EQ(this->front.note(32), -1);

    this->front.apply(command(Kind::SelectStep, 5));
    // The command carries step 0 but step 5 changes, because transposing works on the selected
    // step. The amount doesn't count on an empty step: it becomes 60, not 61.
    this->front.apply(command(Kind::TransposeStep, 0, 1));  // an empty step becomes C4
    EXPECT_EQ(this->front.note(5), 60);
    EXPECT_EQ(this->front.said(), "STEP 6 // PITCH C4");
    this->front.apply(command(Kind::TransposeStep, 0, 12));
    EXPECT_EQ(this->front.note(5), 72);
    EXPECT_EQ(this->front.said(), "STEP 6 // PITCH C5");
    this->front.apply(command(Kind::ClearStep));
    EXPECT_EQ(this->front.note(5), -1);
    EXPECT_EQ(this->front.said(), "STEP 6 CLEARED");
}

TYPED_TEST(SequencerScreenFronts, TheLengthCyclesAndTheSelectionStaysInside) {
    this->front.setLength(64);
    this->front.apply(command(Kind::SelectStep, 40));
    // After 64 the length wraps to 16. The selected step 40 is then outside the pattern and is
    // moved to the last step, 15, not folded to 40 % 16 = 8.
    this->front.apply(button(panel::PanelButton::Length));
    EXPECT_EQ(this->front.length(), 16);
    EXPECT_EQ(this->front.selected(), 15);
    EXPECT_EQ(this->front.said(), "SEQUENCE LENGTH // 16 STEPS");
}

TYPED_TEST(SequencerScreenFronts, ClearAsksTwiceAndClearsEveryNote) {
    this->front.apply(command(Kind::ToggleStep, 3));
    // The first press only arms the safety. The presses must follow each other quickly, since the
    // editor front passes the real clock to its editing and the safety runs out with time.
    this->front.apply(button(panel::PanelButton::Clear));
    EXPECT_EQ(this->front.said(), "CLEAR SAFETY // PRESS CLEAR AGAIN");
    EXPECT_EQ(this->front.note(3), 60) << "one press cleared the pattern";
    this->front.apply(button(panel::PanelButton::Clear));
    EXPECT_EQ(this->front.note(3), -1);
    EXPECT_EQ(this->front.said(), "SEQUENCE + MOTION CLEARED");
}

TYPED_TEST(SequencerScreenFronts, ArmingRecordingWhileThePatternPlaysSelectsThePlayingStep) {
    // No step is selected beforehand, so a selection of 9 can only have come from the playing
    // position.
    this->front.play(9);
    this->front.apply(button(panel::PanelButton::Record));
    EXPECT_EQ(this->front.selected(), 9);
    EXPECT_EQ(this->front.said(), "REC ARMED // RUN + MOVE RECORDS MOTION");
}

}  // namespace
