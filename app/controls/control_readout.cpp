// The two-line readout of the control last touched: its name, and its value in the units the
// engine gives it (hertz, milliseconds, cents, a shape's name).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/controls/control_surface.h"
#include "app/core/panel_names.h"

namespace app {

using audio::VaParameter;
using audio::VirtualAnalogSynth;

namespace {

// Rounds half away from zero, so 0.675 reads 68% and 0.004 reads 0%.
std::string percent(float value) {
    return std::to_string(std::lround(100.0f * value)) + "%";
}

// The sign is chosen from the rounded number, so 0.004 reads 0% without a plus. Negative numbers
// bring their own minus from to_string.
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
    // The unit is chosen before rounding: 0.25 s reads 250MS, 1.26 s reads 1.3S.
    if (seconds < 1.0) return std::to_string(std::lround(1000.0 * seconds)) + "MS";
    return oneDecimal(seconds) + "S";
}

const char* lfoShapeName(audio::VaLfoShape shape) {
    static constexpr const char* kNames[] = {"SINE", "TRI", "SAW", "SQUARE", "S+H"};
    const int index = static_cast<int>(shape);
    // An index outside the table falls back to the first name instead of reading past the array.
    return index >= 0 && index < 5 ? kNames[index] : "SINE";
}

const char* lfoDestinationName(audio::VaLfoDestination destination) {
    static constexpr const char* kNames[] = {"PITCH", "SHAPE", "PULSE", "CUTOFF",
                                             "AMP",   "PAN",   "DELAY"};
    const int index = static_cast<int>(destination);
    return index >= 0 && index < 7 ? kNames[index] : "CUTOFF";
}

std::string tuneText(float semitones) {
    // Less than half a cent would round to zero below and still get a plus sign, so it returns
    // early.
    if (std::fabs(semitones) < 0.005f) return "0 CENT";
    std::string text = semitones > 0.0f ? "+" : "";
    // Up to one semitone reads in cents. The extra 0.001 keeps a float that lands just above 1 at
    // +100 CENT; beyond that, whole semitones are shown, so 7.0 reads +7 ST.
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
    // Rounding splits 0 to 1 among six names: 0.5 gives 2.5, which rounds to 3, SINE. The inner
    // clamp bounds the input before rounding, the outer one bounds the array index.
    const long index = std::clamp(std::lround(5.0f * std::clamp(shape, 0.0f, 1.0f)), 0L, 5L);
    return kNames[index];
}

std::string cutoffText(float control) {
    const long hertz = std::lround(VirtualAnalogSynth::cutoffFrequency(control));
    // The integer division drops the remainder, so 1999 Hz reads 1 KHZ. The test uses the rounded
    // number, so 999.6 Hz already reads 1 KHZ.
    if (hertz <= 999) return std::to_string(hertz) + " HZ";
    return std::to_string(hertz / 1000) + " KHZ";
}

// The delay truncates to milliseconds and writes a space.
std::string delayTimeText(float time) {
    // Exponential from 12 ms at 0 to 1.5 s at 1; the midpoint is about 0.134 s and reads 134 MS.
    const double seconds = 0.012 * std::pow(125.0, std::clamp(time, 0.0f, 1.0f));
    if (seconds < 1.0) return std::to_string(static_cast<long>(1000.0 * seconds)) + " MS";
    return oneDecimal(seconds) + " S";
}

}  // namespace

// The drag fields keep their values after endDrag, so the label still names the knob once it is
// let go.
std::string ControlSurface::controlReadoutLabel() const {
    return labelAt(dragSection, dragRow, dragIndex);
}

// Searches the table below for the first knob whose address maps to the parameter, so the mapping
// stays in parameterForControl alone. Returns an empty string when none matches.
std::string ControlSurface::labelOf(VaParameter parameter) const {
    // The panel's knobs, by section: rows and knobs in a row.
    struct Knobs {
        Section section;
        int rows;
        int perRow;
    };
    // The counts must stay within the label arrays, because labelAt indexes them without a bounds
    // check. Tempo has no entry here.
    static constexpr Knobs kKnobs[] = {
        {Section::Lfo, 2, 4},
        {Section::Oscillator, 2, 2},
        {Section::Utility, 1, 4},
        {Section::Mixer, 1, 4},
        {Section::Filter, 1, 5},
        {Section::AmpEnvelope, 1, 4},
        {Section::FilterEnvelope, 1, 4},
        {Section::Delay, 1, 5},
    };
    for (const Knobs& knobs : kKnobs) {
        for (int row = 0; row < knobs.rows; ++row) {
            for (int index = 0; index < knobs.perRow; ++index) {
                if (parameterForControl(knobs.section, row, index) == parameter)
                    return labelAt(knobs.section, row, index);
            }
        }
    }
    return {};
}

// Only the LFO and oscillator labels use the row, counted from zero but shown from one. Both
// envelopes share one set of labels and differ by prefix.
std::string ControlSurface::labelAt(Section section, int row, int i) {
    switch (section) {
        case Section::Lfo:
            return "LFO " + std::to_string(row + 1) + " " + kLfoLabels[i];
        case Section::Oscillator:
            return "OSC " + std::to_string(row + 1) + " " + kOscLabels[i];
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

std::string ControlSurface::controlReadoutValue() const {
    const int i = dragIndex;
    // view returns a copy, whose life this reference extends, so the whole readout comes from one
    // snapshot.
    const host::EngineSnapshot& shown = engine.view();
    // Count means the knob drives no parameter; it reads as 0 instead of indexing with that value.
    auto value = [&](VaParameter parameter) {
        return parameter == VaParameter::Count ? 0.0f : shown.parameters[int(parameter)];
    };
    switch (dragSection) {
        case Section::Lfo: {
            const float v = value(parameterForControl(dragSection, dragRow, i));
            switch (i) {
                case 0:
                    // The stored 0 to 1 is shown around its centre: 0.5 reads 0%, 0.75 reads +50%.
                    return signedPercent(2.0f * v - 1.0f);
                case 1:
                    // Five shapes lie a quarter apart, so 0.25 gives index 1, TRI.
                    return lfoShapeName(audio::VaLfoShape(std::lround(v * 4.0f)));
                case 2:
                    // Exponential from 0.03 Hz at 0 to 30 Hz at 1; 0.5 gives about 0.95 Hz and
                    // reads 0.9 HZ.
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
                // The comparison is exact: any stored value other than 0 and 1 reads PINK.
                return type == 0.0f ? "WHITE" : type == 1.0f ? "DIGITAL" : "PINK";
            }
            // The knob's travel covers widths from 5% to 95%, with 50% in the middle.
            if (i == 1) return percent(0.05f + 0.9f * value(VaParameter::PulseWidth));
            return percent(value(parameterForControl(dragSection, 0, i)));
        case Section::Filter:
            if (i == 0) return cutoffText(value(VaParameter::FilterCutoff));
            if (i == 2) return signedPercent(2.0f * value(VaParameter::FilterEnvAmount) - 1.0f);
            return percent(value(parameterForControl(dragSection, 0, i)));
        case Section::AmpEnvelope:
        case Section::FilterEnvelope: {
            const float x = value(parameterForControl(dragSection, 0, i));
            // Knob 2 is a level in percent, the others are times. Only knob 3 passes true to
            // envelopeSeconds.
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
    return {};
}

}  // namespace app
