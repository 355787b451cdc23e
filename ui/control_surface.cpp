// The panel's controls as parameters: which parameter a control drives, grabbing a knob and
// turning it by vertical dragging, the one recording rule for knobs and MIDI controllers, and the
// two-line readout of the control last touched.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/panel_names.h"
#include "ui/va_app.h"

namespace ui {

using audio::VaParameter;
using audio::VirtualAnalogSynth;

namespace {

constexpr std::uint32_t kReadoutAfterGrabMs = 4000;

// Rounds to the nearest whole percent, halves away from zero: 0.125 gives 12.5 and reads "13%".
std::string percent(float value) {
    return std::to_string(std::lround(100.0f * value)) + "%";
}

// The sign is chosen from the rounded number, so 0.004 reads "0%" and not "+0%". Negative values
// get their minus from to_string.
std::string signedPercent(float value) {
    const long k = std::lround(100.0f * value);
    std::string text = k > 0 ? "+" : "";
    text += std::to_string(k);
    text += '%';
    return text;
}

std::string oneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Attack, decay and release: whole milliseconds without a space, else seconds.
std::string envelopeTime(double seconds) {
    if (seconds < 1.0) return std::to_string(std::lround(1000.0 * seconds)) + "MS";
    return oneDecimal(seconds) + "S";
}

// The enum's integer value is the index, so the names must stay in the order of VaLfoShape. An
// index outside the table falls back to the first name instead of reading past the array.
const char* lfoShapeName(audio::VaLfoShape shape) {
    static constexpr const char* kNames[] = {"SINE", "TRI", "SAW", "SQUARE", "S+H"};
    const int index = static_cast<int>(shape);
    return index >= 0 && index < 5 ? kNames[index] : "SINE";
}

// Indexed by the enum's integer value like the shape names; an index outside the table reads as
// CUTOFF.
const char* lfoDestinationName(audio::VaLfoDestination destination) {
    static constexpr const char* kNames[] = {"PITCH", "SHAPE", "PULSE", "CUTOFF",
                                             "AMP",   "PAN",   "DELAY"};
    const int index = static_cast<int>(destination);
    return index >= 0 && index < 7 ? kNames[index] : "CUTOFF";
}

// Three ranges: under half a cent reads as zero without a sign, up to one semitone reads in cents,
// and anything wider in whole semitones. So 0.5 gives "+50 CENT" and -7 gives "-7 ST". The limit
// of 1.001 keeps a float that lands just above one semitone in cents.
std::string tuneText(float semitones) {
    if (std::fabs(semitones) < 0.005f) return "0 CENT";
    std::string text = semitones > 0.0f ? "+" : "";
    if (std::fabs(semitones) <= 1.001f) {
        text += std::to_string(std::lround(100.0f * semitones));
        text += " CENT";
    } else {
        text += std::to_string(std::lround(semitones));
        text += " ST";
    }
    return text;
}

std::string oscillatorShapeName(float shape) {
    static constexpr const char* kNames[] = {"SAW", "PULSE", "TRI", "SINE", "SUPER", "METAL"};
    // Six shapes sit at even distances over 0 to 1, and the nearest one is named: 0.4 gives 2,
    // TRI, while 0.5 gives 2.5, which rounds up to 3, SINE. The clamps keep the index inside the
    // table.
    const long index = std::clamp(std::lround(5.0f * std::clamp(shape, 0.0f, 1.0f)), 0L, 5L);
    return kNames[index];
}

// The rounding to whole hertz comes before the unit is chosen, so 999.6 becomes 1000 and reads "1
// KHZ". The division then drops the remainder: 1999 also reads "1 KHZ".
std::string cutoffText(float control) {
    const long hertz = std::lround(VirtualAnalogSynth::cutoffFrequency(control));
    if (hertz <= 999) return std::to_string(hertz) + " HZ";
    return std::to_string(hertz / 1000) + " KHZ";
}

// The delay truncates to milliseconds and writes a space.
std::string delayTimeText(float time) {
    // An exponential curve from 12 ms at 0 to 1.5 s at 1, since 0.012 times 125 is 1.5. The
    // middle, 0.5, gives about 0.1342 s and reads "134 MS".
    const double seconds = 0.012 * std::pow(125.0, std::clamp(time, 0.0f, 1.0f));
    if (seconds < 1.0) return std::to_string(static_cast<long>(1000.0 * seconds)) + " MS";
    return oneDecimal(seconds) + " S";
}

}  // namespace

// Count as the result means that the control drives no parameter; callers test for it before they
// index the parameter array or call the engine.
VaParameter VaApp::parameterForControl(Section section, int row, int index) const {
    return panel::parameterForKnob({section, row, index});
}

// The position is always on the knob's 0 to 1 scale. Tempo is no VaParameter, so it is scaled here
// from beats per minute, the inverse of what setControlValue does; a control without a parameter
// reads as 0.
float VaApp::controlValue(Section section, int row, int index) const {
    const host::EngineSnapshot& shown = engine.view();
    if (section == Section::Tempo) return (shown.tempo - kMinimumTempo) / kTempoSpan;
    const VaParameter parameter = parameterForControl(section, row, index);
    return parameter == VaParameter::Count ? 0.0f : shown.parameters[int(parameter)];
}

// Values outside 0 to 1 are clamped first. Tempo returns early, so it is never recorded, whatever
// the record flag says.
void VaApp::setControlValue(Section section, int row, int index, float value, bool record) {
    const float v = std::clamp(value, 0.0f, 1.0f);
    if (section == Section::Tempo) {
        engine.setTempo(kMinimumTempo + kTempoSpan * v);
        return;
    }
    const VaParameter parameter = parameterForControl(section, row, index);
    if (parameter == VaParameter::Count) return;
    // This has to come before the recording, which takes the engine's stored value and not v.
    engine.setParameter(parameter, v);
    // The value read back is recorded, so quantised parameters record their stored position.
    if (record) engine.recordTurnAsStored(parameter, selectedStep);
}

// While running, a movement goes into the parameter's motion lane at the playing position;
// otherwise (and always for selectors) it becomes a lock on the playing or the selected step.
void VaApp::recordSelectedParameterLock(VaParameter parameter, float value) {
    // The caller's value is passed on as given, whereas setControlValue has the engine record what
    // it stored.
    engine.recordTurn(parameter, value, selectedStep);
}

// Remembers the knob together with the y and value at the grab; these stay unchanged during the
// drag because updateDrag works from them. A parameter touched here is released again in endDrag,
// so the two calls belong in pairs.
void VaApp::beginDrag(Section section, int row, int index, int y, float startValue) {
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
    learnKnob(section, row, index);  // the knob to learn, when MIDI learn waits for one
}

// A move of the knob in hand, however it is moved, as the panel's gestures move it.
void VaApp::updateDrag(int y) {
    // The command is built from the grab's starting position and value plus the current y, not
    // from the previous move, so the steps between do not add up rounding errors.
    applyPanelCommand(
        panel::dragCommand({dragSection, dragRow, dragIndex}, dragStartY, dragStartValue, y));
}

// Without a drag in progress no parameter is released. The section, row and index are left as they
// are, so the readout can go on naming the control last touched after the button is up.
void VaApp::endDrag() {
    if (dragActive != 0 && dragSection != Section::Tempo) {
        const VaParameter parameter = parameterForControl(dragSection, dragRow, dragIndex);
        if (parameter != VaParameter::Count) engine.release(parameter);
    }
    dragActive = 0;
    gestures.release();
}

bool VaApp::pointInCircle(int x, int y, int cx, int cy, int r) const {
    return panel::pointInCircle(x, y, cx, cy, r);
}

// SDL already converts the positions in mouse events when the renderer has a logical size, so
// converting them again would scale twice. Positions in window coordinates go through
// windowMousePositionToLogical instead.
void VaApp::logicalMouseEventPosition(int x, int y, int& lx, int& ly) const {
    lx = x;
    ly = y;
}

// Without a renderer there is no scaling to undo and the position passes through unchanged.
// Otherwise the result is rounded to the nearest logical pixel, so 10.6 becomes 11.
void VaApp::windowMousePositionToLogical(int x, int y, int& lx, int& ly) const {
    if (renderer == nullptr) {
        lx = x;
        ly = y;
        return;
    }
    float fx = 0.0f;
    float fy = 0.0f;
    SDL_RenderWindowToLogical(renderer, x, y, &fx, &fy);
    lx = static_cast<int>(std::lround(fx));
    ly = static_cast<int>(std::lround(fy));
}

bool VaApp::knobAt(int x, int y, KnobAddress& knob) const {
    return panel::knobAt(x, y, knob);
}

// A miss changes nothing and returns false. On a hit the drag starts from the control's current
// value, so the knob does not jump when it is grabbed.
bool VaApp::grabKnobAt(int x, int y) {
    KnobAddress knob;
    if (!knobAt(x, y, knob)) return false;
    beginDrag(knob.section, knob.row, knob.index, y,
              controlValue(knob.section, knob.row, knob.index));
    return true;
}

// Built from the drag fields, which outlive the drag. Rows count from 0 but are shown from 1, so
// row 1 of the LFO section reads "LFO 2" and then the knob's label.
std::string VaApp::controlReadoutLabel() const {
    const int i = dragIndex;
    switch (dragSection) {
        case Section::Lfo:
            return "LFO " + std::to_string(dragRow + 1) + " " + kLfoLabels[i];
        case Section::Oscillator:
            return "OSC " + std::to_string(dragRow + 1) + " " + kOscLabels[i];
        case Section::Utility:
            return kUtilityLabels[i];
        case Section::Mixer:
            return std::string("MIX ") + kMixerLabels[i];
        case Section::Filter:
            return std::string("FILTER ") + kFilterLabels[i];
        case Section::AmpEnvelope:
            return std::string("AMP ") + kEnvelopeLabels[i];
        case Section::FilterEnvelope:
            return std::string("FILTER ") + kEnvelopeLabels[i];
        case Section::Delay:
            return std::string("DELAY ") + kDelayLabels[i];
        default:
            return "TEMPO";
    }
}

// The text comes from the engine's snapshot and not from the pointer, so it shows the value
// actually in force. Each section turns the 0 to 1 position into the unit of its knob.
std::string VaApp::controlReadoutValue() const {
    const int i = dragIndex;
    const host::EngineSnapshot& shown = engine.view();
    auto value = [&](VaParameter parameter) {
        return parameter == VaParameter::Count ? 0.0f : shown.parameters[int(parameter)];
    };
    switch (dragSection) {
        case Section::Lfo: {
            const float v = value(parameterForControl(dragSection, dragRow, i));
            switch (i) {
                case 0:
                    // The middle of the knob is zero: 0.5 reads "0%" and 0.75 reads "+50%".
                    return signedPercent(2.0f * v - 1.0f);
                case 1:
                    // Five shapes lie on 0 to 4, so 0.25 gives 1, TRI.
                    return lfoShapeName(audio::VaLfoShape(std::lround(v * 4.0f)));
                case 2:
                    // Exponential from 0.03 Hz to 30 Hz; the middle gives about 0.95 and reads
                    // "0.9 HZ".
                    return oneDecimal(0.03 * std::pow(1000.0, v)) + " HZ";
                default:
                    return lfoDestinationName(audio::VaLfoDestination(std::lround(v * 6.0f)));
            }
        }
        case Section::Oscillator: {
            const float v = value(parameterForControl(dragSection, dragRow, i));
            if (i == 0) return tuneText(VirtualAnalogSynth::tuningSemitones(v));
            return oscillatorShapeName(v);
        }
        case Section::Utility:
            if (i == 0) {
                const float type = value(VaParameter::NoiseType);
                // Only the exact ends read WHITE and DIGITAL; every other value reads PINK.
                return type == 0.0f ? "WHITE" : type == 1.0f ? "DIGITAL" : "PINK";
            }
            // The knob covers pulse widths from 5% to 95%, so neither end reads as 0% or 100%.
            if (i == 1) return percent(0.05f + 0.9f * value(VaParameter::PulseWidth));
            return percent(value(parameterForControl(dragSection, 0, i)));
        case Section::Filter:
            if (i == 0) return cutoffText(value(VaParameter::FilterCutoff));
            if (i == 2) return signedPercent(2.0f * value(VaParameter::FilterEnvAmount) - 1.0f);
            return percent(value(parameterForControl(dragSection, 0, i)));
        case Section::AmpEnvelope:
        case Section::FilterEnvelope: {
            const float x = value(parameterForControl(dragSection, 0, i));
            // Index 2 is a level and reads in percent; the other knobs are times, and
            // envelopeSeconds is told when the knob is index 3.
            if (i == 2) return percent(x);
            return envelopeTime(VirtualAnalogSynth::envelopeSeconds(x, i == 3));
        }
        case Section::Delay:
            if (i == 1) return delayTimeText(value(VaParameter::DelayTime));
            return percent(value(parameterForControl(dragSection, 0, i)));
        case Section::Mixer:
            return percent(value(parameterForControl(dragSection, 0, i)));
        case Section::Tempo:
            return std::to_string(std::lround(shown.tempo)) + " BPM";
    }
    // Reached only when the section matches no case above; the readout is then empty.
    return {};
}

}  // namespace ui
