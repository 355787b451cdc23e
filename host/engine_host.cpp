// Applying commands at the start of a block and publishing what the engine then shows.
#include "host/engine_host.h"

#include <cmath>

#include "formats/patch_file.h"

namespace host {

using audio::VaParameter;

namespace {

constexpr std::size_t kReturnCapacity = 16;

bool validParameter(std::int32_t id) {
    return id >= 0 && id < audio::kParameterCount;
}

}  // namespace

EngineHost::EngineHost(audio::VirtualAnalogSynth& engine, std::size_t commandCapacity)
    : synth(engine), commands(commandCapacity), returned(kReturnCapacity) {
    publish();  // the snapshot is the engine's from the start
}

bool EngineHost::post(const EngineCommand& command) {
    if (commands.push(command)) return true;
    ++dropped;
    return false;
}

const EngineSnapshot& EngineHost::snapshot() {
    published.refresh();
    return published.front();
}

const formats::PatchContents* EngineHost::returnedPerformance() {
    const formats::PatchContents* performance = nullptr;
    return returned.pop(performance) ? performance : nullptr;
}

void EngineHost::render(float* out, std::uint64_t frames) {
    applyPending();
    synth.render(out, frames);
    publish();
}

void EngineHost::applyPending() {
    EngineCommand command;
    while (commands.pop(command))
        apply(command);
}

void EngineHost::apply(const EngineCommand& c) {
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
            if (validParameter(c.parameter)) synth.recordParameterMotion(parameter, c.value);
            break;
        case Kind::RecordTurn:
            if (validParameter(c.parameter)) {
                recordTurn(parameter, c.note != 0 ? synth.parameterValue(parameter) : c.value,
                           c.step);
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
                // The queue back holds more than a front end lends at once; were it full, the
                // performance would stay lent rather than be freed here.
                returned.push(c.performance);
            }
            break;
        case Kind::CapturePerformance:
            if (c.capture != nullptr) {
                formats::capturePerformance(synth, *c.capture);
                returned.push(c.capture);
            }
            break;
    }
}

// While running, a movement goes into the parameter's motion lane at the playing position;
// otherwise (and always for selectors) it becomes a lock on the playing or the given step.
void EngineHost::recordTurn(VaParameter parameter, float value, int selectedStep) {
    if (!synth.recording) return;
    const int step = synth.currentStep;
    if (synth.running && step >= 0 &&
        audio::VirtualAnalogSynth::supportsMotionAutomation(parameter)) {
        synth.recordParameterMotion(parameter, value);
        return;
    }
    synth.setSequenceStepParameter(step >= 0 ? step : selectedStep, parameter, value);
}

void EngineHost::publish() {
    EngineSnapshot& s = published.back();
    s.block = ++blocks;
    for (int id = 0; id < audio::kParameterCount; ++id) {
        s.parameters[id] = synth.parameterValue(VaParameter(id));
        s.ownParameters[id] = synth.ownParameterValue(VaParameter(id));
    }
    s.tempo = synth.tempo;
    s.running = synth.running;
    s.recording = synth.recording;
    s.sequenceLength = synth.sequenceLength;
    s.currentStep = synth.currentStep;
    s.motionLanes = synth.motionLaneCount();
    for (int step = 0; step < audio::kSequenceStepCount; ++step)
        s.steps[step] = synth.sequenceStep(step);
    published.publish();
}

}  // namespace host
