// Sequencer editing through the application object: navigation and pages, pitches, length,
// the double-click toggle, the wheel, the page-follow rule and the clear safety's timings.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "tests/app_fixture.h"
#include "ui/va_app.h"

namespace {

using ui::VaApp;

TEST(SequencerEditing, StepsWrapAndPagesKeepThePlaceWithin) {
    auto app = makeApp();
    app->selectPreviousStep();
    EXPECT_EQ(app->selectedStep, 15);
    app->selectNextStep();
    EXPECT_EQ(app->selectedStep, 0);
    app->phraseCommand(false);
    EXPECT_EQ(app->statusText, "SEQUENCE PHRASE // 1/1");
    EXPECT_EQ(app->selectedStep, 0);

    app->synth.setSequenceLength(48);
    app->selectSequenceStep(37);
    EXPECT_EQ(app->sequencePage, 2);
    app->phraseCommand(false);
    EXPECT_EQ(app->selectedStep, 5);
    EXPECT_EQ(app->statusText, "SEQUENCE PHRASE // 1/3");
    EXPECT_TRUE(app->pageHeld);
    app->phraseCommand(true);
    EXPECT_EQ(app->selectedStep, 37);
    app->showNextPage();
    app->showNextPage();
    EXPECT_EQ(app->selectedStep, 21);
    app->selectSequenceStep(99);
    EXPECT_EQ(app->selectedStep, 47);
}

TEST(SequencerEditing, LengthCycleAndClearingAStep) {
    auto app = makeApp();
    app->synth.setSequenceLength(64);
    app->selectSequenceStep(40);
    app->cycleSequenceLength(true);
    EXPECT_EQ(app->synth.sequenceLength, 16);
    EXPECT_EQ(app->selectedStep, 15);
    EXPECT_EQ(app->statusText, "SEQUENCE LENGTH // 16 STEPS");
    app->statusText = "";
    app->cycleSequenceLength(false);
    EXPECT_EQ(app->synth.sequenceLength, 32);
    EXPECT_EQ(app->statusText, "");

    app->synth.setSequenceStepNote(15, 64, 90);
    app->clearSelectedStep();
    EXPECT_EQ(app->synth.sequenceStep(15).note, -1);
    EXPECT_EQ(app->statusText, "STEP 16 CLEARED");
}

TEST(SequencerEditing, PitchChangesAndTheWheel) {
    auto app = makeApp();
    app->selectSequenceStep(5);
    app->adjustSelectedStepPitch(1);  // an empty step becomes C4
    EXPECT_EQ(app->synth.sequenceStep(5).note, 60);
    EXPECT_EQ(app->statusText, "STEP 6 // PITCH C4");
    app->adjustSelectedStepPitch(0);
    EXPECT_EQ(app->synth.sequenceStep(5).note, 60);

    app->clearArmed = true;
    app->wheelAt(700, 700, 3, true);  // over the screen, with Shift: one octave, however far
    EXPECT_EQ(app->synth.sequenceStep(5).note, 72);
    app->wheelAt(700, 700, -1, false);
    EXPECT_EQ(app->synth.sequenceStep(5).note, 71);
    app->wheelAt(947, 272, 1, true);  // over a knob: nothing
    app->wheelAt(700, 700, 0, false);
    EXPECT_EQ(app->synth.sequenceStep(5).note, 71);
}

TEST(SequencerEditing, PressesSelectAndDoubleClicksToggle) {
    auto app = makeApp();
    app->synth.setSequenceLength(48);
    app->sequencePage = 2;
    app->pressSequencerScreen(460, 700, 1);
    EXPECT_EQ(app->selectedStep, 32);
    EXPECT_EQ(app->synth.sequenceStep(32).note, -1);
    app->pressSequencerScreen(460, 700, 2);
    EXPECT_EQ(app->synth.sequenceStep(32).note, 60);
    EXPECT_EQ(app->synth.sequenceStep(32).velocity, 108);
    app->pressSequencerScreen(460, 700, 2);
    EXPECT_EQ(app->synth.sequenceStep(32).note, -1);
    app->pressSequencerScreen(1475, 700, 1);
    EXPECT_EQ(app->selectedStep, 47);
    app->pressSequencerScreen(440, 700, 1);
    EXPECT_EQ(app->selectedStep, 32);
    app->sequencePage = 3;  // beyond the length: nothing
    app->pressSequencerScreen(500, 700, 2);
    EXPECT_EQ(app->selectedStep, 32);
}

TEST(SequencerEditing, RunRecordAndThePageFollowRule) {
    auto app = makeApp();
    app->synth.setSequenceLength(32);
    app->pageHeld = true;
    app->toggleRun();
    EXPECT_TRUE(app->synth.running);
    EXPECT_FALSE(app->pageHeld);
    std::vector<float> buffer(2 * 6000);
    for (int i = 0; i < 20; ++i)
        app->synth.render(buffer.data(), 6000);
    app->synth.render(buffer.data(), 1);
    ASSERT_EQ(app->synth.currentStep, 20);
    app->selectSequenceStep(3);
    app->applyPageFollow();
    EXPECT_EQ(app->sequencePage, 1);  // the page follows the playhead
    EXPECT_EQ(app->selectedStep, 3);  // the selection does not, unless recording
    app->toggleRecord();
    EXPECT_EQ(app->statusText, "REC ARMED // RUN + MOVE RECORDS MOTION");
    EXPECT_EQ(app->selectedStep, 20);  // arming while playing selects the playing step
    app->synth.render(buffer.data(), 6000);
    app->applyPageFollow();
    EXPECT_EQ(app->selectedStep, 21);
    app->showPreviousPage();  // paging by hand stops the following
    app->synth.render(buffer.data(), 6000);
    app->applyPageFollow();
    EXPECT_EQ(app->sequencePage, 0);
    app->toggleRecord();
    EXPECT_EQ(app->statusText, "STEP RECORD SAFE");
    app->toggleRun();
    EXPECT_FALSE(app->synth.running);
}

TEST(SequencerEditing, ClearNeedsASecondPressWithinFourAndAHalfSeconds) {
    auto app = makeApp();
    auto fill = [&] {
        app->synth.setSequenceStepNote(4, 64, 90);
        app->synth.setMotionPoint(audio::VaParameter::DelayMix, 0, 0.5f);
    };
    fill();
    app->pressClear();
    EXPECT_TRUE(app->clearArmed);
    EXPECT_EQ(app->statusText, "CLEAR SAFETY // PRESS CLEAR AGAIN");
    EXPECT_EQ(app->statusUntil, app->clearDeadline);
    EXPECT_GE(app->clearDeadline, SDL_GetTicks() + 4400);
    // 4.4 s later: 100 ms of the window are left.
    app->clearDeadline = SDL_GetTicks() + 100;
    app->pressClear();
    EXPECT_EQ(app->synth.sequenceStep(4).note, -1);
    EXPECT_EQ(app->synth.motionLaneCount(), 0);
    EXPECT_EQ(app->statusText, "SEQUENCE + MOTION CLEARED");
    EXPECT_FALSE(app->clearArmed);

    // 4.6 s later: the window has passed, so the press arms again.
    fill();
    app->pressClear();
    app->clearDeadline = SDL_GetTicks();  // the window ends at its deadline
    app->pressClear();
    EXPECT_TRUE(app->clearArmed);
    EXPECT_EQ(app->synth.sequenceStep(4).note, 64);

    // Any other action in between cancels: a key, the wheel, MIDI, and the expiry each frame.
    SDL_KeyboardEvent key{};
    key.keysym.scancode = SDL_SCANCODE_A;
    app->handleKeyDown(key);
    EXPECT_FALSE(app->clearArmed);
    app->pressClear();
    app->wheelAt(10, 10, 1, false);
    app->handleMouseWheel(SDL_MouseWheelEvent{});
    EXPECT_FALSE(app->clearArmed);
    app->pressClear();
    app->clearDeadline = SDL_GetTicks();
    app->applyPageFollow();
    EXPECT_FALSE(app->clearArmed);
    app->pressClear();
    EXPECT_TRUE(app->clearArmed);
    EXPECT_EQ(app->synth.sequenceStep(4).note, 64);
}

}  // namespace
