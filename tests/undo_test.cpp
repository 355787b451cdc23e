// Undo and redo in the program, observed as a saved file would hold the performance: each kind of
// edit (a knob gesture, a controller's movement, step edits, a recorded motion pass, CLEAR, a
// load) is taken back to exactly what was there before it, and done again to exactly what it made.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/va_app.h"
#include "formats/patch_file.h"
#include "tests/app_fixture.h"
#include "tests/user_files.h"

namespace {

using app::VaApp;
using audio::VaParameter;
using Command = panel::PanelCommand;
using Kind = panel::PanelCommand::Kind;

// The performance as a patch file holds it, with the name the next save gives.
std::string saved(VaApp& app) {
    auto contents = std::make_unique<formats::PatchContents>();
    formats::capturePatch(app.synth, app.patches.pages.patchName, *contents);
    std::ostringstream text;
    formats::writePatch(text, *contents);
    return text.str();
}

// The parameter is looked up from the knob stored just before it, so the knob has to be set first;
// the two then name the same control.
Command knobCommand(Kind kind, panel::Section section, int index, float value) {
    Command made;
    made.kind = kind;
    made.knob = {section, 0, index};
    made.parameter = panel::parameterForKnob(made.knob);
    made.value = value;
    return made;
}

// A drag of the filter's cutoff knob from grab to release.
void turnCutoff(VaApp& app, float to) {
    // One gesture is sent as four commands, with a halfway value on the way: for a target of 0.9
    // the knob passes 0.45 first. The tests expect the whole of it to be a single edit, taken back
    // by one undo.
    app.applyPanelCommand(knobCommand(Kind::TouchParameter, panel::Section::Filter, 0, 0.5f));
    app.applyPanelCommand(knobCommand(Kind::SetParameter, panel::Section::Filter, 0, to / 2));
    app.applyPanelCommand(knobCommand(Kind::SetParameter, panel::Section::Filter, 0, to));
    app.applyPanelCommand(knobCommand(Kind::ReleaseParameter, panel::Section::Filter, 0, to));
}

// Steps count from 0 here and from 1 in the status line, so step 3 is reported as "STEP 4".
Command stepCommand(Kind kind, int step, int amount = 0) {
    Command made;
    made.kind = kind;
    made.step = step;
    made.amount = amount;
    return made;
}

TEST(Undo, EachEditIsTakenBackToWhatWasAndDoneAgainToWhatItMade) {
    auto app = makeApp();
    // Set straight on the engine before the first edit, so it leaves nothing in the history; 32 is
    // the length the undos at the end must come back to.
    app->synth.setSequenceLength(32);
    struct Case {
        const char* name;
        std::string label;
        std::function<void(VaApp&)> edit;
    };
    // The cases share one app and run in this order, each starting from what the earlier ones
    // left. The transposition needs the note that the case before it put on step 3, so reordering
    // them can leave an edit with nothing to change.
    const Case cases[] = {
        {"a knob gesture", "FILTER CUTOFF", [](VaApp& a) { turnCutoff(a, 0.9f); }},
        {"a step's note", "STEP 4",
         [](VaApp& a) { a.applyPanelCommand(stepCommand(Kind::ToggleStep, 3)); }},
        {"a transposition", "STEP 4",
         [](VaApp& a) {
             // The transposition acts on the selected step, not on the 0 in its own command, hence
             // the label "STEP 4". Selecting must not count as an edit, or the one undo would not
             // be the transposition's whole story.
             a.applyPanelCommand(stepCommand(Kind::SelectStep, 3));
             a.applyPanelCommand(stepCommand(Kind::TransposeStep, 0, 12));
         }},
        {"the length", "LENGTH", [](VaApp& a) { a.sequencer.cycleSequenceLength(true); }},
        {"a lock recorded while the pattern stands", "FILTER RES",
         [](VaApp& a) {
             // Recording goes on without starting the sequencer, so the knob's value goes to the
             // selected step. It goes off only after the release, once the gesture is complete,
             // and so does not reach into the next case.
             a.synth.setSequencerRecording(true);
             a.applyPanelCommand(stepCommand(Kind::SelectStep, 3));
             a.applyPanelCommand(
                 knobCommand(Kind::TouchParameter, panel::Section::Filter, 1, 0.2f));
             a.applyPanelCommand(knobCommand(Kind::SetParameter, panel::Section::Filter, 1, 0.7f));
             a.applyPanelCommand(
                 knobCommand(Kind::ReleaseParameter, panel::Section::Filter, 1, 0.7f));
             a.synth.setSequencerRecording(false);
         }},
        {"clearing the pattern", "CLEAR",
         [](VaApp& a) {
             // Both presses together are one edit, labelled CLEAR.
             a.sequencer.pressClear();
             a.sequencer.pressClear();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = saved(*app);
        c.edit(*app);
        const std::string after = saved(*app);
        // If the edit had no effect, comparing the texts after undo and redo would prove nothing
        // about it.
        ASSERT_NE(after, before) << "the edit changed nothing";
        app->history.undo();
        EXPECT_EQ(saved(*app), before);
        EXPECT_EQ(app->status.text, "UNDO // " + c.label);
        // Redo leaves the edit in place, so the history holds one entry for each case when the
        // loop ends.
        app->history.redo();
        EXPECT_EQ(saved(*app), after);
        EXPECT_EQ(app->status.text, "REDO // " + c.label);
    }
    // Undone one by one, back to the start.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        app->history.undo();
    EXPECT_EQ(app->synth.sequenceLength, 32);
    EXPECT_EQ(app->synth.sequenceStep(3).note, -1);
    // One undo more than there were cases must find the history empty: no case left a second entry
    // behind.
    app->history.undo();
    EXPECT_EQ(app->status.text, "NOTHING TO UNDO");
}

TEST(Undo, AMotionPassIsOneEditAndTheSequencerGoesOnWhenItIsUndone) {
    auto app = makeApp();
    app->synth.setSequencerRunning(true);
    app->synth.setSequencerRecording(true);
    // Room for 512 stereo frames, two floats a frame.
    std::vector<float> buffer(2 * 512);
    app->synth.render(buffer.data(), 512);
    app->applyPanelCommand(knobCommand(Kind::TouchParameter, panel::Section::Delay, 2, 0.1f));
    for (int move = 0; move < 20; ++move) {
        app->applyPanelCommand(
            knobCommand(Kind::SetParameter, panel::Section::Delay, 2, 0.05f * float(move)));
        // Rendering between the moves lets the running pattern advance, so the values are recorded
        // along it and not all at one position.
        app->synth.render(buffer.data(), 512);
    }
    app->applyPanelCommand(knobCommand(Kind::ReleaseParameter, panel::Section::Delay, 2, 0.95f));
    ASSERT_TRUE(app->synth.hasMotion(VaParameter::DelayMix));
    app->history.undo();
    EXPECT_FALSE(app->synth.hasMotion(VaParameter::DelayMix)) << "the pass was not taken back";
    EXPECT_TRUE(app->synth.running) << "the undo stopped the pattern";
    app->history.redo();
    EXPECT_TRUE(app->synth.hasMotion(VaParameter::DelayMix));
}

TEST(Undo, AControllersMovementIsOneEditOnceItStandsStill) {
    auto app = makeApp();
    // Set by hand, since the messages are handed directly to the receiver below.
    app->midiPorts.midiReady = true;
    const std::string before = saved(*app);
    for (const unsigned char value : {10, 20, 30, 40}) {
        // A control change on the first MIDI channel: controller 74, which the status text below
        // shows moving the filter cutoff.
        const std::vector<unsigned char> message = {0xB0, 74, value};
        app->midiPorts.midi.receiveMessage(message.data(), message.size());
        app->pollMidi();
    }
    // A controller sends no release, so only time without movement can end its edit. The wait is
    // real time and must outlast that pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    app->pollMidi();  // the touch closes: the movement is one edit
    ASSERT_NE(saved(*app), before);
    app->history.undo();
    EXPECT_EQ(saved(*app), before);
    EXPECT_EQ(app->status.text, "UNDO // FILTER CUTOFF");
    // Four messages, one undo, and nothing left: they were joined into one edit.
    EXPECT_FALSE(app->history.history.canUndo());
}

TEST(Undo, ALoadIsTakenBackWithTheNameItReplaced) {
    // Declared before the app and therefore destroyed after it, so it lasts as long as the app
    // does.
    TemporaryHome home;
    auto app = makeApp();
    app->patches.pages.patchName = "MY SOUND";
    turnCutoff(*app, 0.2f);
    const std::string mine = saved(*app);
    // Another performance in slot 3.
    auto other = std::make_unique<formats::PatchContents>();
    formats::capturePatch(app->synth, "OTHER", *other);
    // Differs from the 0.2 just set, so the load changes the sound as well as the name.
    other->parameters[int(VaParameter::FilterCutoff)] = 0.8f;
    std::filesystem::create_directories(app->patches.patchDirectory());
    // Slots count from 0 in the code: index 2 is the "SLOT 3" of the status line.
    ASSERT_TRUE(formats::writePatchFile(app->patches.patchPath(2), *other));
    app->patches.pages.patchSlot = 2;
    app->armPatchAction(panel::PendingAction::Load);
    app->armPatchAction(panel::PendingAction::Load);
    // Without a completed load, the undo below would take back the cutoff turn instead.
    ASSERT_EQ(app->patches.pages.patchName, "OTHER");
    app->history.undo();
    EXPECT_EQ(app->status.text, "UNDO // LOAD SLOT 3");
    EXPECT_EQ(app->patches.pages.patchName, "MY SOUND");
    EXPECT_EQ(saved(*app), mine);
}

TEST(Undo, AtLeastAHundredEditsAreKept) {
    auto app = makeApp();
    const std::string first = saved(*app);
    // The targets run from 0.05 to 0.95 in tenths and start over, so neighbouring gestures never
    // end on the same value and each has something to change.
    for (int edit = 0; edit < 150; ++edit)
        turnCutoff(*app, float(edit % 10) / 10.0f + 0.05f);
    int undone = 0;
    while (app->history.history.canUndo()) {
        app->history.undo();
        ++undone;
    }
    // Had the oldest edits been dropped, the count would fall short and the text below would not
    // return to the first.
    EXPECT_EQ(undone, 150) << "a few bytes an edit: all of them kept";
    EXPECT_EQ(saved(*app), first);
}

}  // namespace
