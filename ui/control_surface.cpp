// The panel's controls as parameters: which parameter a control drives, grabbing a knob and
// turning it by vertical dragging, the one recording rule for knobs and MIDI controllers, and the
// two-line readout of the control last touched.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/panel_geometry.h"
#include "ui/va_app.h"

namespace ui {

using audio::VaParameter;
using audio::VirtualAnalogSynth;

namespace {

constexpr std::uint32_t kReadoutAfterGrabMs = 4000;
constexpr std::uint32_t kReadoutAfterMoveMs = 3200;

std::string percent(float value) {
    return std::to_string(std::lround(100.0f * value)) + "%";
}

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

const char* lfoShapeName(audio::VaLfoShape shape) {
    static constexpr const char* kNames[] = {"SINE", "TRI", "SAW", "SQUARE", "S+H"};
    const int index = static_cast<int>(shape);
    return index >= 0 && index < 5 ? kNames[index] : "SINE";
}

const char* lfoDestinationName(audio::VaLfoDestination destination) {
    static constexpr const char* kNames[] = {"PITCH", "SHAPE", "PULSE", "CUTOFF",
                                             "AMP",   "PAN",   "DELAY"};
    const int index = static_cast<int>(destination);
    return index >= 0 && index < 7 ? kNames[index] : "CUTOFF";
}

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
    const long index = std::clamp(std::lround(5.0f * std::clamp(shape, 0.0f, 1.0f)), 0L, 5L);
    return kNames[index];
}

std::string cutoffText(float control) {
    const long hertz = std::lround(VirtualAnalogSynth::cutoffFrequency(control));
    if (hertz <= 999) return std::to_string(hertz) + " HZ";
    return std::to_string(hertz / 1000) + " KHZ";
}

// The delay truncates to milliseconds and writes a space.
std::string delayTimeText(float time) {
    const double seconds = 0.012 * std::pow(125.0, std::clamp(time, 0.0f, 1.0f));
    if (seconds < 1.0) return std::to_string(static_cast<long>(1000.0 * seconds)) + " MS";
    return oneDecimal(seconds) + " S";
}

}  // namespace

VaParameter VaApp::parameterForControl(Section section, int row, int index) const {
    static constexpr VaParameter kFilterParameters[] = {
        VaParameter::FilterCutoff, VaParameter::FilterResonance, VaParameter::FilterEnvAmount,
        VaParameter::FilterKeyTrack, VaParameter::FilterDrive};
    auto id = [](int value) { return static_cast<VaParameter>(value); };
    switch (section) {
        case Section::Lfo:
            return id(row * 4 + index);
        case Section::Oscillator:
            return id(8 + row * 2 + index);
        case Section::Utility:
            return id(12 + index);
        case Section::Mixer:
            return id(16 + index);
        case Section::Filter:
            return index >= 0 && index < 5 ? kFilterParameters[index] : VaParameter::Count;
        case Section::AmpEnvelope:
            return id(24 + index);
        case Section::FilterEnvelope:
            return id(28 + index);
        case Section::Delay:
            return id(32 + index);
        default:
            return VaParameter::Count;
    }
}

float VaApp::controlValue(Section section, int row, int index) const {
    const host::EngineSnapshot& shown = engine.view();
    if (section == Section::Tempo) return (shown.tempo - kMinimumTempo) / kTempoSpan;
    const VaParameter parameter = parameterForControl(section, row, index);
    return parameter == VaParameter::Count ? 0.0f : shown.parameters[int(parameter)];
}

void VaApp::setControlValue(Section section, int row, int index, float value, bool record) {
    const float v = std::clamp(value, 0.0f, 1.0f);
    if (section == Section::Tempo) {
        engine.setTempo(kMinimumTempo + kTempoSpan * v);
        return;
    }
    const VaParameter parameter = parameterForControl(section, row, index);
    if (parameter == VaParameter::Count) return;
    engine.setParameter(parameter, v);
    // The value read back is recorded, so quantised parameters record their stored position.
    if (record) engine.recordTurnAsStored(parameter, selectedStep);
}

// While running, a movement goes into the parameter's motion lane at the playing position;
// otherwise (and always for selectors) it becomes a lock on the playing or the selected step.
void VaApp::recordSelectedParameterLock(VaParameter parameter, float value) {
    engine.recordTurn(parameter, value, selectedStep);
}

void VaApp::beginDrag(Section section, int row, int index, int y, float startValue) {
    dragActive = 1;
    dragSection = section;
    dragRow = row;
    dragIndex = index;
    dragStartY = y;
    dragStartValue = startValue;
    if (section != Section::Tempo) {
        const VaParameter parameter = parameterForControl(section, row, index);
        if (parameter != VaParameter::Count) engine.touch(parameter);
    }
    readoutUntil = SDL_GetTicks() + kReadoutAfterGrabMs;
    learnKnob(section, row, index);  // the knob to learn, when MIDI learn waits for one
}

