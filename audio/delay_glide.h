// The delay time's glide and its wobble, which the delay (stereo_delay.cpp) and the silence
// between notes (silent_delay.cpp) both move on.
#pragma once

namespace audio::dsp {

inline constexpr float kDelayTimeGlide = 0.0018f;  // per sample: a time change sweeps, never jumps
inline constexpr float kDelayModulationDepthSeconds = 0.018f;

// Rate and depth of the wobble rise together with the modulation control.
inline double delayWobbleIncrement(float modulation, int sampleRate) {
    return (static_cast<double>(modulation) * 4.5 + 0.12) / static_cast<double>(sampleRate);
}

// The delay time actually used glides towards its target.
inline float glideDelayTime(float smoothed, float target) {
    return smoothed + (target - smoothed) * kDelayTimeGlide;
}

}  // namespace audio::dsp
