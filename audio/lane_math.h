// Sine, exponentials and hyperbolic tangent on four lanes at once, in double precision to within
// about one unit in the last place (tests/fast_math_test.cpp holds them to their bounds against
// the standard library). The single-precision functions the engine used from the C library
// (expf, exp2f, tanf, hypotf) come out exactly as the library's.
#pragma once

#include "audio/lane_vector.h"

namespace audio::KELO_LANE_ISA {

// π/2 in three parts, the first two with trailing zero bits, so that k × part is exact for the
// small k of a reduction (Cody and Waite).
inline constexpr double kHalfPiHigh = 1.57079632673412561417e+00;
inline constexpr double kHalfPiMiddle = 6.07710050650619224932e-11;
inline constexpr double kHalfPiLow = 2.02226624879595063154e-21;
inline constexpr double kTwoOverPi = 6.36619772367581382433e-01;

inline constexpr double kLn2High = 6.93147180369123816490e-01;
inline constexpr double kLn2Low = 1.90821492927058770002e-10;
inline constexpr double kLn2 = 6.93147180559945286227e-01;
inline constexpr double kLog2E = 1.44269504088896338700e+00;

// The argument reduced to r in [−π/4, π/4] and its quadrant, for |x| below 2^20.
struct Reduced {
    D r;
    I quadrant;  // k mod 4
};

KELO_LANE_INLINE Reduced reduceHalfPi(D x) {
    const D k = roundNearest(x * kTwoOverPi);
    const D r = ((x - k * kHalfPiHigh) - k * kHalfPiMiddle) - k * kHalfPiLow;
    const D shift = splat(6755399441055744.0);
    D biased = k + shift;
    L bits;
    std::memcpy(&bits, &biased, sizeof bits);
    return {r, lowWords(bits) & 3};
}

// Taylor series, to the terms below 1e-17 of the result for |r| <= π/4.
KELO_LANE_INLINE D sinPolynomial(D r) {
    const D z = r * r;
    D p = splat(2.8114572543455207632e-15);  // 1/17!
    p = p * z - 7.6471637318198164759e-13;
    p = p * z + 1.6059043836821614599e-10;
    p = p * z - 2.5052108385441718775e-08;
    p = p * z + 2.7557319223985890653e-06;
    p = p * z - 1.9841269841269841253e-04;
    p = p * z + 8.3333333333333332177e-03;
    p = p * z - 1.6666666666666665741e-01;
    return r + r * (z * p);
}

KELO_LANE_INLINE D cosPolynomial(D r) {
    const D z = r * r;
    D p = splat(1.5619206968586225e-16);  // 1/18!
    p = p * z - 4.7794773323873853e-14;
    p = p * z + 1.1470745597729725e-11;
    p = p * z - 2.0876756987868099e-09;
    p = p * z + 2.7557319223985891e-07;
    p = p * z - 2.4801587301587302e-05;
    p = p * z + 1.3888888888888889e-03;
    p = p * z - 4.1666666666666664e-02;
    p = p * z + 0.5;
    return 1.0 - z * p;
}

KELO_LANE_INLINE D sin(D x) {
    const Reduced a = reduceHalfPi(x);
    const D s = sinPolynomial(a.r);
    const D c = cosPolynomial(a.r);
    const D v = select(wide((a.quadrant & 1) != 0), c, s);
    return select(wide((a.quadrant & 2) != 0), -v, v);
}

// 2^k as a double, for integral k in the normal range.
KELO_LANE_INLINE D powerOfTwo(D k) {
    const D shift = splat(6755399441055744.0);
    D biased = k + shift;
    L bits;
    std::memcpy(&bits, &biased, sizeof bits);
    L shiftBits;
    const D shiftVector = shift;
    std::memcpy(&shiftBits, &shiftVector, sizeof shiftBits);
    bits = ((bits - shiftBits) + 1023) << 52;
    D result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

// e^r for |r| <= ln 2 / 2 by its Taylor series to the 13th power.
KELO_LANE_INLINE D expPolynomial(D r) {
    D p = splat(1.6059043836821614599e-10);  // 1/13!
    p = p * r + 2.0876756987868098979e-09;
    p = p * r + 2.5052108385441718775e-08;
    p = p * r + 2.7557319223985892511e-07;
    p = p * r + 2.7557319223985888276e-06;
    p = p * r + 2.4801587301587301566e-05;
    p = p * r + 1.9841269841269841253e-04;
    p = p * r + 1.3888888888888889419e-03;
    p = p * r + 8.3333333333333332177e-03;
    p = p * r + 4.1666666666666664354e-02;
    p = p * r + 1.6666666666666665741e-01;
    p = p * r + 0.5;
    p = p * r + 1.0;
    return p * r + 1.0;
}

// For |x| below about 700.
KELO_LANE_INLINE D exp(D x) {
    const D k = roundNearest(x * kLog2E);
    const D r = (x - k * kLn2High) - k * kLn2Low;
    return expPolynomial(r) * powerOfTwo(k);
}

// For |x| below about 1000.
KELO_LANE_INLINE D exp2(D x) {
    const D k = roundNearest(x);
    return expPolynomial((x - k) * kLn2) * powerOfTwo(k);
}

// e^x − 1 without cancellation near 0, for 0 <= x below about 700.
KELO_LANE_INLINE D expMinusOne(D x) {
    const L small = x < 0.34657359027997264;
    D series = splat(1.1470745597729724714e-11);  // 1/14!, Taylor series from the square on
    series = series * x + 1.6059043836821614599e-10;
    series = series * x + 2.0876756987868098979e-09;
    series = series * x + 2.5052108385441718775e-08;
    series = series * x + 2.7557319223985892511e-07;
    series = series * x + 2.7557319223985888276e-06;
    series = series * x + 2.4801587301587301566e-05;
    series = series * x + 1.9841269841269841253e-04;
    series = series * x + 1.3888888888888889419e-03;
    series = series * x + 8.3333333333333332177e-03;
    series = series * x + 4.1666666666666664354e-02;
    series = series * x + 1.6666666666666665741e-01;
    series = series * x + 0.5;
    series = x + (x * x) * series;
    if (!any(~small)) return series;
    return select(small, series, exp(x) - 1.0);
}

KELO_LANE_INLINE D tanh(D x) {
    const L negative = x < 0.0;
    const D magnitude = select(negative, -x, x);
    const D m = expMinusOne(2.0 * minOf(magnitude, splat(40.0)));
    const D t = m / (m + 2.0);
    return select(negative, -t, t);
}

// expf and exp2f exactly as the C library rounds them. The double-precision result is within
// 1e-15 of the true value and the library's own before its rounding within 2^-33 (its documented
// bound is 1.69 × 2^-34), so both round to the same float unless the true value lies that close
// to the midpoint between two floats. Those lanes, under one in a hundred, ask the library
// itself; tests/fast_math_test.cpp compares the result with the library's over the input range.
KELO_LANE_INLINE I nearFloatMidpoint(D y) {
    L bits;
    std::memcpy(&bits, &y, sizeof bits);
    // The 29 bits a float drops, all in the low word, against the midpoint pattern 1000...0.
    const I distance = (lowWords(bits) & 0x1FFFFFFF) - 0x10000000;
    return (distance < (1 << 21)) & (distance > -(1 << 21));
}

KELO_LANE_INLINE F roundedLikeLibrary(F x, D y, float limit, float (*libraryFunction)(float)) {
    F result = toFloat(y);
    const I hard = nearFloatMidpoint(y) | (abs(x) > limit);
    if (any(hard)) {
        for (int lane = 0; lane < kLanes; ++lane) {
            if (hard[lane]) result[lane] = libraryFunction(x[lane]);
        }
    }
    return result;
}

inline float libraryExp(float x) {
    return __builtin_expf(x);
}
inline float libraryExp2(float x) {
    return __builtin_exp2f(x);
}

// e^x to within 1e-11, enough to decide a float's rounding: the series to the 9th power, taken
// in pairs (Estrin's scheme) so that its steps do not wait on each other.
KELO_LANE_INLINE D expForFloat(D x) {
    const D k = roundNearest(x * kLog2E);
    const D r = (x - k * kLn2High) - k * kLn2Low;
    const D r2 = r * r;
    const D r4 = r2 * r2;
    const D p01 = 1.0 + r;
    const D p23 = 0.5 + r * 1.6666666666666665741e-01;
    const D p45 = 4.1666666666666664354e-02 + r * 8.3333333333333332177e-03;
    const D p67 = 1.3888888888888889419e-03 + r * 1.9841269841269841253e-04;
    const D p89 = 2.4801587301587301566e-05 + r * 2.7557319223985888276e-06;
    const D low = p01 + r2 * p23;
    const D high = p45 + r2 * p67 + r4 * p89;
    return (low + r4 * high) * powerOfTwo(k);
}

KELO_LANE_INLINE F expLikeLibrary(F x) {
    return roundedLikeLibrary(x, expForFloat(toDouble(x)), 80.0f, libraryExp);
}
KELO_LANE_INLINE F exp2LikeLibrary(F x) {
    return roundedLikeLibrary(x, exp2(toDouble(x)), 120.0f, libraryExp2);
}

// tanf from the C library, lane by lane: the filter asks for it only when a cutoff moves, and
// the library's single-precision tangent is not within reach of a faster evaluation that rounds
// the same way.
KELO_LANE_INLINE F tanLikeLibrary(F x) {
    return F{__builtin_tanf(x[0]), __builtin_tanf(x[1]), __builtin_tanf(x[2]),
             __builtin_tanf(x[3])};
}

// hypotf as the C library computes it: the sum of squares and its root in double precision.
KELO_LANE_INLINE F hypot(F x, F y) {
    const D a = toDouble(x);
    const D b = toDouble(y);
    return toFloat(sqrt(a * a + b * b));
}

}  // namespace audio::KELO_LANE_ISA
