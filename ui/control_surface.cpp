// The panel's controls as parameters: which parameter a control drives, the one recording rule
// for knobs and MIDI controllers, and the end of a knob drag.
#include "ui/va_app.h"

namespace ui {

using audio::VaParameter;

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

// While running, a movement goes into the parameter's motion lane at the playing position;
// otherwise (and always for selectors) it becomes a lock on the playing or the selected step.
void VaApp::recordSelectedParameterLock(VaParameter parameter, float value) {
    if (!synth.recording) return;
    const int step = synth.currentStep;
    if (synth.running && step >= 0 &&
        audio::VirtualAnalogSynth::supportsMotionAutomation(parameter)) {
        synth.recordParameterMotion(parameter, value);
        return;
    }
    synth.setSequenceStepParameter(step >= 0 ? step : selectedStep, parameter, value);
}

void VaApp::endDrag() {
    if (dragActive != 0 && dragSection != Section::Tempo) {
        const VaParameter parameter = parameterForControl(dragSection, dragRow, dragIndex);
        if (parameter != VaParameter::Count) synth.endParameterTouch(parameter);
    }
    dragActive = 0;
}

void VaApp::handleMouseUp(const SDL_MouseButtonEvent&) {
    endDrag();
}

}  // namespace ui
