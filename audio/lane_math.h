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

inline double librarySin(double x) {
    return __builtin_sin(x);
}

// The C library's double sine rounded to a float, for |x| below 2^20. sin() above is within
// 2.3e-16 of the library's; against a result of magnitude 2^-20 or more that is less than the
// guard of nearFloatMidpoint, so both round alike outside it. Lanes inside it, or with smaller
// results, ask the library.
KELO_LANE_INLINE F sinToFloatLikeLibrary(D x) {
    const D y = sin(x);
    F result = toFloat(y);
    const I hard = nearFloatMidpoint(y) | narrow((y < 0x1p-20) & (y > -0x1p-20));
    if (any(hard)) {
        for (int lane = 0; lane < kLanes; ++lane) {
            if (hard[lane]) result[lane] = static_cast<float>(librarySin(x[lane]));
        }
    }
    return result;
}

// e^r for |r| <= ln 2 / 2 to within 1e-11, enough to decide a float's rounding: the series to
// the 9th power, taken in pairs (Estrin's scheme) so that its steps do not wait on each other.
KELO_LANE_INLINE D expSeriesForFloat(D r) {
    const D r2 = r * r;
    const D r4 = r2 * r2;
    const D p01 = 1.0 + r;
    const D p23 = 0.5 + r * 1.6666666666666665741e-01;
    const D p45 = 4.1666666666666664354e-02 + r * 8.3333333333333332177e-03;
    const D p67 = 1.3888888888888889419e-03 + r * 1.9841269841269841253e-04;
    const D p89 = 2.4801587301587301566e-05 + r * 2.7557319223985888276e-06;
    const D low = p01 + r2 * p23;
    const D high = p45 + r2 * p67 + r4 * p89;
    return low + r4 * high;
}

KELO_LANE_INLINE D expForFloat(D x) {
    const D k = roundNearest(x * kLog2E);
    return expSeriesForFloat((x - k * kLn2High) - k * kLn2Low) * powerOfTwo(k);
}

KELO_LANE_INLINE F expLikeLibrary(F x) {
    return roundedLikeLibrary(x, expForFloat(toDouble(x)), 80.0f, libraryExp);
}

// 2^x the same way, to decide a float's rounding.
KELO_LANE_INLINE D exp2ForFloat(D x) {
    const D k = roundNearest(x);
    return expSeriesForFloat((x - k) * kLn2) * powerOfTwo(k);
}

KELO_LANE_INLINE F exp2LikeLibrary(F x) {
    return roundedLikeLibrary(x, exp2ForFloat(toDouble(x)), 120.0f, libraryExp2);
}

// tanf for the filter's arguments, π fc / R with fc from 18 Hz to 0.44 R, as the C library's
// single-precision tangent computes it, step for step: the argument reduced by π/2 in two float
// parts when above π/4, reflected about π/4 above 0.6744, then the odd polynomial in float
// arithmetic, and for reduced arguments the careful −1/tan. Every float from 1e-6 to 1.3823
// gives the library's result exactly (tests/fast_math_test.cpp sweeps the range); lanes outside
// it, and the two rare corners the library treats apart, call the library.
KELO_LANE_INLINE I bitsOf(F x) {
    I bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}
