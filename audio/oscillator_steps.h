// The oscillators on four lanes at once: band-limited saw and pulse, the additive triangle, sine,
// metal and the five-phase Super saw, and the morph between neighbouring waveforms. A waveform is
// computed when any lane needs it, and each lane keeps what it would have computed alone.
#pragma once

#include "audio/voice_steps.h"

namespace audio::KELO_LANE_ISA {

// Double-precision phases of one oscillator's five unison elements (element 2 the main one).
struct Phases {
    D element[5];
};

// ---- Oscillators ----

// The polynomial correction for a unit step at t = 0, for an oscillator advancing d per sample.
KELO_LANE_INLINE D stepResidual(D t, D d) {
    const L low = t < d;
    const L high = t > 1.0 - d;
    if (!any(low | high)) return splat(0.0);
    const D x = t / d;
    const D y = (t - 1.0) / d;
    const D rising = (2.0 * x - x * x) - 1.0;
    const D falling = (y * y + 2.0 * y) + 1.0;
    return select(low, rising, select(high, falling, splat(0.0)));
}

KELO_LANE_INLINE D sawSample(D t, D d) {
    return (2.0 * t - 1.0) - stepResidual(t, d);
}

KELO_LANE_INLINE D pulseSample(D t, D d, F pulseWidth) {
    const D width = toDouble(pulseWidth);
    D value = select(width > t, splat(1.0), splat(-1.0));
    value += stepResidual(t, d);
    return value - stepResidual(wrapNear(t - width), d);
}

// Odd sine harmonics up to 0.48 of the rate (at least the fundamental), each lane to its own
// limit. sin((h + 4)θ) follows from sin(hθ) and sin((h − 4)θ), so one sine serves every partial,
// in two chains (h = 1, 5, 9 ... and h = 3, 7, 11 ...) that the processor runs side by side.
struct TriangleSum {
    I highest;
    int fewest, most;  // the lowest and highest lane limits
    D twiceCos4;
    D first, firstBefore;    // sin θ, then sin 5θ ...
    D second, secondBefore;  // sin 3θ, then sin 7θ ...
    F sum = splat(0.0f);
    int i = 0;  // the next partial is 2i + 1

    KELO_LANE_INLINE TriangleSum(D t, D d) {
        const D limit = floor(0.48 / maxOf(d, splat(0.000001)));
        highest = truncateToInt(clampLanes(limit, splat(1.0), splat(63.0)));
        most = highest[0];
        fewest = highest[0];
        for (int lane = 1; lane < kLanes; ++lane) {
            most = highest[lane] > most ? highest[lane] : most;
            fewest = highest[lane] < fewest ? highest[lane] : fewest;
        }
        const D sine = sin(dsp::kTwoPi * t);
        const D twiceCos2 = 2.0 * (1.0 - 2.0 * sine * sine);
        const D third = twiceCos2 * sine + sine;
        twiceCos4 = twiceCos2 * twiceCos2 - 2.0;
        first = sine;
        firstBefore = -third;
        second = third;
        secondBefore = -sine;
    }

    KELO_LANE_INLINE void advance() {
        const D nextFirst = twiceCos4 * first - firstBefore;
        firstBefore = first;
        first = nextFirst;
        const D nextSecond = twiceCos4 * second - secondBefore;
        secondBefore = second;
        second = nextSecond;
    }

    // Two partials that every lane keeps.
    KELO_LANE_INLINE void addPair(const float* coefficients) {
        sum = sum + coefficients[i] * toFloat(first);
        sum = sum + coefficients[i + 1] * toFloat(second);
        advance();
        i += 2;
    }