// The position is absolute relative to the grab: moving back returns the value.
void VaApp::updateDrag(int y) {
    float travel = 190.0f;
    if (dragSection == Section::Filter && dragIndex == 0) travel = 260.0f;
    if (dragSection == Section::Oscillator && dragIndex == 0) travel = 280.0f;
    const float v =
        std::clamp(dragStartValue + static_cast<float>(dragStartY - y) / travel, 0.0f, 1.0f);
    if (dragSection == Section::Tempo) {
        engine.setTempo(kMinimumTempo + kTempoSpan * v);
    } else {
        setControlValue(dragSection, dragRow, dragIndex, v, true);
    }
    readoutUntil = SDL_GetTicks() + kReadoutAfterMoveMs;
}

void VaApp::handleMouseMotion(const SDL_MouseMotionEvent& event) {
    if ((event.state & SDL_BUTTON_LMASK) != 0 && dragActive != 0) updateDrag(event.y);
}

void VaApp::endDrag() {
    if (dragActive != 0 && dragSection != Section::Tempo) {
        const VaParameter parameter = parameterForControl(dragSection, dragRow, dragIndex);
        if (parameter != VaParameter::Count) engine.release(parameter);
    }
    dragActive = 0;
}

void VaApp::handleMouseUp(const SDL_MouseButtonEvent&) {
    endDrag();
}

bool VaApp::pointInCircle(int x, int y, int cx, int cy, int r) const {
    const long dx = x - cx;
    const long dy = y - cy;
    return dx * dx + dy * dy <= static_cast<long>(r) * r;
}

void VaApp::logicalMouseEventPosition(int x, int y, int& lx, int& ly) const {
    lx = x;
    ly = y;
}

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
    auto tryKnob = [&](const KnobSpot& spot, Section section, int row, int index) {
        if (!pointInCircle(x, y, spot.x, spot.y, spot.radius)) return false;
        knob = {section, row, index};
        return true;
    };
    for (int row = 0; row < 2; ++row) {
        for (int index = 0; index < 4; ++index) {
            if (tryKnob(kLfoKnobs[row][index], Section::Lfo, row, index)) return true;
        }
    }
    for (int row = 0; row < 2; ++row) {
        for (int index = 0; index < 2; ++index) {
            if (tryKnob(kOscKnobs[row][index], Section::Oscillator, row, index)) return true;
        }
    }
    for (int index = 0; index < 4; ++index) {
        if (tryKnob(kOscUtilityKnobs[index], Section::Utility, 0, index)) return true;
    }
    for (int index = 0; index < 4; ++index) {
        if (tryKnob(kMixerKnobs[index], Section::Mixer, 0, index)) return true;
    }
    for (int index = 0; index < 5; ++index) {
        if (tryKnob(kFilterKnobs[index], Section::Filter, 0, index)) return true;
    }
    for (int index = 0; index < 4; ++index) {
        if (tryKnob(kAmpEnvelopeKnobs[index], Section::AmpEnvelope, 0, index)) return true;
        if (tryKnob(kFilterEnvelopeKnobs[index], Section::FilterEnvelope, 0, index)) return true;
    }
    for (int index = 0; index < 5; ++index) {
        if (tryKnob(kDelayKnobs[index], Section::Delay, 0, index)) return true;
    }
    return false;
}

bool VaApp::grabKnobAt(int x, int y) {
    KnobAddress knob;
    if (!knobAt(x, y, knob)) return false;
    beginDrag(knob.section, knob.row, knob.index, y,
              controlValue(knob.section, knob.row, knob.index));
    return true;
}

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
                    return signedPercent(2.0f * v - 1.0f);
                case 1:
                    return lfoShapeName(audio::VaLfoShape(std::lround(v * 4.0f)));
                case 2:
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
                return type == 0.0f ? "WHITE" : type == 1.0f ? "DIGITAL" : "PINK";
            }
            if (i == 1) return percent(0.05f + 0.9f * value(VaParameter::PulseWidth));
            return percent(value(parameterForControl(dragSection, 0, i)));
        case Section::Filter:
            if (i == 0) return cutoffText(value(VaParameter::FilterCutoff));
            if (i == 2) return signedPercent(2.0f * value(VaParameter::FilterEnvAmount) - 1.0f);
            return percent(value(parameterForControl(dragSection, 0, i)));
        case Section::AmpEnvelope:
        case Section::FilterEnvelope: {
            const float x = value(parameterForControl(dragSection, 0, i));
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

}  // namespace ui
