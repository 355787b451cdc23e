// The panel's keys alone: the sequencer's editing keys and the patch-name entry give their
// commands, and every other key is left to the caller.
#include <gtest/gtest.h>

#include <string>

#include "panel/panel_keys.h"

namespace {

using Key = panel::KeyEvent::Key;
using Kind = panel::PanelCommand::Kind;

// Each row sends one key event and one view to keyCommands, which returns how many commands it
// wrote into out. The view's namingPatch decides what a key means: Return gives nothing while
// editing steps but accepts the name while naming.
TEST(PanelKeys, EditingKeysAndNameEntryGiveTheirCommands) {
    struct Case {
        Key key;
        bool shift;
        bool naming;
        int count;  // 0: not the panel's key, or nothing to do
        Kind kind;
        int amount;
    };
    // Shift widens a transpose from 1 to 12 in either direction. Rows with count 0 carry ClearStep
    // and 0 only as filler, since the loop never reads them.
    const Case cases[] = {
        {Key::Up, false, false, 1, Kind::TransposeStep, 1},
        {Key::Up, true, false, 1, Kind::TransposeStep, 12},
        {Key::Down, false, false, 1, Kind::TransposeStep, -1},
        {Key::Down, true, false, 1, Kind::TransposeStep, -12},
        {Key::Right, false, false, 1, Kind::MoveSelection, 1},
        {Key::Left, false, false, 1, Kind::MoveSelection, -1},
        {Key::PageDown, false, false, 1, Kind::ShowPage, 1},
        {Key::PageUp, false, false, 1, Kind::ShowPage, -1},
        {Key::Delete, false, false, 1, Kind::ClearStep, 0},
        {Key::Backspace, false, false, 1, Kind::ClearStep, 0},
        {Key::Tab, false, false, 1, Kind::Phrase, 0},
        {Key::Space, false, false, 1, Kind::PressButton, 0},
        {Key::Escape, false, false, 0, Kind::ClearStep, 0},  // panic: the program's
        {Key::Return, false, false, 0, Kind::ClearStep, 0},
        {Key::Other, false, false, 0, Kind::ClearStep, 0},
        {Key::Return, false, true, 1, Kind::AcceptName, 0},
        {Key::Escape, false, true, 1, Kind::CancelName, 0},
        {Key::Backspace, false, true, 1, Kind::EraseNameCharacter, 0},
        {Key::Up, false, true, 0, Kind::ClearStep, 0},  // typing a name, the keys edit nothing
        {Key::Delete, false, true, 0, Kind::ClearStep, 0},
    };
    for (const Case& c : cases) {
        // Packs the row into one number: the remainder by 4 holds shift and naming, the quotient
        // the key. A remainder of 1 means naming without Shift.
        SCOPED_TRACE(static_cast<int>(c.key) * 4 + c.shift * 2 + c.naming);
        panel::PanelView view;
        view.namingPatch = c.naming;
        // Backspace needs a character to erase, or its naming row would give 0 commands.
        view.patchName = "PAD";
        panel::KeyEvent event;
        event.key = c.key;
        event.shift = c.shift;
        panel::PanelCommand out[1];
        ASSERT_EQ(panel::keyCommands(event, view, out, 1), c.count);
        if (c.count == 0) continue;
        EXPECT_EQ(out[0].kind, c.kind);
        EXPECT_EQ(out[0].amount, c.amount);
        // A held key's repeat is never a command.
        event.repeat = true;
        EXPECT_EQ(panel::keyCommands(event, view, out, 1), 0);
    }
    panel::PanelView view;
    panel::KeyEvent tab;
    tab.key = Key::Tab;
    tab.shift = true;
    panel::PanelCommand out[1];
    ASSERT_EQ(panel::keyCommands(tab, view, out, 1), 1);
    // Tab's direction travels in fine, not in amount.
    EXPECT_TRUE(out[0].fine);  // backwards
    view.namingPatch = true;   // nothing left to erase
    panel::KeyEvent erase;
    erase.key = Key::Backspace;
    EXPECT_EQ(panel::keyCommands(erase, view, out, 1), 0);
}

TEST(PanelKeys, TypedTextKeepsPrintableBytesUpToTheLimit) {
    // Space, 2 and x stay; the tab, the 0x7f and both bytes of the UTF-8 letter go.
    EXPECT_EQ(panel::typeIntoName("PAD", " 2\tx\x7f\xc3\xa9"), "PAD 2x");
    // The limit is 22 characters: 20 are there, B and C fit, D is dropped.
    EXPECT_EQ(panel::typeIntoName(std::string(20, 'A'), "BCD"), std::string(20, 'A') + "BC");
    // Null text leaves the name as it was.
    EXPECT_EQ(panel::typeIntoName("PAD", nullptr), "PAD");
}

}  // namespace
