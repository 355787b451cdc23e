// A phase advanced by many equal steps at once, to the very double that as many single steps give.
#pragma once

#include <cstdint>
#include <cstring>

#include "audio/dsp_math.h"

namespace audio::dsp {

// `frames` steps of advancePhase(phase, increment), for a phase in [0, 1) and an increment in
// (0, 1). Between two powers of two every double is a multiple of the same unit, so a step that
// stays between them adds the increment rounded to that unit: the same amount every time, once
// one such step has made the phase even in that unit (a tie rounds to even). Those steps are
// taken together, exactly; the few near each power of two and each wrap are taken one by one.
namespace phase_advance {

// The exponent field of a positive double: equal fields, the same power-of-two range.
inline std::uint64_t exponentOf(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits >> 52;
}

inline double withExponent(std::uint64_t exponent) {
    const std::uint64_t bits = exponent << 52;
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

}  // namespace phase_advance

inline double advancePhaseFrames(double phase, double increment, std::uint64_t frames) {
    using phase_advance::exponentOf;
    using phase_advance::withExponent;
    int inside = 0;     // the steps just taken that stayed between the same powers of two
    double step = 0.0;  // the last of them
    while (frames > 0) {
        if (inside >= 2) {
            // The phase lies in [top / 2, top) (never below 2^-53 here, so its unit is normal).
            const std::uint64_t exponent = exponentOf(phase);
            const double last = withExponent(exponent + 1) - withExponent(exponent - 52);
            // While the phase plus one step stays at or below the last double under top, the
            // exact sum lies below top (the step is within half a unit of the increment).
            const double room = last - phase;  // exact: both lie in [top / 2, top)
            if (room >= step) {
                auto count = static_cast<std::uint64_t>(room / step);
                if (phase + static_cast<double>(count) * step > last) --count;
                if (count > frames) count = frames;
                // count × step stays a whole number of units below 2^53 of them: exact.
                phase += static_cast<double>(count) * step;
                frames -= count;
            }
            inside = 0;
            continue;
        }
        const double before = phase;
        phase = advancePhase(before, increment);
        --frames;
        if (before > 0.0 && phase > before && exponentOf(before) == exponentOf(phase)) {
            step = phase - before;  // exact: both lie between the same powers of two
            ++inside;
        } else {
            inside = 0;
        }
    }
    return phase;
}

}  // namespace audio::dsp
