// Small numeric helpers shared by the engine's source files.
#pragma once

#include <cmath>
#include <cstdint>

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

inline double wrapUnit(double phase) { return phase - std::floor(phase); }

// The same as wrapUnit for a phase in [0, 1) advanced by less than one cycle, without floor().
inline double advancePhase(double phase, double increment) {
    const double next = phase + increment;
    return next >= 1.0 ? next - 1.0 : next;
}

// Hyperbolic tangent for single-precision signals through one expf(), several times faster than
// tanhf; it differs from tanhf by less than 1e-7 (rounding only). Tiny arguments return
// themselves, which is what tanhf returns there too.
inline float tanh(float x) {
    if (std::fabs(x) < 0.0001f) return x - x * x * x / 3.0f;
    if (x > 10.0f) return 1.0f;
    if (x < -10.0f) return -1.0f;
    const float e = std::exp(2.0f * x);
    return (e - 1.0f) / (e + 1.0f);
}

// The S-shaped curve (3 − 2x)x² used for crossfades and fades.
inline float smoothStep(float x) { return (3.0f - 2.0f * x) * x * x; }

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

}  // namespace audio::dsp
