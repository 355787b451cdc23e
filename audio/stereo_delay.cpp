// The modulated stereo delay after the voices: a gliding delay time wobbled by its own sine and by
// voice LFOs, taps spread apart by the stereo control, which also cross-feeds them (ping-pong).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/baseline_lanes.h"
#include "audio/delay_glide.h"
#include "audio/dsp_math.h"
#include "audio/virtual_analog_synth.h"

namespace audio {

using dsp::clamp;

namespace {

namespace lanes = generic;

constexpr int kDelayLineSeconds = 3;
constexpr float kInitialDelaySeconds = 0.18f;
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
    const float next = line[index + 1 < line.size() ? index + 1 : 0];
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
    delaySilence.clear();
    silentRun.open = false;
}

void VirtualAnalogSynth::renderDelayFrame(float dryLeft, float dryRight, float modulationSeconds,
                                          float& wetLeft, float& wetRight) {
    endSilentRun();
    MixSettings settings;
    captureMixSettings(settings);
    float wobble[lanes::kLanes] = {};
    delayWobbles(&settings, 0, 1, wobble);
    renderDelayFrame(dryLeft, dryRight, modulationSeconds, settings, wobble[0], wetLeft, wetRight);
}

// The sines go four at a time (sineRenderer), rounded exactly as the library's sin() rounded to a
// float, which the wobble once took frame by frame.
void VirtualAnalogSynth::delayWobbles(const MixSettings* settings, int settingsStride, int frames,
                                      float* wobbles) {
    if (delayLeft.empty() || delayRight.size() != delayLeft.size()) return;
    double arguments[kRenderBlockFrames + lanes::kLanes];
    double phase = delayLfoPhase;
    float modulation = settings[0].delayModulation;
    double increment = dsp::delayWobbleIncrement(modulation, sampleRate);
    for (int frame = 0; frame < frames; ++frame) {
        const float next = settings[frame * settingsStride].delayModulation;
        // Bitwise, so that a NaN or a signed zero computes its own increment.
        if (settingsStride != 0 && std::memcmp(&next, &modulation, sizeof next) != 0) {
            modulation = next;
            increment = dsp::delayWobbleIncrement(modulation, sampleRate);
        }
        phase = dsp::advancePhase(phase, increment);
        arguments[frame] = dsp::kTwoPi * phase;
    }
    delayLfoPhase = phase;
    for (int frame = frames; frame % lanes::kLanes != 0; ++frame)
        arguments[frame] = 0.0;
    sineRenderer(arguments, frames, wobbles);
}

float VirtualAnalogSynth::delayTargetSamples(const MixSettings& settings, float wobble,
                                             float modulationSeconds, std::size_t length) {
    const float time = clamp(settings.delayTime, 0.0f, 1.0f);
    if (delayBaseSeconds.input != time) {
        delayBaseSeconds.input = time;
        delayBaseSeconds.output = 0.012f * std::pow(125.0f, time);
    }
    const float target = (delayBaseSeconds.output +
                          wobble * settings.delayModulation * dsp::kDelayModulationDepthSeconds +
                          modulationSeconds) *
                         static_cast<float>(sampleRate);
    return std::min(static_cast<float>(length - 3), std::max(2.0f, target));
}

void VirtualAnalogSynth::renderDelayFrame(float dryLeft, float dryRight, float modulationSeconds,
                                          const MixSettings& settings, float wobble, float& wetLeft,
                                          float& wetRight) {
    const float delayStereo = settings.delayStereo;
    const float delayFeedback = settings.delayFeedback;
    const std::size_t length = delayLeft.size();
    if (length == 0 || delayRight.size() != length) {
        wetLeft = wetRight = 0.0f;
        return;
    }
    delaySmoothedSamples = dsp::glideDelayTime(
        delaySmoothedSamples, delayTargetSamples(settings, wobble, modulationSeconds, length));
    const float delaySamples = delaySmoothedSamples;

    const float spread = kStereoSpread * delayStereo;
    const auto writeIndex = static_cast<double>(delayWriteIndex);
    const float leftTap = readTap(delayLeft, writeIndex - (1.0f - spread) * delaySamples);
    const float rightTap = readTap(delayRight, writeIndex - (1.0f + spread) * delaySamples);

    const float feedback = std::min(kMaximumFeedback * delayFeedback, kMaximumFeedback);
    const float cross = clamp(delayStereo, 0.0f, 1.0f);
    // The tanh inside the loop keeps repeats bounded whatever the feedback and input level.
    const float writtenLeft =
        dsp::tanh(((1.0f - cross) * leftTap + cross * rightTap) * feedback + dryLeft);
    const float writtenRight =
        dsp::tanh(((1.0f - cross) * rightTap + cross * leftTap) * feedback + dryRight);
    delayLeft[delayWriteIndex] = writtenLeft;
    delayRight[delayWriteIndex] = writtenRight;
    delaySilence.written(writtenLeft, writtenRight);
    delayWriteIndex = delayWriteIndex + 1 < length ? delayWriteIndex + 1 : 0;

    wetLeft = leftTap;
    wetRight = rightTap;
}

}  // namespace audio
