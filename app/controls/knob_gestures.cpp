// The wheel gesture settings.txt can turn on: the wheel turns the knob under the pointer as a drag
// does (touched, recorded by the recording rule, learned by MIDI learn, shown in the readout), by
// one unit a notch, or to a selector's next position.
#include "app/controls/control_surface.h"

namespace app {

namespace {

constexpr int kWheelPixels = 4;      // a notch turns the knob as far as a drag of this many pixels
constexpr int kFineWheelPixels = 1;  // with Shift
constexpr int kLongestWheelDrag = 400;

}  // namespace

bool ControlSurface::turnKnobAt(int x, int y, int notches, bool fine) {
    KnobAddress knob;
    if (notches == 0 || !panel::knobOrTempoAt(x, y, knob)) return false;
    turnKnob(knob, y, notches, fine);
    return true;
}

// Only the engine knows where a selector's stored value moves on: the drag goes on a few pixels
// at a time until the value read back changes. While the audio plays, each step is read back
// once the audio thread has applied it.
void ControlSurface::turnKnob(const KnobAddress& knob, int y, int notches, bool fine) {
    if (notches == 0) return;
    const float before = controlValue(knob.section, knob.row, knob.index);
    beginDrag(knob.section, knob.row, knob.index, y, before);
    // One notch is one unit however far it scrolled.
    const int direction = notches > 0 ? 1 : -1;
    const int pixels = fine ? kFineWheelPixels : kWheelPixels;
    for (int offset = pixels; offset <= kLongestWheelDrag; offset += pixels) {
        updateDrag(y - direction * offset);
        engine.settle();
        const float now = controlValue(knob.section, knob.row, knob.index);
        const bool atEnd = direction > 0 ? now >= 1.0f : now <= 0.0f;
        if (now != before || atEnd) break;
    }
    endDrag();
}

}  // namespace app
