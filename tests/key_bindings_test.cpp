// Keys, presses and typed text through the application object: the key table, name entry, the
// status screen's touch areas, header buttons, the tempo knob's edge and what right clicks do.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "app/shell/va_app.h"
#include "tests/app_fixture.h"
#include "tests/user_files.h"

namespace {

using app::VaApp;
using Action = VaApp::PendingAction;

SDL_MouseButtonEvent press(int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint8 clicks = 1) {
    SDL_MouseButtonEvent event{};
    event.button = button;
    event.x = x;
    event.y = y;
    event.clicks = clicks;
    return event;
}

// The event starts zeroed and at most one byte less than the field is copied, so the text is
// always terminated. Longer text would be cut, not overrun.
void type(VaApp& app, const char* text) {
    SDL_TextInputEvent event{};
    std::strncpy(event.text, text, sizeof event.text - 1);
    app.handleTextInput(event);
}

// One row of the table: the key is pressed on the application that the loop in TheKeyTable
// prepares, and check then looks at what it changed.
struct KeyCase {
    const char* what;
    SDL_Scancode scancode;
    Uint16 mod;
    std::function<void(VaApp&)> check;
};

TEST(KeyBindings, TheKeyTable) {
    TemporaryHome home;
    const KeyCase cases[] = {
        {"escape is panic", SDL_SCANCODE_ESCAPE, KMOD_NONE,
         [](VaApp& app) {
             // The W key was pressed before this one, so panic has a sounding voice to stop and a
             // held key to forget; -1 means that the key holds no note.
             EXPECT_EQ(app.status.text, "PANIC // ALL NOTES OFF");
             EXPECT_FALSE(app.synth.voice(0).active);
             EXPECT_EQ(app.keyboardNotes[SDL_SCANCODE_W], -1);
         }},
        {"backspace clears the step", SDL_SCANCODE_BACKSPACE, KMOD_NONE,
         [](VaApp& app) { EXPECT_EQ(app.synth.sequenceStep(2).note, -1); }},
        {"delete clears the step", SDL_SCANCODE_DELETE, KMOD_NONE,
         [](VaApp& app) { EXPECT_EQ(app.status.text, "STEP 3 CLEARED"); }},
        {"tab is the phrase command", SDL_SCANCODE_TAB, KMOD_NONE,
         [](VaApp& app) { EXPECT_EQ(app.status.text, "SEQUENCE PHRASE // 2/2"); }},
        {"shift tab goes back", SDL_SCANCODE_TAB, KMOD_LSHIFT,
         [](VaApp& app) { EXPECT_EQ(app.sequencer.screen.sequencePage, 1); }},
        {"space runs", SDL_SCANCODE_SPACE, KMOD_NONE,
         [](VaApp& app) { EXPECT_TRUE(app.synth.running); }},
        {"F1 opens the MIDI page", SDL_SCANCODE_F1, KMOD_NONE,
         [](VaApp& app) { EXPECT_EQ(app.screenDialog, panel::ScreenDialog::Midi); }},
        {"F2 arms recording", SDL_SCANCODE_F2, KMOD_NONE,
         [](VaApp& app) { EXPECT_TRUE(app.synth.recording); }},
        {"F3 cycles the length quietly", SDL_SCANCODE_F3, KMOD_NONE,
         [](VaApp& app) {
             // The length goes up by sixteen, from the prepared 32 to 48. The status was emptied
             // before the key, so an empty text proves that F3 says nothing, unlike the LENGTH
             // button.
             EXPECT_EQ(app.synth.sequenceLength, 48);
             EXPECT_EQ(app.status.text, "");
         }},
        {"F4 is the previous slot", SDL_SCANCODE_F4, KMOD_NONE,
         [](VaApp& app) {
             // The slot starts at 0, so the previous one wraps round to 15, the last of sixteen.
             EXPECT_EQ(app.screenDialog, panel::ScreenDialog::Patch);
             EXPECT_EQ(app.patches.pages.patchSlot, 15);
         }},
        {"F5 arms save", SDL_SCANCODE_F5, KMOD_NONE,
         [](VaApp& app) {
             // One press only arms the action; saving waits for a second.
             EXPECT_EQ(app.screenDialog, panel::ScreenDialog::Save);
             EXPECT_EQ(app.patches.pages.pendingAction, Action::Save);
         }},
        {"F6 arms load", SDL_SCANCODE_F6, KMOD_NONE,
         [](VaApp& app) {
             EXPECT_EQ(app.screenDialog, panel::ScreenDialog::Load);
             EXPECT_EQ(app.patches.pages.pendingAction, Action::Load);
         }},
        {"F7 starts an export", SDL_SCANCODE_F7, KMOD_NONE,
         [](VaApp& app) {
             EXPECT_EQ(app.screenDialog, panel::ScreenDialog::Export);
             EXPECT_TRUE(app.audioExport.exportRecording);
         }},
        {"page up", SDL_SCANCODE_PAGEUP, KMOD_NONE,
         [](VaApp& app) { EXPECT_EQ(app.sequencer.screen.selectedStep, 18); }},
        {"page down", SDL_SCANCODE_PAGEDOWN, KMOD_NONE,
         [](VaApp& app) { EXPECT_EQ(app.sequencer.screen.selectedStep, 18); }},
        {"right", SDL_SCANCODE_RIGHT, KMOD_NONE,
         [](VaApp& app) { EXPECT_EQ(app.sequencer.screen.selectedStep, 3); }},
        {"left", SDL_SCANCODE_LEFT, KMOD_NONE,
         [](VaApp& app) { EXPECT_EQ(app.sequencer.screen.selectedStep, 1); }},
        {"up", SDL_SCANCODE_UP, KMOD_NONE,
         [](VaApp& app) { EXPECT_EQ(app.synth.sequenceStep(2).note, 65); }},
        {"shift up", SDL_SCANCODE_UP, KMOD_RSHIFT,
         [](VaApp& app) { EXPECT_EQ(app.synth.sequenceStep(2).note, 76); }},
        {"shift down", SDL_SCANCODE_DOWN, KMOD_LSHIFT,
         [](VaApp& app) { EXPECT_EQ(app.synth.sequenceStep(2).note, 52); }},
        {"ctrl q plays C4", SDL_SCANCODE_Q, KMOD_LCTRL,
         [](VaApp& app) {
             // Control doesn't turn Q into a quit: the key still plays, and its note is remembered
             // under its scancode.
             EXPECT_TRUE(app.running);
             EXPECT_EQ(app.keyboardNotes[SDL_SCANCODE_Q], 60);
         }},
        {"gui q quits", SDL_SCANCODE_Q, KMOD_RGUI,
         [](VaApp& app) {
             EXPECT_FALSE(app.running);
             EXPECT_TRUE(
                 app.sequencer.screen.clearArmed);  // quitting is the one key that leaves it armed
         }},
        {"an unmapped key does nothing", SDL_SCANCODE_F12, KMOD_NONE,
         [](VaApp& app) {
             // Even a key with no command of its own cancels an armed clear.
             EXPECT_EQ(app.status.text, "");
             EXPECT_FALSE(app.sequencer.screen.clearArmed);
         }},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new application for each key, since many of them change the page, the pattern or the
        // pending action.
        auto app = makeApp();
        // With 32 steps there are two pages, so page up and page down both take step 2 to step 18.
        // One goes there directly and the other wraps.
        app->synth.setSequenceLength(32);
        app->sequencer.selectSequenceStep(2);
        // Note 64 is the start for the arrow keys: up gives 65, and with shift an octave up gives
        // 76 and an octave down 52.
        app->synth.setSequenceStepNote(2, 64, 100);
        app->handleKeyDown(keyEvent(SDL_SCANCODE_W));
        // Emptied last, so that words left by the preparation can't pass for the tested key's.
        app->status.text = "";
        // Armed by hand without a CLEAR press, so that the checks can see which keys cancel it.
        app->sequencer.screen.clearArmed = true;
        app->handleKeyDown(keyEvent(c.scancode, c.mod));
        c.check(*app);
    }
}

TEST(KeyBindings, RepeatsDoNothingButCancelTheClear) {
    auto app = makeApp();
    app->sequencer.screen.clearArmed = true;
    // A repeat comes from a key held down. If it counted as a press, a held space bar would keep
    // starting and stopping the pattern.
    app->handleKeyDown(keyEvent(SDL_SCANCODE_SPACE, KMOD_NONE, true));
    EXPECT_FALSE(app->synth.running);
    EXPECT_FALSE(app->sequencer.screen.clearArmed);
}

TEST(KeyBindings, NameEntry) {
    TemporaryHome home;
    auto app = makeApp();
    // Armed first so that opening the name entry has a pending action to drop.
    app->armPatchAction(Action::Save);
    app->handleMouseDown(press(700, 80));  // home page: a press on the screen starts naming
    EXPECT_TRUE(app->patches.pages.namingPatch);
    EXPECT_EQ(app->screenDialog, panel::ScreenDialog::Patch);
    EXPECT_EQ(app->patches.pages.pendingAction, Action::None);
    EXPECT_EQ(app->status.text, "TYPE PATCH NAME // ENTER TO KEEP");
    type(*app, "Bass 1");
    // Typed text is added to the name already there; nothing is replaced until it is erased.
    EXPECT_EQ(app->patches.pages.patchName, "INIT VABass 1");
    // Outside the name entry F5 arms a save and Q plays a note, so both checks below would fail if
    // either key got through.
    app->handleKeyDown(keyEvent(SDL_SCANCODE_F5));  // no commands and no notes while typing
    app->handleKeyDown(keyEvent(SDL_SCANCODE_Q));
    EXPECT_EQ(app->patches.pages.pendingAction, Action::None);
    EXPECT_FALSE(app->synth.voice(0).active);
    type(*app, "\xC3\xA9\x01 x");  // é and a control byte are dropped
    EXPECT_EQ(app->patches.pages.patchName, "INIT VABass 1 x");
    // The name is 15 bytes long here, so only the first seven letters fit within 22 and the rest
    // are dropped.
    type(*app, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(app->patches.pages.patchName, "INIT VABass 1 xabcdefg");  // 22 bytes
    // More erases than the name has characters: the surplus ones must leave an empty name as it
    // is.
    for (int i = 0; i < 30; ++i)
        app->handleKeyDown(keyEvent(SDL_SCANCODE_BACKSPACE));
    EXPECT_EQ(app->patches.pages.patchName, "");
    // Return on an empty name puts the default one back, closes the entry and returns to the home
    // page.
    app->handleKeyDown(keyEvent(SDL_SCANCODE_RETURN));
    EXPECT_EQ(app->patches.pages.patchName, "INIT VA");
    EXPECT_FALSE(app->patches.pages.namingPatch);
    EXPECT_EQ(app->screenDialog, panel::ScreenDialog::Home);
    EXPECT_EQ(app->status.text, "PATCH NAME READY // PRESS SAVE TWICE");
    type(*app, "IGNORED");  // text only counts while naming
    EXPECT_EQ(app->patches.pages.patchName, "INIT VA");

    app->beginPatchName();
    app->handleKeyDown(keyEvent(SDL_SCANCODE_BACKSPACE));
    // While naming, Escape closes the entry instead of being panic.
    app->handleKeyDown(keyEvent(SDL_SCANCODE_ESCAPE));  // Escape keeps what was typed
    EXPECT_EQ(app->patches.pages.patchName, "INIT V");
    EXPECT_FALSE(app->patches.pages.namingPatch);
}

TEST(KeyBindings, TheStatusScreenActsByPage) {
    TemporaryHome home;
    auto app = makeApp();
    // The page is set directly, so each press is judged by the page alone and not by how it was
    // reached.
    app->screenDialog = panel::ScreenDialog::Patch;
    // The left third goes to the previous slot and the right third to the next. Both wrap: 0 to 15
    // here, then 15 to 0.
    app->handleMouseDown(press(600, 80));  // left third
    EXPECT_EQ(app->patches.pages.patchSlot, 15);
    app->handleMouseDown(press(900, 80));  // right third
    EXPECT_EQ(app->patches.pages.patchSlot, 0);
    app->handleMouseDown(press(632, 80));  // x − 494 = 138: still the left third
    EXPECT_EQ(app->patches.pages.patchSlot, 15);
    app->handleMouseDown(press(700, 80));  // centre
    EXPECT_TRUE(app->patches.pages.namingPatch);
    // Closed by hand, so that the last check in this test can only pass if its own press opens the
    // entry again.
    app->patches.pages.namingPatch = false;

    app->screenDialog = panel::ScreenDialog::Save;
    // The same spot as the centre press above, but on this page it arms the save instead of
    // opening the name entry.
    app->handleMouseDown(press(700, 80));
    EXPECT_EQ(app->patches.pages.pendingAction, Action::Save);
    app->screenDialog = panel::ScreenDialog::Load;
    // The save is still pending, and pressing on the load page replaces it rather than confirming
    // anything.
    app->handleMouseDown(press(700, 80));
    EXPECT_EQ(app->patches.pages.pendingAction, Action::Load);
    app->screenDialog = panel::ScreenDialog::Export;
    app->handleMouseDown(press(700, 80));
    EXPECT_TRUE(app->audioExport.exportRecording);
    app->screenDialog = static_cast<panel::ScreenDialog>(9);  // above 5: as home
    app->handleMouseDown(press(700, 80));
    EXPECT_TRUE(app->patches.pages.namingPatch);
}

TEST(KeyBindings, HeaderButtonsTransportAndTheTempoKnob) {
    TemporaryHome home;
    auto app = makeApp();
    // The first header button steps back one slot, from 0 to 15, and shows the patch page.
    app->handleMouseDown(press(1000, 50));
    EXPECT_EQ(app->screenDialog, panel::ScreenDialog::Patch);
    EXPECT_EQ(app->patches.pages.patchSlot, 15);
    app->handleMouseDown(press(1200, 50));
    EXPECT_EQ(app->screenDialog, panel::ScreenDialog::Save);
    EXPECT_EQ(app->patches.pages.pendingAction, Action::Save);
    // The pending save gives way to the load, as only one action can be pending at a time.
    app->handleMouseDown(press(1300, 50));
    EXPECT_EQ(app->patches.pages.pendingAction, Action::Load);
    app->handleMouseDown(press(1441, 123));
    EXPECT_EQ(app->screenDialog, panel::ScreenDialog::Export);
    EXPECT_TRUE(app->audioExport.exportRecording);
    // An index past the buttons must leave the page as it was.
    app->activateHeaderButton(7);  // no such button
    EXPECT_EQ(app->screenDialog, panel::ScreenDialog::Export);

    // One pixel below the knob's edge, and tried before the hit at 778: once a press has landed,
    // dragActive stays set and a miss would no longer show.
    app->handleMouseDown(press(79, 779));
    EXPECT_EQ(app->controls.dragActive, 0);
    app->handleMouseDown(press(79, 778));
    EXPECT_EQ(app->controls.dragActive, 1);
    EXPECT_EQ(app->controls.dragSection, VaApp::Section::Tempo);

    app->handleMouseDown(press(150, 700));
    EXPECT_TRUE(app->synth.running);
    app->handleMouseDown(press(200, 700));
    EXPECT_TRUE(app->synth.recording);
    app->handleMouseDown(press(320, 700));
    EXPECT_EQ(app->synth.sequenceLength, 32);
    EXPECT_EQ(app->status.text, "SEQUENCE LENGTH // 32 STEPS");
    // This first press arms the clear. The right click that follows on the same spot must neither
    // confirm it nor cancel it.
    app->handleMouseDown(press(260, 700));
    EXPECT_TRUE(app->sequencer.screen.clearArmed);
    app->handleMouseDown(press(260, 700, SDL_BUTTON_RIGHT));  // right clicks do nothing at all
    EXPECT_TRUE(app->sequencer.screen.clearArmed);
    app->handleMouseDown(press(255, 700));  // outside CLEAR (drawn wider than it reacts)
    EXPECT_FALSE(app->sequencer.screen.clearArmed);
    // Nothing is checked afterwards; the press only has to pass through without finding a target.
    app->handleMouseDown(press(500, 500));  // no region, no knob
    // A click count of two makes this a double click, which turns on the empty first step with C4.
    app->handleMouseDown(press(460, 700, SDL_BUTTON_LEFT, 2));
    EXPECT_EQ(app->synth.sequenceStep(0).note, 60);
    // A press on a filter knob takes the drag over from the tempo knob pressed earlier.
    app->handleMouseDown(press(947, 272));
    EXPECT_EQ(app->controls.dragSection, VaApp::Section::Filter);
}

}  // namespace
