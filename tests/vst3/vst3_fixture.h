// Shared pieces of the VST3 plugin's tests: the clean sine of the CLAP tests set through
// parameter points, and a performance that moves through everything between events, for playing
// the same in the VST3 and the CLAP plugin.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/clap/clap_fixture.h"
#include "tests/vst3/vst3_host.h"

namespace vst3test {

inline constexpr v3_param_id kNoId = 0xFFFFFFFF;

inline void setCleanSine(Instance& plugin, std::uint64_t frame = 0) {
    for (const auto& [name, value] : claptest::kCleanSineValues) {
        ASSERT_NE(plugin.idOf(name), kNoId) << name;
        plugin.set(frame, name, value);
    }
}

// The sequencer playing a pattern with locks and motion beside the notes.
inline std::string scriptedPerformance() {
    auto synth = probe::makeSynth();
    lv2test::setCleanSine(*synth);
    synth->setSequenceTempo(137.0f);
    for (int step = 0; step < 16; step += 3)
        synth->setSequenceStepNote(step, 48 + step, 90);
    synth->setSequenceStepParameter(2, audio::VaParameter::DelayMix, 0.4f);
    synth->setSequenceStepParameter(9, audio::VaParameter::DelayMix, 0.1f);
    synth->setMotionPoint(audio::VaParameter::PulseWidth, 40, 0.8f);
    return lv2test::patchText(*synth, "BLOCKS");
}

using claptest::pitchOf;
using claptest::rmsOf;

}  // namespace vst3test
