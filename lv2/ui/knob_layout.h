// Where each parameter's knob sits on the panel's logical canvas, in the port table's order
// (which is the panel's), and the drag travel that turns it from end to end.
#pragma once

#include <cstdint>

#include "audio/va_parameter.h"
#include "panel/panel_geometry.h"

namespace editor {

// The knob of parameter port i (port kFirstParameterPort + i).
const panel::KnobSpot& knobOfPortIndex(int index);
// The parameter port index whose knob holds the logical point, or −1.
int portIndexAt(int x, int y);
// Pixels of vertical drag from one end of the knob's range to the other.
float dragTravel(int index);

}  // namespace editor
