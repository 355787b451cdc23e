// The panel's gestures alone: plain pointer events on a view give the commands a user means.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/panel_geometry.h"
#include "panel/panel_gestures.h"

namespace {

using audio::VaParameter;
using panel::PanelButton;
using panel::PanelCommand;
using panel::PointerEvent;
using Kind = PanelCommand::Kind;

// Button 1 is the primary one; the cases below show that presses of 2 and 3 give no commands.
PointerEvent down(int x, int y, int clicks = 1, int button = 1) {
    PointerEvent event;
    event.kind = PointerEvent::Kind::Down;
    event.x = x;
    event.y = y;
    event.clicks = clicks;
    event.button = button;
    return event;
}

PointerEvent move(int x, int y, bool held = true) {
    PointerEvent event;
    event.kind = PointerEvent::Kind::Move;
    event.x = x;
    event.y = y;
    // A knob turns only when a press has grabbed it and the move also says the button is held.
    event.primaryHeld = held;
    return event;
}

PointerEvent up(int x, int y) {
    PointerEvent event;
    event.kind = PointerEvent::Kind::Up;
    event.x = x;
    event.y = y;
    return event;
}

PointerEvent wheel(int x, int y, int notches, bool shift = false) {
    PointerEvent event;
    event.kind = PointerEvent::Kind::Wheel;
    event.x = x;
    event.y = y;
    // Over the sequencer screen only the sign counts: 3 notches transpose by 1, and −1 with shift
    // by −12. Over a knob the number itself is passed on, so −2 stays −2.
    event.wheel = notches;
    event.shift = shift;
    return event;
}

// What a command must say; fields a kind does not use are not compared.
struct Expected {
    // The kind has no default and comes first; the rest have defaults, so the helpers below can
    // stop at the last field they need. VaParameter::Count stands for no synth parameter, which is
    // also what the tempo knob's commands carry.
    Kind kind;
    VaParameter parameter = VaParameter::Count;
    float value = 0.0f;
    PanelButton button = PanelButton::Patch;
    int step = 0;
    int amount = 0;
};

Expected touch(VaParameter parameter, float value) {
    return {Kind::TouchParameter, parameter, value};
}
Expected set(VaParameter parameter, float value) {
    return {Kind::SetParameter, parameter, value};
}
Expected release(VaParameter parameter) {
    return {Kind::ReleaseParameter, parameter};
}
Expected press(PanelButton button) {
    return {Kind::PressButton, VaParameter::Count, 0.0f, button};
}
Expected unpress(PanelButton button) {
    return {Kind::ReleaseButton, VaParameter::Count, 0.0f, button};
}
Expected withStep(Kind kind, int step) {
    Expected e{kind};
    e.step = step;
    return e;
}
Expected withAmount(Kind kind, int amount, VaParameter parameter = VaParameter::Count) {
    Expected e{kind, parameter};
    e.amount = amount;
    return e;
}

struct Case {
    std::string name;
    std::vector<PointerEvent> events;
    std::vector<Expected> expected;
    // The first flag lets the wheel turn knobs, the second lets a double click restore a knob's
    // initial value. Both are off unless a case sets them.
    panel::PanelGestures::Options options = {};
    // Steps count from 0, so a length of 16 ends at step 15 and step 20 exists only in the case
    // with 32.
    int sequenceLength = 16;
    int sequencePage = 0;
};

TEST(PanelGestures, PointerEventsGiveTheirCommands) {
    // From 0.5, dragging this knob up 26 pixels adds 0.1, which makes 260 pixels the full range.
    // The 400 pixels below the start run past the end and are held at 0.
    const panel::KnobSpot cutoff = panel::kFilterKnobs[0];
    // The small knob needs 19 pixels for the same 0.1.
    const panel::KnobSpot mix = panel::kDelayKnobs[2];
    // The tempo knob reports a touch as a position from 0 to 1 but sets BPM: 19 pixels take it
    // from 0.5 to 0.6, and 30 + 270 × 0.6 = 192.
    const panel::KnobSpot tempo = panel::kTempoKnob;
    // With the reset option on, a double click's touch already carries this default, not the 0.5
    // shown before.
    const float cutoffDefault = audio::kParameterDefaults[int(VaParameter::FilterCutoff)];
    // This is x = 713, ten pixels into the fifth column when columns are 63 wide. Page numbers
    // start at 0, so page 1 adds 16 steps to column index 4 and gives step 20.
    const int column20 = 451 + 63 * 4 + 10;  // the fifth column: step 20 on the second page
    const std::vector<Case> cases = {
        {"a drag on the cutoff knob, up then past the bottom",
         {down(cutoff.x, cutoff.y), move(cutoff.x, cutoff.y - 26), move(cutoff.x, cutoff.y + 400),
          up(cutoff.x, cutoff.y + 400)},
         {touch(VaParameter::FilterCutoff, 0.5f), set(VaParameter::FilterCutoff, 0.6f),
          set(VaParameter::FilterCutoff, 0.0f), release(VaParameter::FilterCutoff)}},
        {"a small knob turns faster than the big one",
         {down(mix.x, mix.y), move(mix.x, mix.y - 19)},
         {touch(VaParameter::DelayMix, 0.5f), set(VaParameter::DelayMix, 0.6f)}},
        {"a move without the button held, or without a grab, does nothing",
         {move(cutoff.x, 10, true), down(cutoff.x, cutoff.y), move(cutoff.x, 10, false)},
         {touch(VaParameter::FilterCutoff, 0.5f)}},
        {"the tempo knob sets the tempo in BPM",
         {down(tempo.x, tempo.y), move(tempo.x, tempo.y - 19)},
         {touch(VaParameter::Count, 0.5f),
          {Kind::SetTempo, VaParameter::Count, 30.0f + 270.0f * 0.6f}}},
        {"the header buttons",
         {down(1000, 60), up(1000, 60), down(1100, 60), down(1200, 60), down(1300, 60),
          down(1400, 60)},
         {press(PanelButton::Patch), unpress(PanelButton::Patch), press(PanelButton::Midi),
          press(PanelButton::Save), press(PanelButton::Load), press(PanelButton::Export)}},
        {"the transport buttons",
         {down(160, 720), down(220, 720), down(280, 720), down(340, 720)},
         {press(PanelButton::Run), press(PanelButton::Record), press(PanelButton::Clear),
          press(PanelButton::Length)}},
        {"only the primary button presses",
         {down(1000, 60, 1, 3), down(cutoff.x, cutoff.y, 1, 2)},
         {}},
        {"the status screen's three touch areas",
         {down(500, 60), down(700, 60), down(900, 60)},
         {withAmount(Kind::PressStatusScreen, 0), withAmount(Kind::PressStatusScreen, 1),
          withAmount(Kind::PressStatusScreen, 2)}},
        {"a click on the sequencer screen selects, a double click also toggles",
         {down(column20, 720), down(column20, 720, 2)},
         {withStep(Kind::SelectStep, 20), withStep(Kind::SelectStep, 20),
          withStep(Kind::ToggleStep, 20)},
         {},
         32,
         1},
        {"a step beyond the sequence's length is not there",
         {down(column20, 720, 2)},
         {},
         {},
         16,
         1},
        {"the wheel over the sequencer screen transposes the selected step",
         {wheel(900, 720, 3), wheel(900, 720, -1, true)},
         {withAmount(Kind::TransposeStep, 1), withAmount(Kind::TransposeStep, -12)}},
        {"the wheel over a knob only when turned on", {wheel(cutoff.x, cutoff.y, 2)}, {}},
        {"the wheel over a knob turns it by notches",
         {wheel(cutoff.x, cutoff.y, -2), wheel(tempo.x, tempo.y, 1)},
         {withAmount(Kind::TurnParameter, -2, VaParameter::FilterCutoff),
          withAmount(Kind::TurnParameter, 1, VaParameter::Count)},
         {true, false}},
        {"a double click returns a knob to its initial value when turned on",
         {down(cutoff.x, cutoff.y, 2), up(cutoff.x, cutoff.y)},
         {touch(VaParameter::FilterCutoff, cutoffDefault),
          set(VaParameter::FilterCutoff, cutoffDefault), release(VaParameter::FilterCutoff)},
         {false, true}},
        {"without it a double click grabs the knob as it is",
         {down(cutoff.x, cutoff.y, 2)},
         {touch(VaParameter::FilterCutoff, 0.5f)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel::PanelView view;
        // The middle leaves room to turn both ways. Commands are not applied back to the view, so
        // it still reads 0.5 after a SetParameter of 0.6.
        for (float& value : view.parameters)
            value = 0.5f;
        // Puts the tempo at 165 BPM, the middle of its range, to match the other knobs.
        view.tempo = 30.0f + 270.0f * 0.5f;
        view.sequenceLength = c.sequenceLength;
        view.sequencePage = c.sequencePage;
        // Each case gets a new object because it remembers a drag between events, and several
        // cases end without letting go.
        panel::PanelGestures gestures;
        gestures.setOptions(c.options);
        std::vector<PanelCommand> given;
        for (const PointerEvent& event : c.events) {
            PanelCommand out[panel::PanelGestures::kMaxCommands];
            // One event can give several commands, such as a select and a toggle for a double
            // click on a step; they are collected in the order given.
            const int count = gestures.handle(event, view, out, panel::PanelGestures::kMaxCommands);
            given.insert(given.end(), out, out + count);
        }
        // Stops the test on a difference in length, since the loop below uses the same index for
        // both lists.
        ASSERT_EQ(given.size(), c.expected.size());
        for (std::size_t i = 0; i < given.size(); ++i) {
            SCOPED_TRACE(i);
            const Expected& e = c.expected[i];
            const PanelCommand& g = given[i];
            // Must match before the fields are compared, because the kind decides which fields
            // mean anything.
            ASSERT_EQ(g.kind, e.kind);
            // There is no default branch, so a compiler that warns about unhandled enumerators
            // points here when a kind is added.
            switch (e.kind) {
                case Kind::TouchParameter:
                case Kind::SetParameter:
                case Kind::SetTempo:
                    EXPECT_EQ(g.parameter, e.parameter);
                    // Floats near 192 lie about 1.5e-5 apart, so for the tempo this tolerance
                    // accepts only the very same float.
                    EXPECT_NEAR(g.value, e.value, 1e-5f);
                    break;
                case Kind::ReleaseParameter:
                    EXPECT_EQ(g.parameter, e.parameter);
                    break;
                case Kind::TurnParameter:
                    EXPECT_EQ(g.parameter, e.parameter);
                    EXPECT_EQ(g.amount, e.amount);
                    break;
                case Kind::PressButton:
                case Kind::ReleaseButton:
                    EXPECT_EQ(g.button, e.button);
                    break;
                case Kind::SelectStep:
                case Kind::ToggleStep:
                    EXPECT_EQ(g.step, e.step);
                    break;
                case Kind::PressStatusScreen:
                case Kind::TransposeStep:
                case Kind::MoveSelection:
                case Kind::ShowPage:
                    EXPECT_EQ(g.amount, e.amount);
                    break;
                case Kind::ClearStep:
                case Kind::Phrase:
                case Kind::AcceptName:
                case Kind::CancelName:
                case Kind::EraseNameCharacter:
                    break;  // the keys' commands: not given by the pointer
            }
        }
    }
}

// The caller's array bounds what is written.
TEST(PanelGestures, NeverWritesPastTheCallersArray) {
    panel::PanelGestures gestures;
    // With the reset option on, the double click below wants to give two commands, a touch and a
    // set.
    gestures.setOptions({false, true});
    panel::PanelView view;
    PanelCommand out[1];
    const panel::KnobSpot cutoff = panel::kFilterKnobs[0];
    // The result counts the commands written, not those wanted: the touch comes first and fits,
    // and the set is dropped.
    EXPECT_EQ(gestures.handle(down(cutoff.x, cutoff.y, 2), view, out, 1), 1);
    EXPECT_EQ(out[0].kind, Kind::TouchParameter);
    // Even with no room for the release command, letting go ends the drag, so the knob does not
    // stay grabbed. The pointer need not be over the knob for this.
    EXPECT_EQ(gestures.handle(up(0, 0), view, out, 0), 0);
    EXPECT_FALSE(gestures.isDragging());
}

}  // namespace
