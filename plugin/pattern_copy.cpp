// Copying the pattern out of the engine and into a performance.
#include "plugin/pattern_copy.h"

#include <algorithm>

namespace plugin {

void PatternCopy::capture(const audio::VirtualAnalogSynth& synth, float ownTempo,
                          std::string_view performanceName) {
    // The stored name carries no NUL; nameBytes alone marks its end, and bytes past it may be left
    // from a longer earlier name.
    nameBytes = std::uint32_t(std::min(performanceName.size(), sizeof name));
    std::copy(performanceName.begin(), performanceName.begin() + nameBytes, name);
    length = synth.sequenceLength;
    tempo = ownTempo;
    for (int s = 0; s < audio::kSequenceStepCount; ++s)
        steps[s] = synth.sequenceStep(s);
    for (int id = 0; id < audio::kParameterCount; ++id) {
        const float* lane = synth.motionLane(static_cast<audio::VaParameter>(id));
        // A lane without motion only clears its flag and keeps its old samples in motion, so
        // readers must test hasMotion first.
        hasMotion[id] = lane != nullptr;
        if (lane != nullptr) std::copy(lane, lane + kLaneLength, motion[id]);
    }
    audio::copyTuning(synth.tuning(), tuning);
}

// Sets only the pattern's own fields and their has-flags; whatever parameters contents already
// holds stay as they are.
void PatternCopy::copyInto(formats::PatchContents& contents) const {
    contents.name.assign(name, nameBytes);
    contents.hasName = true;
    contents.length = length;
    contents.hasLength = true;
    contents.tempo = tempo;
    contents.hasTempo = true;
    std::copy(std::begin(steps), std::end(steps), std::begin(contents.steps));
    for (int id = 0; id < audio::kParameterCount; ++id) {
        contents.hasMotion[id] = hasMotion[id];
        // Skipped lanes leave the target's old samples in place, with its flag now false.
        if (hasMotion[id]) std::copy(motion[id], motion[id] + kLaneLength, contents.motion[id]);
    }
    audio::copyTuning(tuning, contents.tuning);
}

}  // namespace plugin
