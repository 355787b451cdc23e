// Shared pieces of the CLAP plugin's tests: the clean sine of the LV2 tests set through parameter
// events, and performances written as patch text by the engine and the patch writer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/audio_probe.h"
#include "tests/clap/clap_host.h"
#include "tests/lv2/plugin_fixture.h"

namespace claptest {

// The oscillator alone: the values of lv2test::setCleanSine, by the parameters' names (the
// waveform as its position: the sine is the fourth).
inline constexpr std::pair<const char*, double> kCleanSineValues[] = {
    {"Osc 1 Shape", 3.0},    {"Osc 2 Level", 0.0},      {"Osc 1 Level", 0.5},
    {"Noise Level", 0.0},    {"Filter Drive", 0.0},     {"Filter Cutoff", 1.0},
    {"Filter Resonance", 0}, {"Filter Key Track", 0.0}, {"Filter Env Amount", 0.5},
    {"Amp Attack", 0.0},     {"Amp Sustain", 1.0},      {"Amp Release", 0.0},
    {"Delay Mix", 0.0},      {"Master Level", 0.5},
};

inline void setCleanSine(Instance& plugin, std::uint64_t frame = 0) {
    for (const auto& [name, value] : kCleanSineValues) {
        ASSERT_NE(plugin.idOf(name), CLAP_INVALID_ID) << name;
        plugin.set(frame, name, value);
    }
}

inline std::vector<float> segment(const std::vector<float>& signal, std::size_t from,
                                  std::size_t count) {
    return lv2test::segment(signal, from, count);
}

inline double rmsOf(const std::vector<float>& signal, std::size_t from, std::size_t count) {
    return probe::rms(segment(signal, from, count));
}

inline double pitchOf(const std::vector<float>& signal, std::size_t from, std::size_t count,
                      double rate) {
    return probe::zeroCrossingHz(segment(signal, from, count), rate);
}

}  // namespace claptest
