// Shared pieces of the plugin tests: one lilv world per test program, a clean sound set through
// the control ports, and performances written as patch text by the engine and the patch writer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "formats/patch_file.h"
#include "tests/audio_probe.h"
#include "tests/lv2/lilv_host.h"

namespace lv2test {

inline TestWorld& world() {
    static TestWorld shared;
    return shared;
}

// The oscillator alone: a sine at half level, no noise, drive, filter colour, delay or envelope
// shaping beyond a short release.
inline void setCleanSine(PluginInstance& plugin) {
    const std::pair<const char*, float> values[] = {
        {"osc1_shape", 0.6f},  {"osc2_level", 0.0f},   {"osc1_level", 0.5f},
        {"noise_level", 0.0f}, {"drive", 0.0f},        {"cutoff", 1.0f},
        {"resonance", 0.0f},   {"key_track", 0.0f},    {"filter_env_amount", 0.5f},
        {"amp_attack", 0.0f},  {"amp_sustain", 1.0f},  {"amp_release", 0.0f},
        {"delay_mix", 0.0f},   {"master_level", 0.5f},
    };
    for (const auto& [symbol, value] : values)
        plugin.setControl(symbol, value);
}

// The same clean sine set directly in an engine, for performances written as text.
inline void setCleanSine(audio::VirtualAnalogSynth& synth) {
    using audio::VaParameter;
    const std::pair<VaParameter, float> values[] = {
        {VaParameter::Osc1Shape, 0.6f},       {VaParameter::Osc2Level, 0.0f},
        {VaParameter::Osc1Level, 0.5f},       {VaParameter::NoiseLevel, 0.0f},
        {VaParameter::FilterDrive, 0.0f},     {VaParameter::FilterCutoff, 1.0f},
        {VaParameter::FilterResonance, 0.0f}, {VaParameter::FilterKeyTrack, 0.0f},
        {VaParameter::FilterEnvAmount, 0.5f}, {VaParameter::AmpAttack, 0.0f},
        {VaParameter::AmpSustain, 1.0f},      {VaParameter::AmpRelease, 0.0f},
        {VaParameter::DelayMix, 0.0f},        {VaParameter::MasterLevel, 0.5f},
    };
    for (const auto& [parameter, value] : values)
        synth.setParameterValue(parameter, value);
}

inline std::string patchText(const audio::VirtualAnalogSynth& synth, const std::string& name) {
    std::ostringstream out;
    formats::writePatch(out, synth, name);
    return out.str();
}

// The value of a parameter line ("P id value") in a saved text, or -1.
inline float savedParameter(const std::string& text, audio::VaParameter parameter) {
    std::istringstream in(text);
    std::string line;
    const std::string key = "P " + std::to_string(int(parameter)) + " ";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::stof(line.substr(key.size()));
    }
    return -1.0f;
}

// The patch text inside a state the plugin saved. A saved state promises on its second line
// ("SEALED 1") a last line "END <bytes> <hex>" giving the byte count and the 64-bit FNV-1a
// checksum of everything before it; the patch text is the state without those two lines. A state
// whose proof fails gives a description of what is wrong instead.
inline std::string unsealed(const std::string& saved) {
    const std::size_t first = saved.find('\n');
    const std::string promise = "SEALED 1\n";
    if (first == std::string::npos || saved.compare(first + 1, promise.size(), promise) != 0)
        return "<no promise on the second line>";
    if (saved.back() != '\n') return "<no newline at the end>";
    const std::size_t last = saved.rfind('\n', saved.size() - 2) + 1;
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (std::size_t i = 0; i < last; ++i) {
        hash ^= std::uint8_t(saved[i]);
        hash *= 0x100000001b3u;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    if (saved.substr(last) != "END " + std::to_string(last) + " " + hex + "\n")
        return "<the end line does not prove the text: " + saved.substr(last) + ">";
    const std::size_t body = first + 1 + promise.size();
    return saved.substr(0, first + 1) + saved.substr(body, last - body);
}

// Interleaves nothing: a plugin's left channel segment as a vector.
inline std::vector<float> segment(const std::vector<float>& signal, std::size_t from,
                                  std::size_t count) {
    return {signal.begin() + from, signal.begin() + from + count};
}

// The first frame at or after `from` whose magnitude exceeds the threshold, or -1.
inline long onsetAfter(const std::vector<float>& signal, std::size_t from,
                       float threshold = 1e-3f) {
    for (std::size_t i = from; i < signal.size(); ++i) {
        if (std::fabs(signal[i]) > threshold) return long(i);
    }
    return -1;
}

}  // namespace lv2test
