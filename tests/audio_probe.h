// Helpers for tests that observe the engine from outside: render, split channels, and measure
// level, pitch and spectral content of what came out.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/virtual_analog_synth.h"

namespace probe {

inline constexpr int kRate = 48000;
inline constexpr double kPi = 3.14159265358979323846;

// The engine is large (its motion lanes alone are over 300 KB), so tests keep it on the heap.
inline std::unique_ptr<audio::VirtualAnalogSynth> makeSynth(int rate = kRate) {
    return std::make_unique<audio::VirtualAnalogSynth>(rate);
}

// A patch that lets the oscillators through untouched: no noise, no drive, filter wide open,
// instant full-level envelopes and no delay.
inline void setCleanPatch(audio::VirtualAnalogSynth& synth) {
    using audio::VaParameter;
    const std::pair<VaParameter, float> values[] = {
        {VaParameter::NoiseLevel, 0.0f},     {VaParameter::FilterDrive, 0.0f},
        {VaParameter::FilterCutoff, 1.0f},   {VaParameter::FilterResonance, 0.0f},
        {VaParameter::FilterKeyTrack, 0.0f}, {VaParameter::FilterEnvAmount, 0.5f},
        {VaParameter::AmpAttack, 0.0f},      {VaParameter::AmpSustain, 1.0f},
        {VaParameter::DelayMix, 0.0f},       {VaParameter::Osc2Level, 0.0f},
        {VaParameter::Osc1Level, 0.5f},      {VaParameter::MasterLevel, 0.5f},
    };
    for (const auto& [parameter, value] : values)
        synth.setParameterValue(parameter, value);
}

inline std::vector<float> render(audio::VirtualAnalogSynth& synth, std::size_t frames) {
    std::vector<float> out(2 * frames);
    synth.render(out.data(), frames);
    return out;
}

inline std::vector<float> channel(const std::vector<float>& interleaved, int which) {
    std::vector<float> out(interleaved.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = interleaved[2 * i + which];
    return out;
}

inline double rms(const std::vector<float>& signal, std::size_t from = 0) {
    double sum = 0.0;
    for (std::size_t i = from; i < signal.size(); ++i)
        sum += double(signal[i]) * signal[i];
    return signal.size() > from ? std::sqrt(sum / double(signal.size() - from)) : 0.0;
}

inline double peak(const std::vector<float>& signal, std::size_t from = 0) {
    double most = 0.0;
    for (std::size_t i = from; i < signal.size(); ++i)
        most = std::fmax(most, std::fabs(signal[i]));
    return most;
}

// Frequency from the first and last upward zero crossings (interpolated) and the cycles between.
inline double zeroCrossingHz(const std::vector<float>& signal, double rate, std::size_t from = 0) {
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (std::size_t i = from + 1; i < signal.size(); ++i) {
        if (signal[i - 1] < 0.0f && signal[i] >= 0.0f) {
            const double at = double(i - 1) + signal[i - 1] / (signal[i - 1] - signal[i]);
            if (first < 0.0) first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

// Amplitude of the component at hz (Goertzel over the whole signal from `from`, Hann window).
inline double toneAmplitude(const std::vector<float>& signal, double hz, double rate,
                            std::size_t from = 0) {
    const std::size_t n = signal.size() - from;
    double re = 0.0;
    double im = 0.0;
    double windowSum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * double(i) / double(n));
        const double phase = 2.0 * kPi * hz * double(i) / rate;
        re += w * signal[from + i] * std::cos(phase);
        im -= w * signal[from + i] * std::sin(phase);
        windowSum += w;
    }
    return 2.0 * std::hypot(re, im) / windowSum;
}

// Amplitude of the component at hz without a window: exact when the signal holds whole cycles of
// every component, as with integer frequencies over one second.
inline double binAmplitude(const std::vector<float>& signal, double hz, double rate) {
    double re = 0.0;
    double im = 0.0;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const double phase = 2.0 * kPi * hz * double(i) / rate;
        re += signal[i] * std::cos(phase);
        im -= signal[i] * std::sin(phase);
    }
    return 2.0 * std::hypot(re, im) / double(signal.size());
}

}  // namespace probe
