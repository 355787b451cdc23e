// Sequencer editing through the application object: navigation and pages, pitches, length,
// the double-click toggle, the wheel, the page-follow rule and the clear safety's timings.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/shell/va_app.h"
#include "tests/app_fixture.h"

namespace {

using app::VaApp;

// Steps and pages count from zero inside, while the status line counts pages from one. A page
// holds 16 steps, so a page change keeps the step's place within its page: the new step is page *
// 16 + place.
TEST(SequencerEditing, StepsWrapAndPagesKeepThePlaceWithin) {
    auto app = makeApp();
    // The new panel has 16 steps, one page, so stepping back from step 0 lands on 15 and paging
    // comes back to the same page.
    app->sequencer.selectPreviousStep();
    EXPECT_EQ(app->sequencer.screen.selectedStep, 15);
    app->sequencer.selectNextStep();
    EXPECT_EQ(app->sequencer.screen.selectedStep, 0);
    app->sequencer.phraseCommand(false);
    EXPECT_EQ(app->status.text, "SEQUENCE PHRASE // 1/1");
    EXPECT_EQ(app->sequencer.screen.selectedStep, 0);

    app->synth.setSequenceLength(48);
    // 37 is page 2, place 5 (2 * 16 + 5). From the last of three pages the false command wraps to
    // page 0, step 5, and the true command wraps back to 37.
    app->sequencer.selectSequenceStep(37);
    EXPECT_EQ(app->sequencer.screen.sequencePage, 2);
    app->sequencer.phraseCommand(false);
    EXPECT_EQ(app->sequencer.screen.selectedStep, 5);
    EXPECT_EQ(app->status.text, "SEQUENCE PHRASE // 1/3");
    EXPECT_TRUE(app->sequencer.screen.pageHeld);
    app->sequencer.phraseCommand(true);
    EXPECT_EQ(app->sequencer.screen.selectedStep, 37);
    // Two pages on from page 2 wraps through page 0 to page 1, so the selection is 16 + 5 = 21.
    app->sequencer.showNextPage();
    app->sequencer.showNextPage();
    EXPECT_EQ(app->sequencer.screen.selectedStep, 21);
    // A step past the end is held to the last one, 47 of 48, not wrapped as the previous and next
    // commands do.
    app->sequencer.selectSequenceStep(99);
    EXPECT_EQ(app->sequencer.screen.selectedStep, 47);
}

TEST(SequencerEditing, LengthCycleAndClearingAStep) {
    auto app = makeApp();
    app->synth.setSequenceLength(64);
    app->sequencer.selectSequenceStep(40);
    // The cycle wraps from 64 to 16. Step 40 no longer exists then, so the selection is pulled
    // back to 15.
    app->sequencer.cycleSequenceLength(true);
    EXPECT_EQ(app->synth.sequenceLength, 16);
    EXPECT_EQ(app->sequencer.screen.selectedStep, 15);
    EXPECT_EQ(app->status.text, "SEQUENCE LENGTH // 16 STEPS");
    // Emptied first, so that the check below proves that the cycle with false changes the length
    // without announcing it.
    app->status.text = "";
    app->sequencer.cycleSequenceLength(false);
    EXPECT_EQ(app->synth.sequenceLength, 32);
    EXPECT_EQ(app->status.text, "");

    // The selection stayed at 15 when the length grew to 32, so this is the step that gets
    // cleared; the message calls it 16.
    app->synth.setSequenceStepNote(15, 64, 90);
    app->sequencer.clearSelectedStep();
    EXPECT_EQ(app->synth.sequenceStep(15).note, -1);
    EXPECT_EQ(app->status.text, "STEP 16 CLEARED");
}

TEST(SequencerEditing, PitchChangesAndTheWheel) {
    auto app = makeApp();
    app->sequencer.selectSequenceStep(5);
    app->sequencer.adjustSelectedStepPitch(1);  // an empty step becomes C4
    EXPECT_EQ(app->synth.sequenceStep(5).note, 60);
    EXPECT_EQ(app->status.text, "STEP 6 // PITCH C4");
    app->sequencer.adjustSelectedStepPitch(0);
    EXPECT_EQ(app->synth.sequenceStep(5).note, 60);

    // An armed clear does not keep the wheel from changing the pitch.
    app->sequencer.screen.clearArmed = true;
    app->wheelAt(700, 700, 3, true);  // over the screen, with Shift: one octave, however far
    EXPECT_EQ(app->synth.sequenceStep(5).note, 72);
    // Without Shift a notch is one semitone: 72 becomes 71.
    app->wheelAt(700, 700, -1, false);
    EXPECT_EQ(app->synth.sequenceStep(5).note, 71);
    app->wheelAt(947, 272, 1, true);  // over a knob: nothing
    app->wheelAt(700, 700, 0, false);
    EXPECT_EQ(app->synth.sequenceStep(5).note, 71);
}

TEST(SequencerEditing, PressesSelectAndDoubleClicksToggle) {
    auto app = makeApp();
    app->synth.setSequenceLength(48);
    app->sequencer.screen.sequencePage = 2;
    // The press position picks one of 16 columns and the page shown adds its offset: column 0 on
    // page 2 is step 32. A single press only selects; the second argument, 2, is what toggles the
    // note.
    app->sequencer.pressSequencerScreen(460, 1);
    EXPECT_EQ(app->sequencer.screen.selectedStep, 32);
    EXPECT_EQ(app->synth.sequenceStep(32).note, -1);
    app->sequencer.pressSequencerScreen(460, 2);
    EXPECT_EQ(app->synth.sequenceStep(32).note, 60);
    EXPECT_EQ(app->synth.sequenceStep(32).velocity, 108);
    app->sequencer.pressSequencerScreen(460, 2);
    EXPECT_EQ(app->synth.sequenceStep(32).note, -1);
    app->sequencer.pressSequencerScreen(1475, 1);
    EXPECT_EQ(app->sequencer.screen.selectedStep, 47);
    app->sequencer.pressSequencerScreen(440, 1);
    EXPECT_EQ(app->sequencer.screen.selectedStep, 32);
    // Page 3 would start at step 48, just past a length of 48, so even a double click there
    // neither selects nor writes.
    app->sequencer.screen.sequencePage = 3;  // beyond the length: nothing
    app->sequencer.pressSequencerScreen(500, 2);
    EXPECT_EQ(app->sequencer.screen.selectedStep, 32);
}

TEST(SequencerEditing, RunRecordAndThePageFollowRule) {
    auto app = makeApp();
    app->synth.setSequenceLength(32);
    // Set by hand so that the check after starting shows that a start releases a held page.
    app->sequencer.screen.pageHeld = true;
    app->sequencer.toggleRun();
    EXPECT_TRUE(app->synth.running);
    EXPECT_FALSE(app->sequencer.screen.pageHeld);
    std::vector<float> buffer(2 * 6000);
    for (int i = 0; i < 20; ++i)
        app->synth.render(buffer.data(), 6000);
    // A step lasts 6000 frames here, so twenty blocks play steps 0 to 19 and one more frame enters
    // step 20. Each later block of 6000 then moves the playhead exactly one step.
    app->synth.render(buffer.data(), 1);
    ASSERT_EQ(app->synth.currentStep, 20);
    // Selecting step 3 turns to page 0 without holding it, so the follow has to bring back page 1,
    // where step 20 is.
    app->sequencer.selectSequenceStep(3);
    app->sequencer.applyPageFollow();
    EXPECT_EQ(app->sequencer.screen.sequencePage, 1);  // the page follows the playhead
    EXPECT_EQ(app->sequencer.screen.selectedStep, 3);  // the selection does not, unless recording
    app->sequencer.toggleRecord();
    EXPECT_EQ(app->status.text, "REC ARMED // RUN + MOVE RECORDS MOTION");
    EXPECT_EQ(app->sequencer.screen.selectedStep, 20);  // arming while playing selects the playing step
    app->synth.render(buffer.data(), 6000);
    app->sequencer.applyPageFollow();
    EXPECT_EQ(app->sequencer.screen.selectedStep, 21);
    app->sequencer.showPreviousPage();  // paging by hand stops the following
    // The playhead is now in step 22, on page 1, so a page still at 0 after the follow shows that
    // the hold works.
    app->synth.render(buffer.data(), 6000);
    app->sequencer.applyPageFollow();
    EXPECT_EQ(app->sequencer.screen.sequencePage, 0);
    app->sequencer.toggleRecord();
    EXPECT_EQ(app->status.text, "STEP RECORD SAFE");
    app->sequencer.toggleRun();
    EXPECT_FALSE(app->synth.running);
}

TEST(SequencerEditing, ClearNeedsASecondPressWithinFourAndAHalfSeconds) {
    auto app = makeApp();
    // Puts in both kinds of data a clear removes, a note and a motion point, so each round has
    // something to lose.
    auto fill = [&] {
        app->synth.setSequenceStepNote(4, 64, 90);
        app->synth.setMotionPoint(audio::VaParameter::DelayMix, 0, 0.5f);
    };
    fill();
    app->sequencer.pressClear();
    EXPECT_TRUE(app->sequencer.screen.clearArmed);
    EXPECT_EQ(app->status.text, "CLEAR SAFETY // PRESS CLEAR AGAIN");
    EXPECT_EQ(app->status.until, app->sequencer.screen.clearDeadline);
    // The 100 ms short of 4.5 s leaves room for time that passes between the press and this check.
    EXPECT_GE(app->sequencer.screen.clearDeadline, SDL_GetTicks() + 4400);
    // 4.4 s later: 100 ms of the window are left.
    app->sequencer.screen.clearDeadline = SDL_GetTicks() + 100;
    // The tests move the deadline instead of sleeping, so this press counts as the second one,
    // inside the window.
    app->sequencer.pressClear();
    EXPECT_EQ(app->synth.sequenceStep(4).note, -1);
    EXPECT_EQ(app->synth.motionLaneCount(), 0);
    EXPECT_EQ(app->status.text, "SEQUENCE + MOTION CLEARED");
    EXPECT_FALSE(app->sequencer.screen.clearArmed);

    // 4.6 s later: the window has passed, so the press arms again.
    fill();
    app->sequencer.pressClear();
    // A press at the very tick of the deadline is already too late: it arms again and the note
    // stays.
    app->sequencer.screen.clearDeadline = SDL_GetTicks();  // the window ends at its deadline
    app->sequencer.pressClear();
    EXPECT_TRUE(app->sequencer.screen.clearArmed);
    EXPECT_EQ(app->synth.sequenceStep(4).note, 64);

    // Any other action in between cancels: a key, the wheel, MIDI, and the expiry each frame.
    SDL_KeyboardEvent key{};
    key.keysym.scancode = SDL_SCANCODE_A;
    app->handleKeyDown(key);
    EXPECT_FALSE(app->sequencer.screen.clearArmed);
    app->sequencer.pressClear();
    app->wheelAt(10, 10, 1, false);
    // The check after this covers both wheel calls together, not each by itself.
    app->handleMouseWheel(SDL_MouseWheelEvent{});
    EXPECT_FALSE(app->sequencer.screen.clearArmed);
    app->sequencer.pressClear();
    app->sequencer.screen.clearDeadline = SDL_GetTicks();
    // The page follow also drops an expired clear, so the panel does not stay armed when nothing
    // more is pressed.
    app->sequencer.applyPageFollow();
    EXPECT_FALSE(app->sequencer.screen.clearArmed);
    app->sequencer.pressClear();
    EXPECT_TRUE(app->sequencer.screen.clearArmed);
    // Every press since the refill only armed, as each earlier arming had expired or been
    // cancelled, so the note is still there.
    EXPECT_EQ(app->synth.sequenceStep(4).note, 64);
}

}  // namespace
