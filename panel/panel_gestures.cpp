// The press order matters where areas could both claim a point: the status screen and the header
// buttons first, a double click on a knob before the knob's grab, the tempo knob, the transport,
// the sequencer screen, then the parameter knobs.
#include "panel/panel_gestures.h"

#include <algorithm>

#include "panel/panel_geometry.h"

namespace panel {

namespace {

using audio::VaParameter;

// Appends a command when there is room; returns how many were written (0 or 1).
int put(PanelCommand* out, int capacity, int at, const PanelCommand& command) {
    // A full buffer drops the command, but the gesture's own state changes all the same, so a
    // caller with too little room misses commands without any sign of it.
    if (at >= capacity) return 0;
    out[at] = command;
    return 1;
}

PanelCommand knobCommand(PanelCommand::Kind kind, const KnobAddress& knob) {
    PanelCommand command;
    command.kind = kind;
    command.knob = knob;
    command.parameter = parameterForKnob(knob);
    return command;
}

// Brings the state to the 0..1 scale that drags work on: 165 BPM becomes (165 - 30) / 270 = 0.5.
// Count is caught before it can index the parameters.
float knobValue(const KnobAddress& knob, const PanelView& view) {
    if (knob.section == Section::Tempo) return (view.tempo - kMinimumTempo) / kTempoSpan;
    const VaParameter parameter = parameterForKnob(knob);
    return parameter == VaParameter::Count ? 0.0f : view.parameters[int(parameter)];
}

}  // namespace

int PanelGestures::handle(const PointerEvent& event, const PanelView& view, PanelCommand* out,
                          int capacity) {
    switch (event.kind) {
        case PointerEvent::Kind::Down:
            return press(event, view, out, capacity);
        case PointerEvent::Kind::Move:
            // A move without the primary button gives nothing but does not end the drag; that
            // takes an Up event or release().
            if (!event.primaryHeld || !dragging) return 0;
            return dragTo(event.y, out, capacity);
        case PointerEvent::Kind::Up: {
            int count = 0;
            if (dragging) {
                count += put(out, capacity, count,
                             knobCommand(PanelCommand::Kind::ReleaseParameter, drag.knob));
                dragging = false;
            }
            // The release names the button that was pressed, wherever the pointer is by now, so
            // each press of a button is paired with its release.
            if (buttonHeld) {
                PanelCommand command;
                command.kind = PanelCommand::Kind::ReleaseButton;
                command.button = heldButton;
                count += put(out, capacity, count, command);
                buttonHeld = false;
            }
            return count;
        }
        case PointerEvent::Kind::Wheel:
            return wheel(event, out, capacity);
    }
    return 0;
}

int PanelGestures::press(const PointerEvent& event, const PanelView& view, PanelCommand* out,
                         int capacity) {
    if (event.button != 1) return 0;
    const int x = event.x;
    const int y = event.y;
    PanelCommand command;
    const int area = statusScreenAreaAt(x, y);
    if (area >= 0) {
        command.kind = PanelCommand::Kind::PressStatusScreen;
        command.amount = area;
        return put(out, capacity, 0, command);
    }
    PanelButton button = PanelButton::Patch;
    // Reads button by reference, so it must run after a hit test has filled it in.
    auto pressButton = [&] {
        command.kind = PanelCommand::Kind::PressButton;
        command.button = button;
        buttonHeld = true;
        heldButton = button;
        return put(out, capacity, 0, command);
    };
    if (headerButtonAt(x, y, button)) return pressButton();
    KnobAddress knob;
    // Without a knob under the pointer a double click falls through to the tests below, where the
    // sequencer screen gives it a meaning of its own.
    if (chosen.doubleClickResetsKnobs && event.clicks >= 2 && knobOrTempoAt(x, y, knob)) {
        // The press goes on as a drag from the initial value.
        const int count = touch(knob, y, initialKnobValue(knob), out, capacity);
        // Touching only reports the value; a drag to the same height adds the command that sets
        // it. For the tempo knob that is SetTempo with 30 + 270 * 0.333 = 120 BPM.
        return count + dragTo(y, out + count, capacity - count);
    }
    if (tempoKnobAt(x, y)) {
        const KnobAddress tempo = {Section::Tempo, 0, 0};
        return touch(tempo, y, knobValue(tempo, view), out, capacity);
    }
    if (transportButtonAt(x, y, button)) return pressButton();
    if (sequencerScreenAt(x, y)) {
        const int step = stepAt(x, view.sequencePage);
        // Columns past the end of the sequence are dead: with a length of 20, page 1 answers for
        // steps 16 to 19 and ignores step 20.
        if (step >= view.sequenceLength) return 0;
        command.kind = PanelCommand::Kind::SelectStep;
        command.step = step;
        int count = put(out, capacity, 0, command);
        // The step is selected first, then toggled. A third quick click also counts here and
        // toggles it again.
        if (event.clicks >= 2) {
            command.kind = PanelCommand::Kind::ToggleStep;
            count += put(out, capacity, count, command);
        }
        return count;
    }
    // Starts from the value in the view, so grabbing a knob does not make it jump.
    if (knobAt(x, y, knob)) return touch(knob, y, knobValue(knob, view), out, capacity);
    return 0;
}

int PanelGestures::wheel(const PointerEvent& event, PanelCommand* out, int capacity) {
    const SDL_Point point = {event.x, event.y};
    PanelCommand command;
    if (SDL_PointInRect(&point, &kSequencerScreen) && event.wheel != 0) {
        const int unit = event.shift ? 12 : 1;  // one event is one unit, however far it scrolled
        command.kind = PanelCommand::Kind::TransposeStep;
        // Only the direction counts here: a wheel of 3 gives +1, and -2 with Shift gives -12. Over
        // a knob the full number of notches is passed on instead.
        command.amount = event.wheel > 0 ? unit : -unit;
        return put(out, capacity, 0, command);
    }
    KnobAddress knob;
    if (!chosen.wheelTurnsKnobs || event.wheel == 0 || !knobOrTempoAt(event.x, event.y, knob)) {
        return 0;
    }
    // Sends notches, not a value, and leaves the drag state alone.
    command = knobCommand(PanelCommand::Kind::TurnParameter, knob);
    command.amount = event.wheel;
    command.fine = event.shift;
    command.y = event.y;
    return put(out, capacity, 0, command);
}

int PanelGestures::touch(const KnobAddress& knob, int y, float value, PanelCommand* out,
                         int capacity) {
    grab(knob, y, value);
    PanelCommand command = knobCommand(PanelCommand::Kind::TouchParameter, knob);
    command.value = value;
    command.y = y;
    return put(out, capacity, 0, command);
}

void PanelGestures::grab(const KnobAddress& knob, int y, float startValue) {
    // Replaces any drag in progress. The height and value stay fixed until the next grab, as each
    // later position is measured from them.
    drag = {knob, y, startValue};
    dragging = true;
}

// The position is absolute relative to the grab: moving back returns the value.
PanelCommand dragCommand(const KnobAddress& knob, int startY, float startValue, int y) {
    const float travel = knobTravel(knob);
    // Heights grow downwards, so moving up raises the value: the cutoff knob grabbed at 0.5 and
    // moved up 52 pixels gives 0.5 + 52 / 260 = 0.7. Only the result is clamped, so a pointer that
    // overshoots the end must come back by the excess before the knob turns again.
    const float value =
        std::clamp(startValue + static_cast<float>(startY - y) / travel, 0.0f, 1.0f);
    PanelCommand command;
    if (knob.section == Section::Tempo) {
        command = knobCommand(PanelCommand::Kind::SetTempo, knob);
        command.value = kMinimumTempo + kTempoSpan * value;
    } else {
        command = knobCommand(PanelCommand::Kind::SetParameter, knob);
        command.value = value;
    }
    command.y = y;
    return command;
}

int PanelGestures::dragTo(int y, PanelCommand* out, int capacity) const {
    // Does not look at dragging: after a release it still answers for the last knob grabbed, so
    // callers check isDragging first.
    return put(out, capacity, 0, dragCommand(drag.knob, drag.startY, drag.startValue, y));
}

}  // namespace panel
