// The unison of the Super waveform: the detune of its five phases and their speeds. The per-sample
// steps of a voice are in voice_kernel.h.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "audio/dsp_math.h"
#include "audio/virtual_analog_synth.h"

namespace audio::dsp {

inline constexpr int kUnisonCount = 5;
inline constexpr int kMainPhase = 2;

// Unison detune of each phase element in octaves (about −12.6, −4.9, 0, +5.8 and +14 cents),
// and the speed of each element relative to the main phase, 2^detune.
inline constexpr double kUnisonDetuneOctaves[kUnisonCount] = {-0.0105, -0.0041, 0.0, 0.0048,
                                                              0.0117};
inline const std::array<double, kUnisonCount> kUnisonRatios = [] {
    std::array<double, kUnisonCount> ratios{};
    for (int k = 0; k < kUnisonCount; ++k)
        ratios[k] = std::exp2(kUnisonDetuneOctaves[k]);
    return ratios;
}();

// The increments of the five unison phases for a main increment d.
inline void unisonIncrements(double d, double* increments) {
    for (int k = 0; k < kUnisonCount; ++k)
        increments[k] = kUnisonRatios[k] * d;
}

}  // namespace audio::dsp
