// The pattern as the thread that plays last left it after an edit or a load (its length, the steps
// with their locks, the motion lanes, the performance's own tempo, its name and its tuning), for a
// save on the host's main thread while that thread goes on playing. Plain bytes, so it crosses in
// a triple buffer without either side waiting.
#pragma once

#include <cstdint>
#include <string_view>

#include "audio/virtual_analog_synth.h"
#include "formats/patch_file.h"

namespace plugin {

struct PatternCopy {
    static constexpr int kLaneLength = audio::VirtualAnalogSynth::kMotionLaneLength;

    std::int32_t length = 16;
    float tempo = 120.0f;  // the performance's own, whatever tempo a host leads with
    audio::VaSequenceStep steps[audio::kSequenceStepCount];
    float motion[audio::kParameterCount][kLaneLength] = {};
    bool hasMotion[audio::kParameterCount] = {};
    char name[formats::kMaxPatchNameBytes] = {};
    std::uint32_t nameBytes = 0;
    audio::Tuning tuning;  // the performance's own, not an outside master's

    // Real-time: copies the engine's pattern (only the lanes that hold motion), the name (cut at
    // the longest name a patch file holds) and the tuning (only the pitches its scale uses).
    void capture(const audio::VirtualAnalogSynth& synth, float ownTempo, std::string_view name);
    // The pattern into a performance's contents, in place of what they held.
    void copyInto(formats::PatchContents& contents) const;
};

}  // namespace plugin
