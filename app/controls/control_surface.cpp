/*
 * Maps knob addresses to engine parameters and keeps track of the one knob in hand. beginDrag
 * stores the address, the start height and the start value; updateDrag turns these and the new
 * height into a command, which apply carries out, and endDrag lets go. Values are read from the
 * engine's snapshot and changes are sent back through the engine link, so no second copy of a
 * parameter is kept here. beginDrag also opens an edit in the history that endDrag closes, so
 * every grab needs its release.
 */
#include "app/controls/control_surface.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/core/panel_names.h"

namespace app {

using audio::VaParameter;
using audio::VirtualAnalogSynth;

namespace {

// Both spans are added to the current tick, and each move sets a new deadline in place of the
// grab's.
constexpr std::uint32_t kReadoutAfterGrabMs = 4000;
constexpr std::uint32_t kReadoutAfterMoveMs = 3200;

}  // namespace

VaParameter ControlSurface::parameterForControl(Section section, int row, int index) const {
    return panel::parameterForKnob({section, row, index});
}

// Returns a 0 to 1 position. For the tempo this is the inverse of the mapping in setControlValue;
// a knob without a parameter reads 0.
float ControlSurface::controlValue(Section section, int row, int index) const {
    const host::EngineSnapshot& shown = engine.view();
    if (section == Section::Tempo) return (shown.tempo - kMinimumTempo) / kTempoSpan;
    const VaParameter parameter = parameterForControl(section, row, index);
    return parameter == VaParameter::Count ? 0.0f : shown.parameters[int(parameter)];
}

void ControlSurface::setControlValue(Section section, int row, int index, float value,
                                     bool record) {
    // Clamping before the branch also keeps the tempo between kMinimumTempo and kMinimumTempo plus
    // kTempoSpan.
    const float v = std::clamp(value, 0.0f, 1.0f);
    if (section == Section::Tempo) {
        engine.setTempo(kMinimumTempo + kTempoSpan * v);
        return;
    }
    const VaParameter parameter = parameterForControl(section, row, index);
    if (parameter == VaParameter::Count) return;
    // Has to be sent before the recording command, which carries no value of its own and relies on
    // this one having been applied.
    engine.setParameter(parameter, v);
    // The value read back is recorded, so quantised parameters record their stored position.
    if (record) engine.recordTurnAsStored(parameter, sequencer.screen.selectedStep);
}

// While running, a movement goes into the parameter's motion lane at the playing position;
// otherwise (and always for selectors) it becomes a lock on the playing or the selected step.
void ControlSurface::recordSelectedParameterLock(VaParameter parameter, float value) {
    engine.recordTurn(parameter, value, sequencer.screen.selectedStep);
}

void ControlSurface::beginDrag(Section section, int row, int index, int y, float startValue) {
    if (dragActive != 0) history.end();  // a knob grabbed while another is held: that one's done
    dragActive = 1;
    dragSection = section;
    dragRow = row;
    dragIndex = index;
    dragStartY = y;
    dragStartValue = startValue;
    gestures.grab({section, row, index}, y, startValue);
    if (section != Section::Tempo) {
        const VaParameter parameter = parameterForControl(section, row, index);
        if (parameter != VaParameter::Count) engine.touch(parameter);
    }
    readoutUntil = SDL_GetTicks() + kReadoutAfterGrabMs;
    // The label is built from the drag fields, so they must be set before this call.
    history.begin(controlReadoutLabel());
    if (onGrab) onGrab({section, row, index});
}

// A move of the knob in hand, however it is moved, as the panel's gestures move it.
void ControlSurface::updateDrag(int y) {
    apply(panel::dragCommand({dragSection, dragRow, dragIndex}, dragStartY, dragStartValue, y));
}

bool ControlSurface::apply(const panel::PanelCommand& command) {
    using Kind = panel::PanelCommand::Kind;
    const KnobAddress& knob = command.knob;
    switch (command.kind) {
        case Kind::TouchParameter:
            beginDrag(knob.section, knob.row, knob.index, command.y, command.value);
            return true;
        case Kind::SetParameter:
            setControlValue(knob.section, knob.row, knob.index, command.value, true);
            readoutUntil = SDL_GetTicks() + kReadoutAfterMoveMs;
            return true;
        // Here the value goes to the engine as the tempo itself, not as the 0 to 1 position that
        // setControlValue expects.
        case Kind::SetTempo:
            engine.setTempo(command.value);
            readoutUntil = SDL_GetTicks() + kReadoutAfterMoveMs;
            return true;
        case Kind::ReleaseParameter:
            endDrag();
            return true;
        case Kind::TurnParameter:
            turnKnob(knob, command.y, command.amount, command.fine);
            return true;
        default:
            return false;
    }
}

void ControlSurface::showTurned(const KnobAddress& knob, std::uint32_t untilTick) {
    if (dragActive != 0) return;  // a knob held with the mouse keeps the readout
    dragSection = knob.section;
    dragRow = knob.row;
    dragIndex = knob.index;
    readoutUntil = untilTick;
}

// With no knob in hand this only releases the gestures. The address fields stay as they are for
// the readout.
void ControlSurface::endDrag() {
    if (dragActive != 0) history.end();
    if (dragActive != 0 && dragSection != Section::Tempo) {
        const VaParameter parameter = parameterForControl(dragSection, dragRow, dragIndex);
        if (parameter != VaParameter::Count) engine.release(parameter);
    }
    dragActive = 0;
    gestures.release();
}

bool ControlSurface::knobAt(int x, int y, KnobAddress& knob) const {
    return panel::knobAt(x, y, knob);
}

bool ControlSurface::grabKnobAt(int x, int y) {
    KnobAddress knob;
    if (!knobAt(x, y, knob)) return false;
    beginDrag(knob.section, knob.row, knob.index, y,
              controlValue(knob.section, knob.row, knob.index));
    return true;
}

}  // namespace app
