// The instrument's rules that run on time, with the time passed in: the clear safety's window,
// the page that follows the playhead until it is turned by hand, the record step an engine
// moves, the patch pages' second press, and a controller's touch.
#include <gtest/gtest.h>

#include <string>

#include "instrument/patch_pages.h"
#include "instrument/sequencer_screen.h"
#include "instrument/touch_timer.h"

namespace {

using host::EngineCommand;

// The first press at 10000 sets the deadline to 14500. A press at 14499 still clears, while one at
// 14500 is already too late and counts as a new first press.
TEST(ClearSafety, ASecondPressInsideTheWindowClearsOneAfterItArmsAgain) {
    struct Case {
        std::uint32_t second;  // ms after the first press
        bool clears;
    };
    for (const Case c :
         {Case{4400, true}, Case{4499, true}, Case{4500, false}, Case{4600, false}}) {
        // Each case needs its own screen, because the second press either clears or arms again and
        // would change the next case's start.
        instrument::SequencerScreen screen;
        screen.pressClear(10000);
        const instrument::ScreenOutcome outcome = screen.pressClear(10000 + c.second);
        EXPECT_EQ(outcome.edit.has_value(), c.clears) << c.second;
        if (!c.clears) {
            EXPECT_TRUE(screen.clearArmed);
            // The new deadline counts from the late press, not from the old deadline: for a press
            // 4600 ms after the first it is 14600 + 4500 = 19100.
            EXPECT_EQ(screen.clearDeadline, 10000 + c.second + 4500) << "armed again, anew";
        }
    }
    instrument::SequencerScreen screen;
    screen.pressClear(0);
    // Following the pattern also runs the safety's clock, so it is disarmed at the deadline
    // without another press, even with a default, stopped pattern.
    screen.follow({}, 4500);
    EXPECT_FALSE(screen.clearArmed) << "the safety runs out by itself";
}

TEST(PageFollow, ThePageRidesOnThePlayheadUntilTurnedByHandAndAgainAfterAStart) {
    instrument::SequencerScreen screen;
    instrument::SequencerShown shown;
    shown.length = 64;
    shown.running = true;
    // Step 20 lies on page 20 / 16 = 1, counted from zero.
    shown.playingStep = 20;
    screen.follow(shown, 0);
    EXPECT_EQ(screen.sequencePage, 1);
    screen.showNextPage(shown);
    // Step 40 is on page 2 as well, so this check alone can't tell a held page from a following
    // one. Step 60, on page 3, can.
    shown.playingStep = 40;
    screen.follow(shown, 0);
    EXPECT_EQ(screen.sequencePage, 2) << "the page turned by hand";
    shown.playingStep = 60;
    screen.follow(shown, 0);
    EXPECT_EQ(screen.sequencePage, 2) << "a held page still followed";
    // The screen must be shown the stopped pattern once. The hold ends at a change from stopped to
    // running, and without this call the pattern would seem to have run on without a break.
    shown.running = false;
    screen.follow(shown, 0);
    shown.running = true;
    screen.follow(shown, 0);
    EXPECT_EQ(screen.sequencePage, 3) << "a start did not let the page follow again";
    // Until now only the page followed the playhead. With recording on, the selected step follows
    // too.
    shown.recording = true;
    shown.playingStep = 61;
    screen.follow(shown, 0);
    EXPECT_EQ(screen.selectedStep, 61) << "while recording the selection rides too";
}

TEST(PageFollow, ARecordStepTheEngineMovesIsSelected) {
    instrument::SequencerScreen screen;
    instrument::SequencerShown shown;
    shown.length = 32;
    shown.recording = true;
    // The pattern isn't running here, so the selection can only come from the record step: 17, on
    // page 1.
    shown.recordStep = 17;
    screen.follow(shown, 0);
    EXPECT_EQ(screen.selectedStep, 17);
    EXPECT_EQ(screen.sequencePage, 1);
    // The record step is followed when it changes, not on every call. It is still 17, so the
    // hand's choice of 3 is left alone.
    screen.select(3, shown);  // chosen by hand, the engine's step standing still
    screen.follow(shown, 0);
    EXPECT_EQ(screen.selectedStep, 3);
}

TEST(StepRecording, ANotePlayedGoesIntoTheSelectedStepAndTheSelectionMovesOn) {
    instrument::SequencerScreen screen;
    instrument::SequencerShown shown;
    // Recording is off in a default pattern, so a played note gives no edit.
    EXPECT_FALSE(screen.recordPlayedNote(60, 100, shown).edit) << "recorded while safe";
    shown.recording = true;
    // Step 15 is the last of the default sixteen, which puts the wrap to step 0 under test.
    screen.select(15, shown);
    const instrument::ScreenOutcome outcome = screen.recordPlayedNote(62, 90, shown);
    ASSERT_TRUE(outcome.edit);
    EXPECT_EQ(outcome.edit->kind, EngineCommand::Kind::SetStepNote);
    EXPECT_EQ(outcome.edit->step, 15);
    EXPECT_EQ(outcome.edit->note, 62);
    EXPECT_EQ(outcome.edit->velocity, 90);
    EXPECT_EQ(screen.selectedStep, 0) << "the selection wraps at the pattern's end";
    // The words count steps from one: step 15 is spoken as 16 and the next, step 0, as 1.
    EXPECT_EQ(outcome.said->text, "STEP 16 // D4 // NEXT 1");
}

TEST(PatchPages, SaveAndLoadAskTwiceWithinFiveSeconds) {
    instrument::PatchPages pages;
    int reads = 0;
    // Stands in for the patch store: it names slot 2, gives an empty name for the others, and
    // counts its calls so that the test can tell when a slot is looked up.
    const auto stored = [&reads](int slot) {
        ++reads;
        return slot == 2 ? std::string("NIGHT BASS") : std::string();
    };
    pages.cycleSlot(+2, stored);
    EXPECT_EQ(pages.patchName, "NIGHT BASS");
    // From slot 2 to slot 3, which has no name stored; the suggested name counts slots from one,
    // hence the 4.
    pages.cycleSlot(+1, stored);
    EXPECT_EQ(pages.patchName, "INIT VA 4") << "an empty slot's save name";
    using Action = panel::PendingAction;
    instrument::PagesOutcome first = pages.press(Action::Load, 1000, stored);
    EXPECT_EQ(first.confirmed, Action::None);
    EXPECT_EQ(first.said->text, "PRESS LOAD AGAIN TO CONFIRM");
    EXPECT_EQ(first.heldUntil, 6000u);
    // Load was pending, so Save replaces it and starts its own five seconds, up to 7000. That is
    // why the press at 6999 confirms.
    EXPECT_EQ(pages.press(Action::Save, 2000, stored).confirmed, Action::None)
        << "the other action is a first press";
    EXPECT_EQ(pages.press(Action::Save, 6999, stored).confirmed, Action::Save);
    EXPECT_EQ(pages.pendingAction, Action::None);
    pages.press(Action::Load, 10000, stored);
    // The window ends at 10000 + 5000 = 15000, and a press exactly then is no longer inside it.
    EXPECT_EQ(pages.press(Action::Load, 15000, stored).confirmed, Action::None) << "too late";
    EXPECT_EQ(pages.answer(Action::Save, 3, false, stored).said->text, "PATCH SAVE FAILED");
    EXPECT_EQ(pages.answer(Action::Load, 3, true, stored).said->text, "PATCH LOADED // SLOT 4");
    const int before = reads;
    // The count is compared with its value just before, as the earlier calls have already read
    // slots.
    pages.press(Action::Save, 20000, stored);
    EXPECT_EQ(reads, before) << "the save page read the slot";
}

TEST(PatchPages, TheNameEntryTakesPrintableTextAndAnEmptyNameIsTheNewOne) {
    instrument::PatchPages pages;
    pages.type("IGNORED");
    EXPECT_EQ(pages.patchName, "INIT VA") << "typed without the entry open";
    pages.beginNaming();
    // Ten erases are three more than the seven characters of INIT VA, so the last ones also show
    // that erasing an empty name does no harm.
    for (int erase = 0; erase < 10; ++erase)
        pages.eraseCharacter();
    // The accented letter is two bytes in UTF-8 and both are dropped. The spaces on either side of
    // it stay, which leaves two in a row.
    pages.type("Bass \xC3\xA9 2");
    EXPECT_EQ(pages.patchName, "Bass  2");
    pages.acceptName();
    EXPECT_FALSE(pages.namingPatch);
    pages.beginNaming();
    for (int erase = 0; erase < 10; ++erase)
        pages.eraseCharacter();
    EXPECT_EQ(pages.acceptName().said->text, "PATCH NAME READY // PRESS SAVE TWICE");
    EXPECT_EQ(pages.patchName, "INIT VA");
}

TEST(TouchTimer, ATouchClosesOnceItsParameterStoodStillLongerThanItsTime) {
    using Move = instrument::TouchTimer::Move;
    const auto cutoff = audio::VaParameter::FilterCutoff;
    instrument::TouchTimer timer(120);
    EXPECT_EQ(timer.move(cutoff, 1000), Move::Opens);
    EXPECT_EQ(timer.move(cutoff, 1100), Move::Extends);
    int closed = 0;
    // The last move was at 1100, so at 1220 exactly 120 ms have passed. A touch closes only after
    // more than its time.
    timer.expire(1220, [&closed](audio::VaParameter) { ++closed; });
    EXPECT_EQ(closed, 0) << "closed after exactly its time";
    // The silence since 1100 is 200 ms, but no call to expire has closed the touch yet. The move
    // is told apart from Extends, so the caller can see that a new touch begins.
    EXPECT_EQ(timer.move(cutoff, 1300), Move::Reopens) << "a move after a silence not yet closed";
    // 121 ms after the move at 1300 the touch closes. The count is one because the reopening
    // itself called no callback.
    timer.expire(1421, [&closed](audio::VaParameter) { ++closed; });
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(timer.open(cutoff));
    EXPECT_EQ(timer.move(audio::VaParameter::Count, 0), Move::Ignored);
}

}  // namespace
