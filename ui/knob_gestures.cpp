// The knob gestures settings.txt can turn on: the wheel turns the knob under the pointer, and a
// double click returns a knob to its initial value. Both move the knob as a drag does: touched,
// recorded by the recording rule, learned by MIDI learn, shown in the readout.
#include "ui/panel_names.h"
#include "ui/va_app.h"

namespace ui {

namespace {

constexpr float kInitialTempo = 120.0f;
constexpr int kWheelPixels = 4;      // a notch turns the knob as far as a drag of this many pixels
constexpr int kFineWheelPixels = 1;  // with Shift
constexpr int kLongestWheelDrag = 400;

}  // namespace

bool VaApp::knobOrTempoAt(int x, int y, KnobAddress& knob) const {
    if (pointInCircle(x, y, kTempoKnob.x, kTempoKnob.y, kTempoKnob.radius)) {
        knob = {Section::Tempo, 0, 0};
        return true;
    }
    return knobAt(x, y, knob);
}

bool VaApp::turnKnobAt(int x, int y, int notches, bool fine) {
    KnobAddress knob;
    if (notches == 0 || !knobOrTempoAt(x, y, knob)) return false;
    const float before = controlValue(knob.section, knob.row, knob.index);
    beginDrag(knob.section, knob.row, knob.index, y, before);
    // One notch is one unit however far it scrolled; a selector moves on to its next position.
    const int direction = notches > 0 ? 1 : -1;
    const int pixels = fine ? kFineWheelPixels : kWheelPixels;
    for (int offset = pixels; offset <= kLongestWheelDrag; offset += pixels) {
        updateDrag(y - direction * offset);
        const float now = controlValue(knob.section, knob.row, knob.index);
        const bool atEnd = direction > 0 ? now >= 1.0f : now <= 0.0f;
        if (now != before || atEnd) break;
    }
    endDrag();
    return true;
}

bool VaApp::resetKnobAt(int x, int y) {
    KnobAddress knob;
    if (!knobOrTempoAt(x, y, knob)) return false;
    float initial = (kInitialTempo - kMinimumTempo) / kTempoSpan;
    if (knob.section != Section::Tempo) {
        const int index =
            audio::parameterIndex(parameterForControl(knob.section, knob.row, knob.index));
        if (index < 0) return false;
        initial = audio::kParameterDefaults[index];
    }
    // The press goes on as a drag from the initial value.
    beginDrag(knob.section, knob.row, knob.index, y, initial);
    updateDrag(y);
    return true;
}

}  // namespace ui