    // The partials every lane keeps, then those only some lanes keep.
    KELO_LANE_INLINE F finish(const float* coefficients) {
        while (2 * i + 3 <= fewest)
            addPair(coefficients);
        for (; 2 * i + 1 <= most; ++i) {
            const F added = sum + coefficients[i] * toFloat(i % 2 == 0 ? first : second);
            sum = select(2 * i + 1 <= highest, added, sum);
            if (i % 2 == 1) advance();
        }
        return sum;
    }
};

KELO_LANE_INLINE F triangleSample(D t, D d) {
    TriangleSum triangle(t, d);
    return triangle.finish(dsp::vintageTriangleCoefficients());
}

// Two oscillators' triangles at once, their partials interleaved while both still add them: each
// sum is the one triangleSample gives.
KELO_LANE_INLINE void trianglePair(D t1, D d1, D t2, D d2, F& first, F& second) {
    const float* coefficients = dsp::vintageTriangleCoefficients();
    TriangleSum a(t1, d1);
    TriangleSum b(t2, d2);
    const int common = a.fewest < b.fewest ? a.fewest : b.fewest;
    while (2 * a.i + 3 <= common) {
        a.addPair(coefficients);
        b.addPair(coefficients);
    }
    first = a.finish(coefficients);
    second = b.finish(coefficients);
}

KELO_LANE_INLINE D metalSample(D t, D d) {
    const D u = wrapUnit(3.017 * t + 0.13);
    const D ring = sin(dsp::kTwoPi * t) * sin(dsp::kTwoPi * u) * 1.8;
    return tanh(ring + 0.55 * sawSample(t, d));
}

// The five unison saws read at their phases plus offset, averaged.
KELO_LANE_INLINE F superSample(const Phases& phases, const D* offset, const Phases& increments) {
    D sum = splat(0.0);
    for (int k = 0; k < 5; ++k) {
        const D t = offset ? wrapAny(phases.element[k] + *offset) : phases.element[k];
        sum += sawSample(t, increments.element[k]);
    }
    return toFloat(sum / 5.0);
}

// The shape position of each lane as a waveform and the weight of the next: the crossfade runs
// between 38 % and 62 % of the way from one shape step to the next.
struct MorphLanes {
    I waveform;
    F weight;
    bool uniform;  // every lane on the same waveforms with the same weight
};

KELO_LANE_INLINE MorphLanes morphLanes(F shape) {
    const F position = clampLanes(shape, splat(0.0f), splat(1.0f)) * 5.0f;
    const I waveform = truncateToInt(floor(position));
    const F x =
        clampLanes((position - toFloat(waveform) - 0.38f) / 0.24f, splat(0.0f), splat(1.0f));
    return {waveform, smoothStep(x), false};
}

// Waveform W for every lane at its phase t (main increment d).
// A triangle worked out beforehand (trianglePair) stands for waveform 2 when given.
template <int W>
KELO_LANE_INLINE F waveformOf(const Phases& phases, const D* offset, const Phases& increments, D t,
                              F pulseWidth, const F* triangle) {
    const D d = increments.element[2];
    if constexpr (W == 0) return toFloat(sawSample(t, d));
    if constexpr (W == 1) return toFloat(pulseSample(t, d, pulseWidth));
    if constexpr (W == 2) return triangle != nullptr ? *triangle : triangleSample(t, d);
    if constexpr (W == 3) return toFloat(sin(dsp::kTwoPi * t));
    if constexpr (W == 4) return superSample(phases, offset, increments);
    if constexpr (W == 5) return toFloat(metalSample(t, d));
}

// One waveform, chosen at run time, for every lane.
KELO_LANE_INLINE F waveformLanes(int waveform, const Phases& phases, const D* offset,
                                 const Phases& increments, D t, F pulseWidth,
                                 const F* triangle = nullptr) {
    switch (waveform) {
        case 0:
            return waveformOf<0>(phases, offset, increments, t, pulseWidth, triangle);
        case 1:
            return waveformOf<1>(phases, offset, increments, t, pulseWidth, triangle);
        case 2:
            return waveformOf<2>(phases, offset, increments, t, pulseWidth, triangle);
        case 3:
            return waveformOf<3>(phases, offset, increments, t, pulseWidth, triangle);
        case 4:
            return waveformOf<4>(phases, offset, increments, t, pulseWidth, triangle);
        default:
            return waveformOf<5>(phases, offset, increments, t, pulseWidth, triangle);
    }
}

// Whether oscillatorSample will compute the waveform for some lane.
KELO_LANE_INLINE bool needsWaveform(const MorphLanes& morph, int waveform) {
    if (morph.uniform) {
        const int first = morph.waveform[0];
        return first == waveform ||
               (morph.weight[0] > 0.0f && (first < 5 ? first + 1 : 5) == waveform);
    }
    const I blends = morph.weight > 0.0f;
    const I next = select(morph.waveform < 5, morph.waveform + 1, splat(5));
    const I needed = (morph.waveform == waveform) | (blends & (next == waveform));
    return any(needed);
}

// Waveform W where some lane needs it, into the lanes on it (first) and those blending into it
// (second). Its number is fixed, so choosing it is a plain test of its bit, not a jump through a
// table that voices on different waveforms would send somewhere else at every turn.
template <int W>
KELO_LANE_INLINE void pickWaveform(unsigned needed, I waveform, I next, const Phases& phases,
                                   const D* offset, const Phases& increments, D t, F pulseWidth,
                                   const F* triangle, F& first, F& second) {
    if ((needed & (1u << W)) == 0) return;
    const F value = waveformOf<W>(phases, offset, increments, t, pulseWidth, triangle);
    first = select(waveform == W, value, first);
    second = select(next == W, value, second);
}

// One oscillator sample for every lane, read at its phases plus offset (none when offset is
// null), then the phases advance. Each waveform that some lane
// needs is computed for all lanes.
KELO_LANE_INLINE F oscillatorSample(Phases& phases, const Phases& increments,
                                    const MorphLanes& morph, F pulseWidth, const D* offset,
                                    L& wrapped, const F* triangle = nullptr) {
    const D t = offset ? wrapAny(phases.element[2] + *offset) : phases.element[2];
    const I blends = morph.weight > 0.0f;
    const I next = select(morph.waveform < 5, morph.waveform + 1, splat(5));
    F result;
    if (morph.uniform) {
        const F first =
            waveformLanes(morph.waveform[0], phases, offset, increments, t, pulseWidth, triangle);
        result = first;
        if (blends[0]) {
            const F second =
                waveformLanes(next[0], phases, offset, increments, t, pulseWidth, triangle);
            result = first + morph.weight * (second - first);
        }
    } else {
        unsigned needed = 0;
        for (int lane = 0; lane < kLanes; ++lane) {
            needed |= 1u << morph.waveform[lane];
            if (blends[lane]) needed |= 1u << next[lane];
        }
        F first = splat(0.0f);
        F second = splat(0.0f);
        pickWaveform<0>(needed, morph.waveform, next, phases, offset, increments, t, pulseWidth,
                        triangle, first, second);
        pickWaveform<1>(needed, morph.waveform, next, phases, offset, increments, t, pulseWidth,
                        triangle, first, second);
        pickWaveform<2>(needed, morph.waveform, next, phases, offset, increments, t, pulseWidth,
                        triangle, first, second);
        pickWaveform<3>(needed, morph.waveform, next, phases, offset, increments, t, pulseWidth,
                        triangle, first, second);
        pickWaveform<4>(needed, morph.waveform, next, phases, offset, increments, t, pulseWidth,
                        triangle, first, second);
        pickWaveform<5>(needed, morph.waveform, next, phases, offset, increments, t, pulseWidth,
                        triangle, first, second);
        result = select(blends, first + morph.weight * (second - first), first);
    }
    const D oldMain = phases.element[2];
    for (int k = 0; k < 5; ++k) {
        phases.element[k] = wrapOnce(phases.element[k] + increments.element[k]);
    }
    wrapped = phases.element[2] < oldMain;
    return result;
}

}  // namespace audio::KELO_LANE_ISA
