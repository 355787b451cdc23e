// Applying commands at the start of a block and publishing what the engine then shows.
#include "host/engine_host.h"

#include <cmath>

#include "formats/patch_file.h"
#include "host/apply_command.h"

namespace host {

using audio::VaParameter;

namespace {

constexpr std::size_t kReturnCapacity = 16;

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
    while (commands.pop(command)) {
        // The queue back holds more than a front end lends at once; were it full, the
        // performance would stay lent rather than be freed here.
        if (const formats::PatchContents* lent = applyCommand(synth, command)) returned.push(lent);
    }
    tuningMaster.follow(synth);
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
