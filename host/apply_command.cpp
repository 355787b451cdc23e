// What each command does to the engine.
#include "host/apply_command.h"

#include <cmath>

#include "formats/patch_file.h"

namespace host {

using audio::VaParameter;
using audio::VirtualAnalogSynth;

namespace {

// Half-open range: 0 passes, while kParameterCount itself and negative ids do not. Every case
// below that takes a parameter asks here first, because the id arrives as a plain integer.
bool validParameter(std::int32_t id) {
    return id >= 0 && id < audio::kParameterCount;
}

// While running, a movement goes into the parameter's motion lane at the playing position;
// otherwise (and always for selectors) it becomes a lock on the playing or the given step.
void recordTurn(VirtualAnalogSynth& synth, VaParameter parameter, float value, int selectedStep) {
    // Tested when the command is applied, not when it was posted, so a SetRecording earlier in the
    // same queue already counts.
    if (!synth.recording) return;
    const int step = synth.currentStep;
    // A negative step means that no step is playing yet; even while running, such a turn falls
    // through to the lock below.
    if (synth.running && step >= 0 &&
        audio::VirtualAnalogSynth::supportsMotionAutomation(parameter)) {
        synth.recordParameterMotion(parameter, value);
        return;
    }
    // With currentStep 3 the lock lands on step 3 and selectedStep is ignored; with currentStep −1
    // and selectedStep 5 it lands on step 5.
    synth.setSequenceStepParameter(step >= 0 ? step : selectedStep, parameter, value);
}

}  // namespace

// There is no default case, so a new Kind without a case here changes nothing and returns null.
const formats::PatchContents* applyCommand(VirtualAnalogSynth& synth, const EngineCommand& c) {
    using Kind = EngineCommand::Kind;
    const auto parameter = static_cast<VaParameter>(c.parameter);
    switch (c.kind) {
        case Kind::SetParameter:
            if (validParameter(c.parameter)) synth.setParameterValue(parameter, c.value);
            break;
        case Kind::TouchParameter:
            if (validParameter(c.parameter)) synth.beginParameterTouch(parameter);
            break;
        case Kind::ReleaseParameter:
            if (validParameter(c.parameter)) synth.endParameterTouch(parameter);
            break;
        case Kind::RecordMotion:
            // Goes straight to the lane: unlike RecordTurn, nothing here asks whether the
            // sequencer is recording or running.
            if (validParameter(c.parameter)) synth.recordParameterMotion(parameter, c.value);
            break;
        case Kind::RecordTurn:
            if (validParameter(c.parameter)) {
                // Reading the value back only works if the SetParameter of the same turn stands
                // earlier in the queue; otherwise the previous position would be recorded.
                recordTurn(synth, parameter,
                           c.note != 0 ? synth.parameterValue(parameter) : c.value, c.step);
            }
            break;
        case Kind::NoteOn:
            synth.noteOn(c.note, c.velocity);
            break;
        case Kind::NoteOff:
            synth.noteOff(c.note);
            break;
        case Kind::AllNotesOff:
            synth.allNotesOff();
            break;
        case Kind::Sustain:
            synth.setSustain(c.note != 0);
            break;
        case Kind::PitchBend:
            // Written directly into the engine's field, where a NaN would stay until the next
            // bend. Only finiteness is checked; no range is applied.
            if (std::isfinite(c.value)) synth.pitchBend = c.value;
            break;
        case Kind::Pressure:
            if (std::isfinite(c.value)) synth.pressure = c.value;
            break;
        case Kind::SetTempo:
            synth.setSequenceTempo(c.value);
            break;
        case Kind::SetRunning:
            synth.setSequencerRunning(c.note != 0);
            break;
        case Kind::SetRecording:
            synth.setSequencerRecording(c.note != 0);
            break;
        case Kind::SetLength:
            synth.setSequenceLength(c.note);
            break;
        case Kind::SetStepNote:
            synth.setSequenceStepNote(c.step, c.note, c.velocity);
            break;
        case Kind::TransposeStep:
            // The note field carries a signed shift here: −12 moves the step down an octave.
            synth.transposeSequenceStep(c.step, c.note);
            break;
        case Kind::SetStepLock:
            if (validParameter(c.parameter)) {
                synth.setSequenceStepParameter(c.step, parameter, c.value);
            }
            break;
        case Kind::ClearStep:
            synth.clearSequenceStep(c.step);
            break;
        case Kind::ClearSequence:
            synth.clearSequence();
            break;
        case Kind::ApplyPerformance:
            if (c.performance != nullptr) {
                formats::applyPerformance(*c.performance, synth);
                // Returning the pointer is what lets EngineHost::applyPending queue it back to its
                // owner; nothing is freed here.
                return c.performance;
            }
            break;
        case Kind::RestorePerformance:
            if (c.performance != nullptr) {
                formats::restorePerformance(*c.performance, synth);
                return c.performance;
            }
            break;
        case Kind::CapturePerformance:
            if (c.capture != nullptr) {
                formats::capturePerformance(synth, *c.capture);
                // Exactly 1, whereas the flag kinds accept any non-zero note. The loop has to
                // follow capturePerformance, since it overwrites the parameters that call filled
                // in: with a knob at 0.3 and a lock playing 0.8, the capture ends up holding 0.3.
                if (c.note == 1) {
                    for (int id = 0; id < audio::kParameterCount; ++id)
                        c.capture->parameters[id] =
                            synth.ownParameterValue(static_cast<audio::VaParameter>(id));
                }
                return c.capture;
            }
            break;
    }
    return nullptr;
}

}  // namespace host