KELO_LANE_INLINE F floatFromBits(I bits) {
    F x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

inline float libraryTan(float x) {
    return __builtin_tanf(x);
}

KELO_LANE_INLINE F tanLikeLibrary(F x) {
    constexpr float kT[13] = {3.3333334327e-01f, 1.3333334029e-01f, 5.3968254477e-02f,
                              2.1869488060e-02f, 8.8632395491e-03f, 3.5920790397e-03f,
                              1.4562094584e-03f, 5.8804126456e-04f, 2.4646313977e-04f,
                              7.8179444245e-05f, 7.1407252108e-05f, -1.8558637748e-05f,
                              2.5907305826e-05f};
    constexpr float kQuarterPi = 7.8539812565e-01f;
    constexpr float kQuarterPiLow = 3.7748947079e-08f;
    constexpr float kHalfPiFloatHigh = 1.5707855225e+00f;
    constexpr float kHalfPiFloatLow = 1.0804334124e-05f;
    I hard = (x < 1e-6f) | (x > 1.3823f);
    // Below the reflection point (cutoffs under 0.2147 R) the library only sums its polynomial;
    // the steps below reduce to exactly this there, the tails being zero.
    if (!any(hard | (bitsOf(x) >= 0x3f2ca140))) {
        const F z = x * x;
        const F w = z * z;
        F r = kT[1] + w * (kT[3] + w * (kT[5] + w * (kT[7] + w * (kT[9] + w * kT[11]))));
        const F v =
            z * (kT[2] + w * (kT[4] + w * (kT[6] + w * (kT[8] + w * (kT[10] + w * kT[12])))));
        const F s = z * x;
        r = z * (s * (r + v));
        r += kT[0] * s;
        return x + r;
    }

    // Above π/4: tan x = −1 / tan(x − π/2), with x − π/2 as the pair (y0, y1).
    const I reduced = bitsOf(x) > 0x3f490fda;
    const F z0 = x - kHalfPiFloatHigh;
    const F y0 = z0 - kHalfPiFloatLow;
    const F y1 = (z0 - y0) - kHalfPiFloatLow;
    F t = select(reduced, y0, x);
    F tail = select(reduced, y1, splat(0.0f));
    const F sign = select(reduced, splat(-1.0f), splat(1.0f));  // iy

    // From 0.6744 on, the polynomial works on π/4 − |t|.
    const I high = bitsOf(t);
    const I reflected = (high & 0x7fffffff) >= 0x3f2ca140;
    const I negative = high < 0;
    const F magnitude = select(negative, -t, t);
    const F magnitudeTail = select(negative, -tail, tail);
    const F near = (kQuarterPi - magnitude) + (kQuarterPiLow - magnitudeTail);
    hard |= reflected & (abs(near) < 0x1p-13f);
    t = select(reflected, near, t);
    tail = select(reflected, splat(0.0f), tail);

    const F z = t * t;
    const F w = z * z;
    F r = kT[1] + w * (kT[3] + w * (kT[5] + w * (kT[7] + w * (kT[9] + w * kT[11]))));
    const F v = z * (kT[2] + w * (kT[4] + w * (kT[6] + w * (kT[8] + w * (kT[10] + w * kT[12])))));
    const F s = z * t;
    r = tail + z * (s * (r + v) + tail);
    r += kT[0] * s;
    const F sum = t + r;

    const F side = select(negative, splat(-1.0f), splat(1.0f));
    const F fromReflection = side * (sign - 2.0f * (t - (sum * sum / (sum + sign) - r)));
    // −1 / sum, with the quotient split so that its error stays below half a unit.
    const F sumHigh = floatFromBits(bitsOf(sum) & static_cast<std::int32_t>(0xfffff000));
    const F sumLow = r - (sumHigh - t);
    const F quotient = -1.0f / sum;
    const F quotientHigh = floatFromBits(bitsOf(quotient) & static_cast<std::int32_t>(0xfffff000));
    const F correction = 1.0f + quotientHigh * sumHigh;
    const F inverse = quotientHigh + quotient * (correction + quotientHigh * sumLow);

    F result = select(reflected, fromReflection, select(reduced, inverse, sum));
    if (any(hard)) {
        for (int lane = 0; lane < kLanes; ++lane) {
            if (hard[lane]) result[lane] = libraryTan(x[lane]);
        }
    }
    return result;
}

// hypotf as the C library computes it: the sum of squares and its root in double precision.
KELO_LANE_INLINE F hypot(F x, F y) {
    const D a = toDouble(x);
    const D b = toDouble(y);
    return toFloat(sqrt(a * a + b * b));
}

}  // namespace audio::KELO_LANE_ISA
