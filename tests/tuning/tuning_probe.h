// What the tuning tests share: scales and mappings made from their files' text, and the
// frequency a key plays as measured in the engine's output.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "audio/virtual_analog_synth.h"
#include "formats/keyboard_mapping_file.h"
#include "formats/scala_scale_file.h"
#include "tests/audio_probe.h"

namespace tuning_probe {

// Nineteen equal steps to the octave, in cents.
inline std::string nineteenEqualText() {
    std::string text = "! 19-edo.scl\n19 equal divisions of the octave\n 19\n";
    for (int step = 1; step <= 19; ++step) {
        text += std::to_string(1200.0 * step / 19.0);
        text += '\n';
    }
    return text;
}

// Five-limit just intonation in twelve pitches, as ratios.
inline const char* kJustText =
    "! ji-12.scl\n"
    "5-limit just intonation\n"
    "12\n"
    "16/15\n9/8\n6/5\n5/4\n4/3\n45/32\n3/2\n8/5\n5/3\n9/5\n15/8\n2/1\n";
inline constexpr double kJustRatios[12] = {1.0,       16.0 / 15, 9.0 / 8, 6.0 / 5,
                                           5.0 / 4,   4.0 / 3,   45.0 / 32, 3.0 / 2,
                                           8.0 / 5,   5.0 / 3,   9.0 / 5, 15.0 / 8};

// The just scale on D (key 62 at 293.66 Hz), C sharp (key 61) left unmapped, keys 36 to 96
// retuned.
inline const char* kJustOnDText =
    "12\n36\n96\n62\n62\n293.66\n12\n"
    "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\nx\n";

inline std::unique_ptr<audio::Scale> scale(const std::string& text) {
    auto made = std::make_unique<audio::Scale>();
    std::string error;
    EXPECT_TRUE(formats::parseScalaScale(text, *made, error)) << error;
    return made;
}

inline audio::KeyboardMapping mapping(const std::string& text) {
    audio::KeyboardMapping made;
    std::string error;
    EXPECT_TRUE(formats::parseKeyboardMapping(text, made, error)) << error;
    return made;
}

inline std::unique_ptr<audio::Tuning> tuning(const std::string& scaleText,
                                             const std::string& mappingText = "") {
    auto made = std::make_unique<audio::Tuning>();
    const auto s = scale(scaleText);
    if (mappingText.empty()) {
        made->set(s.get(), nullptr);
    } else {
        const audio::KeyboardMapping m = mapping(mappingText);
        made->set(s.get(), &m);
    }
    return made;
}

// A clean sine from oscillator 1 alone: its frequency is the key's.
inline void setSinePatch(audio::VirtualAnalogSynth& synth) {
    probe::setCleanPatch(synth);
    synth.setParameterValue(audio::VaParameter::Osc1Shape, 0.6f);  // Sine
}

// The frequency of the left channel from upward zero crossings over everything after the first
// tenth of a second: a second of a sine gives it to a thousandth of a cent.
inline double measuredHz(const std::vector<float>& interleaved) {
    return probe::zeroCrossingHz(probe::channel(interleaved, 0), probe::kRate, probe::kRate / 10);
}

// One key held for a second on the sine patch, measured.
inline double keyHz(audio::VirtualAnalogSynth& synth, int key) {
    synth.allNotesOff();
    synth.noteOn(key, 100);
    const double hz = measuredHz(probe::render(synth, probe::kRate));
    synth.allNotesOff();
    return hz;
}

inline double cents(double measured, double expected) {
    return 1200.0 * std::log2(measured / expected);
}

}  // namespace tuning_probe
