// Small numeric helpers shared by the engine's source files.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace audio::dsp {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

// Limits value to lo..hi; a NaN becomes lo, so no NaN passes a clamp inside the engine. Written
// as two selects so that it compiles to a branch-free max and min.
template <typename T>
constexpr T clamp(T value, T lo, T hi) {
    const T atLeastLo = value > lo ? value : lo;
    return atLeastLo < hi ? atLeastLo : hi;
}

inline double wrapUnit(double phase) {
    return phase - std::floor(phase);
}

// The same as wrapUnit, without floor() for the phases oscillators keep: [0, 1) or one cycle on.
inline double unitFraction(double phase) {
    if (phase >= 0.0 && phase < 1.0) return phase;
    if (phase >= 1.0 && phase < 2.0) return phase - 1.0;
    return wrapUnit(phase);
}

inline double advancePhase(double phase, double increment) {
    return unitFraction(phase + increment);
}

// Hyperbolic tangent for single-precision signals through one expf(), several times faster than
// tanhf. Measured over every float with |x| <= 12, it differs from tanhf by at most 1.79e-7 (at
// x = 0.9756) and from the exact tanh, taken in double, by at most 1.35e-7: about one and a half
// units in the last place of results near 1 (tests/fast_math_test.cpp holds it to that). Tiny
// arguments return x - x^3/3, which is what tanhf returns there too.
inline float tanh(float x) {
    if (std::fabs(x) < 0.0001f) return x - x * x * x / 3.0f;
    if (x > 10.0f) return 1.0f;
    if (x < -10.0f) return -1.0f;
    const float e = std::exp(2.0f * x);
    return (e - 1.0f) / (e + 1.0f);
}

// The S-shaped curve (3 − 2x)x² used for crossfades and fades.
inline float smoothStep(float x) {
    return (3.0f - 2.0f * x) * x * x;
}

inline std::uint32_t xorshift32(std::uint32_t x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// A generator word as a value in −1..+1, from its low 16 bits.
inline float bipolarFromLowBits(std::uint32_t x) {
    return static_cast<float>(x & 0xFFFFu) / 32767.5f - 1.0f;
}

// A value derived from one input, kept until the input changes. The input starts as NaN, which
// equals nothing, so the first use always computes.
template <typename T, typename Input = float>
struct Memo {
    Input input = std::numeric_limits<Input>::quiet_NaN();
    T output{};
};

// Coefficients that the per-sample code derives from settings when the settings change.

struct EnvelopeRates {
    float attackStep = 1.0f;    // 1 / max(attack samples, 1)
    float decayDivisor = 1.0f;  // max(0.18 × max(decay samples, 1), 1)
    float sustain = 0.0f;       // clamped to 0..1
};

struct ShapeMorph {
    int waveform = 0;     // the waveform at or below the shape position
    float weight = 0.0f;  // how much of the next waveform is mixed in
};

// What the filter derives from its cutoff: the integrator gain tan(π fc / R), the input fade
// near 20 Hz and the weight of the low-cutoff amplitude boost.
struct FilterTuning {
    float gain = 0.0f;
    float inputFade = 0.0f;
    float lowness = 0.0f;
};

struct ResonanceCurve {
    float damping = 2.0f;          // 2 (1 − r)²
    float selfOscillation = 0.0f;  // 0 below 94 % resonance, 1 at full resonance
};

struct DriveCurve {
    float gain = 0.0f;        // k = 1 + 18 d²
    float normaliser = 1.0f;  // max(tanh(k), 0.0001)
    float blend = 0.0f;       // √d
};

struct PanGains {
    float left = 0.0f;   // √(1 − p)
    float right = 0.0f;  // √p
};

// A voice's phase increments (cycles per sample) for its pitch and the two tunings: for each
// oscillator, those of its five unison phases (element 2 is the main phase).
struct PitchIncrements {
    float semitones = std::numeric_limits<float>::quiet_NaN();
    double ratio[2] = {};
    double increment[2][5] = {};
};

}  // namespace audio::dsp
