// Pointer input on the panel turned into commands: what a press hits, and the gestures that go on
// after it (a knob dragged up and down, the wheel over a knob or over the sequencer screen, a
// double click). It holds the drag in progress and nothing else; the caller applies the commands
// to whatever owns the state, then draws the next view.
#pragma once

#include "audio/va_parameter.h"
#include "panel/panel_controls.h"
#include "panel/panel_view.h"

namespace panel {

// Plain pointer input at logical canvas coordinates (1536 × 864).
struct PointerEvent {
    enum class Kind { Down, Move, Up, Wheel };
    Kind kind = Kind::Down;
    int x = 0;
    int y = 0;
    int button = 1;            // 1 the primary (left) button; others press nothing
    bool primaryHeld = false;  // on a move: whether the primary button is held
    int clicks = 1;            // 2 and more for a double click
    int wheel = 0;             // notches, positive away from the user
    bool shift = false;
    bool ctrl = false;
};

// What the pointer's gestures and the panel's keys (panel_keys.h) ask of whoever owns the state.
struct PanelCommand {
    enum class Kind {
        TouchParameter,     // a knob was grabbed (knob, parameter, value 0..1 at the grab, y)
        SetParameter,       // a knob moved (knob, parameter, value 0..1)
        SetTempo,           // the tempo knob moved (value in BPM)
        ReleaseParameter,   // the knob was let go (knob, parameter)
        TurnParameter,      // the wheel over a knob: one unit per notch (knob, parameter, amount
                            // notches, fine with Shift); a selector moves to its next position
        PressButton,        // button
        ReleaseButton,      // button
        PressStatusScreen,  // amount: the touch area, 0 left, 1 centre, 2 right
        SelectStep,         // step
        ToggleStep,         // step: a note on an empty step, a rest on a filled one
        TransposeStep,      // amount semitones, on the selected step
        MoveSelection,      // amount: +1 the next step, −1 the previous one
        ShowPage,           // amount: +1 the next page, −1 the previous one
        ClearStep,          // the selected step becomes an empty rest
        Phrase,             // the phrase command; fine: backwards
        AcceptName,         // the patch name typed so far is kept
        CancelName,
        EraseNameCharacter,
    };
    Kind kind = Kind::TouchParameter;
    KnobAddress knob;  // the tempo knob has parameter Count
    audio::VaParameter parameter = audio::VaParameter::Count;
    float value = 0.0f;
    int y = 0;
    PanelButton button = PanelButton::Patch;
    int step = 0;
    int amount = 0;
    bool fine = false;
};

// The command a knob dragged from the pointer height startY and the value startValue gives at the
// height y: SetParameter, or SetTempo for the tempo knob.
PanelCommand dragCommand(const KnobAddress& knob, int startY, float startValue, int y);

class PanelGestures {
public:
    // The knob gestures a user can turn on.
    struct Options {
        bool wheelTurnsKnobs = false;
        bool doubleClickResetsKnobs = false;
    };
    // The most commands one event gives.
    static constexpr int kMaxCommands = 4;

    void setOptions(const Options& options) { chosen = options; }
    const Options& options() const { return chosen; }

    // Writes the commands an event gives into out (at most capacity of them) and returns their
    // number. The view is the state the event lands on: the knobs' values, the sequence's
    // length and the page shown.
    int handle(const PointerEvent& event, const PanelView& view, PanelCommand* out, int capacity);

    // A drag the owner begins by other means (a wheel turn, a knob it grabs itself): moves then
    // turn this knob.
    void grab(const KnobAddress& knob, int y, float startValue);
    // The command a drag gives at a pointer height (the grabbed knob set or the tempo set), into
    // out when capacity allows; the number written.
    int dragTo(int y, PanelCommand* out, int capacity) const;
    void release() { dragging = false; }
    bool isDragging() const { return dragging; }
    const KnobAddress& draggedKnob() const { return drag.knob; }

private:
    struct Drag {
        KnobAddress knob;
        int startY = 0;
        float startValue = 0.0f;
    };
    int press(const PointerEvent& event, const PanelView& view, PanelCommand* out, int capacity);
    int wheel(const PointerEvent& event, PanelCommand* out, int capacity);
    int touch(const KnobAddress& knob, int y, float value, PanelCommand* out, int capacity);

    Options chosen;
    Drag drag;
    bool dragging = false;
    bool buttonHeld = false;
    PanelButton heldButton = PanelButton::Patch;
};

}  // namespace panel
