// The modulated stereo delay after the voices: a gliding delay time wobbled by its own sine and by
// voice LFOs, taps spread apart by the stereo control, which also cross-feeds them (ping-pong).
#include <algorithm>
#include <cmath>

#include "audio/dsp_math.h"
#include "audio/virtual_analog_synth.h"

namespace audio {

using dsp::clamp;

namespace {

constexpr int kDelayLineSeconds = 3;
constexpr float kInitialDelaySeconds = 0.18f;
constexpr float kTimeGlide = 0.0018f;  // per sample: a time change sweeps, it never jumps
constexpr float kModulationDepthSeconds = 0.018f;
constexpr float kStereoSpread = 0.16f;  // full stereo moves the taps ±16 % apart
constexpr float kMaximumFeedback = 0.94f;

// Linear interpolation between the two samples around a position that may lie outside the line.
float readTap(const std::vector<float>& line, double position) {
    const auto length = static_cast<double>(line.size());
    if (line.empty()) return 0.0f;
    while (position < 0.0)
        position += length;
    while (position >= length)
        position -= length;
    const auto index = static_cast<std::size_t>(position);
    const float fraction = static_cast<float>(position - static_cast<double>(index));
    const float here = line[index];
    const float next = line[(index + 1) % line.size()];
    return here + (next - here) * fraction;
}

}  // namespace

void VirtualAnalogSynth::resetDelay() {
    const auto length =
        static_cast<std::size_t>(kDelayLineSeconds) * static_cast<std::size_t>(sampleRate);
    delayLeft.assign(length, 0.0f);
    delayRight.assign(length, 0.0f);
    delayWriteIndex = 0;
    delayLfoPhase = 0.0;
    delaySmoothedSamples = kInitialDelaySeconds * static_cast<float>(sampleRate);
}

void VirtualAnalogSynth::renderDelayFrame(float dryLeft, float dryRight, float modulationSeconds,
                                          float& wetLeft, float& wetRight) {
    MixSettings settings;
    captureMixSettings(settings);
    renderDelayFrame(dryLeft, dryRight, modulationSeconds, settings, wetLeft, wetRight);
}

void VirtualAnalogSynth::renderDelayFrame(float dryLeft, float dryRight, float modulationSeconds,
                                          const MixSettings& settings, float& wetLeft,
                                          float& wetRight) {
    const float delayModulation = settings.delayModulation;
    const float delayStereo = settings.delayStereo;
    const float delayFeedback = settings.delayFeedback;
    const std::size_t length = delayLeft.size();
    if (length == 0 || delayRight.size() != length) {
        wetLeft = wetRight = 0.0f;
        return;
    }
    const float rate = static_cast<float>(sampleRate);

    // Rate and depth of the wobble rise together with the modulation control.
    const double wobbleHz = static_cast<double>(delayModulation) * 4.5 + 0.12;
    delayLfoPhase = dsp::wrapUnit(delayLfoPhase + wobbleHz / static_cast<double>(sampleRate));
    const float wobble = static_cast<float>(std::sin(dsp::kTwoPi * delayLfoPhase));

    const float time = clamp(settings.delayTime, 0.0f, 1.0f);
    if (delayBaseSeconds.input != time) {
        delayBaseSeconds.input = time;
        delayBaseSeconds.output = 0.012f * std::pow(125.0f, time);
    }
    float target = (delayBaseSeconds.output + wobble * delayModulation * kModulationDepthSeconds +
                    modulationSeconds) *
                   rate;
    target = std::min(static_cast<float>(length - 3), std::max(2.0f, target));
    delaySmoothedSamples += (target - delaySmoothedSamples) * kTimeGlide;
    const float delaySamples = delaySmoothedSamples;

    const float spread = kStereoSpread * delayStereo;
    const auto writeIndex = static_cast<double>(delayWriteIndex);
    const float leftTap = readTap(delayLeft, writeIndex - (1.0f - spread) * delaySamples);
    const float rightTap = readTap(delayRight, writeIndex - (1.0f + spread) * delaySamples);

    const float feedback = std::min(kMaximumFeedback * delayFeedback, kMaximumFeedback);
    const float cross = clamp(delayStereo, 0.0f, 1.0f);
    // The tanh inside the loop keeps repeats bounded whatever the feedback and input level.
    delayLeft[delayWriteIndex] =
        dsp::tanh(((1.0f - cross) * leftTap + cross * rightTap) * feedback + dryLeft);
    delayRight[delayWriteIndex] =
        dsp::tanh(((1.0f - cross) * rightTap + cross * leftTap) * feedback + dryRight);
    delayWriteIndex = (delayWriteIndex + 1) % length;

    wetLeft = leftTap;
    wetRight = rightTap;
}

}  // namespace audio
