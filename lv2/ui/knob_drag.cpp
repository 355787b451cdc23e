// Turning a knob by dragging, as the program's own panel does: up raises it.
#include "lv2/ui/knob_drag.h"

#include <algorithm>

#include "lv2/port_table.h"
#include "lv2/ui/knob_layout.h"

namespace editor {

// A drag runs from press through move to release, and parameter marks it: press sets it on a hit,
// while move and release return Nothing as long as it is −1.
KnobCommand KnobDrag::press(int x, int y, const EditorState& state) {
    const int index = portIndexAt(x, y);
    if (index < 0) return {};
    portIndex = index;
    parameter = audio::parameterIndex(plugin::kParameterPorts[index].parameter);
    startY = y;
    startValue = state.values[parameter];
    lastValue = startValue;
    return {KnobCommand::Kind::Touch, parameter, startValue};
}

// Measures from the press, not from the last move, so rounding does not build up: from 0.5 with a
// travel of 190, 19 pixels up give 0.6.
KnobCommand KnobDrag::move(int y) {
    if (parameter < 0) return {};
    const float value =
        std::clamp(startValue + float(startY - y) / dragTravel(portIndex), 0.0f, 1.0f);
    if (value == lastValue) return {};
    lastValue = value;
    return {KnobCommand::Kind::Set, parameter, value};
}

KnobCommand KnobDrag::release() {
    if (parameter < 0) return {};
    const KnobCommand command = {KnobCommand::Kind::Release, parameter, lastValue};
    parameter = -1;
    portIndex = -1;
    return command;
}

}  // namespace editor
