// The pattern as the thread that plays last left it after an edit (its length, the steps with
// their locks, the motion lanes, and the performance's own tempo), for a save on the host's main
// thread while that thread goes on playing. Plain bytes, so it crosses in a triple buffer without
// either side waiting.
#pragma once

#include <cstdint>

#include "audio/virtual_analog_synth.h"

namespace formats {
struct PatchContents;
}

namespace plugin {

struct PatternCopy {
    static constexpr int kLaneLength = audio::VirtualAnalogSynth::kMotionLaneLength;

    std::int32_t length = 16;
    float tempo = 120.0f;  // the performance's own, whatever tempo a host leads with
    audio::VaSequenceStep steps[audio::kSequenceStepCount];
    float motion[audio::kParameterCount][kLaneLength] = {};
    bool hasMotion[audio::kParameterCount] = {};

    // Real-time: copies the engine's pattern; only the lanes that hold motion are copied.
    void capture(const audio::VirtualAnalogSynth& synth, float ownTempo);
    // The pattern into a performance's contents, in place of what they held.
    void copyInto(formats::PatchContents& contents) const;
};

}  // namespace plugin
