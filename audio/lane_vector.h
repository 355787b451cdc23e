// Four voices side by side: vectors of four floats, doubles and 32-bit integers, one lane per
// voice, with the few operations the voice kernel needs beyond plain arithmetic. Built on the
// compiler's generic vectors, so one source serves SSE2, AVX2 and any other architecture; every
// lane computes exactly what the scalar expression computes, rounding included.
//
// The including file defines KELO_LANE_ISA, the namespace of its instruction set, so that the
// SSE2 and AVX2 builds of the same inline functions never meet at link time.
#pragma once

#ifndef KELO_LANE_ISA
#error "define KELO_LANE_ISA (the namespace of the instruction set) before including lane_vector.h"
#endif

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#define KELO_LANE_INLINE inline __attribute__((always_inline))

namespace audio::KELO_LANE_ISA {

inline constexpr int kLanes = 4;

typedef float F __attribute__((vector_size(16)));
typedef double D __attribute__((vector_size(32)));
typedef std::int32_t I __attribute__((vector_size(16)));
typedef std::uint32_t U __attribute__((vector_size(16)));
typedef std::int64_t L __attribute__((vector_size(32)));

// Masks are all-ones (true) or all-zeros lanes of the integer type of the same width: I for F,
// L for D.
KELO_LANE_INLINE F splat(float x) {
    return F{x, x, x, x};
}
KELO_LANE_INLINE D splat(double x) {
    return D{x, x, x, x};
}
KELO_LANE_INLINE I splat(std::int32_t x) {
    return I{x, x, x, x};
}
KELO_LANE_INLINE U splat(std::uint32_t x) {
    return U{x, x, x, x};
}

KELO_LANE_INLINE F select(I mask, F yes, F no) {
    return mask ? yes : no;
}
KELO_LANE_INLINE D select(L mask, D yes, D no) {
    return mask ? yes : no;
}
KELO_LANE_INLINE I select(I mask, I yes, I no) {
    return mask ? yes : no;
}
KELO_LANE_INLINE U select(I mask, U yes, U no) {
    return mask ? yes : no;
}

KELO_LANE_INLINE L wide(I mask) {
    return __builtin_convertvector(mask, L);
}
KELO_LANE_INLINE I narrow(L mask) {
    return __builtin_convertvector(mask, I);
}

KELO_LANE_INLINE bool any(I mask) {
#if defined(__SSE2__)
    __m128i bits;
    std::memcpy(&bits, &mask, sizeof bits);
    return _mm_movemask_epi8(bits) != 0;
#else
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
#endif
}
KELO_LANE_INLINE bool any(L mask) {
#if defined(__AVX__)
    __m256d bits;
    std::memcpy(&bits, &mask, sizeof bits);
    return _mm256_movemask_pd(bits) != 0;
#elif defined(__SSE2__)
    __m128d bits[2];
    std::memcpy(bits, &mask, sizeof bits);
    return (_mm_movemask_pd(bits[0]) | _mm_movemask_pd(bits[1])) != 0;
#else
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
#endif
}
KELO_LANE_INLINE bool all(I mask) {
#if defined(__SSE2__)
    __m128i bits;
    std::memcpy(&bits, &mask, sizeof bits);
    return _mm_movemask_epi8(bits) == 0xFFFF;
#else
    return (mask[0] & mask[1] & mask[2] & mask[3]) != 0;
#endif
}

KELO_LANE_INLINE D toDouble(F x) {
    return __builtin_convertvector(x, D);
}
KELO_LANE_INLINE F toFloat(D x) {
    return __builtin_convertvector(x, F);
}
KELO_LANE_INLINE F toFloat(I x) {
    return __builtin_convertvector(x, F);
}
KELO_LANE_INLINE F toFloat(U x) {
    return __builtin_convertvector(x, F);
}
KELO_LANE_INLINE D toDouble(I x) {
    return __builtin_convertvector(x, D);
}
// Truncation towards zero, as a static_cast does.
KELO_LANE_INLINE I truncateToInt(F x) {
    return __builtin_convertvector(x, I);
}
KELO_LANE_INLINE I truncateToInt(D x) {
    return __builtin_convertvector(x, I);
}

// std::max(a, b) and std::min(a, b), which keep a unless b is strictly larger (smaller).
KELO_LANE_INLINE F maxOf(F a, F b) {
    return select(a < b, b, a);
}
KELO_LANE_INLINE F minOf(F a, F b) {
    return select(b < a, b, a);
}
KELO_LANE_INLINE D maxOf(D a, D b) {
    return select(a < b, b, a);
}
KELO_LANE_INLINE D minOf(D a, D b) {
    return select(b < a, b, a);
}
// dsp::clamp: a NaN becomes lo.
KELO_LANE_INLINE F clampLanes(F value, F lo, F hi) {
    const F atLeastLo = select(value > lo, value, lo);
    return select(atLeastLo < hi, atLeastLo, hi);
}
KELO_LANE_INLINE D clampLanes(D value, D lo, D hi) {
    const D atLeastLo = select(value > lo, value, lo);
    return select(atLeastLo < hi, atLeastLo, hi);
}

KELO_LANE_INLINE F abs(F x) {
    U bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits &= splat(0x7FFFFFFFu);
    std::memcpy(&x, &bits, sizeof bits);
    return x;
}

KELO_LANE_INLINE F sqrt(F x) {
#if defined(__SSE2__)
    __m128 v;
    std::memcpy(&v, &x, sizeof v);
    v = _mm_sqrt_ps(v);
    std::memcpy(&x, &v, sizeof v);
    return x;
#else
    return F{__builtin_sqrtf(x[0]), __builtin_sqrtf(x[1]), __builtin_sqrtf(x[2]),
             __builtin_sqrtf(x[3])};
#endif
}
KELO_LANE_INLINE D sqrt(D x) {
#if defined(__AVX__)
    __m256d v;
    std::memcpy(&v, &x, sizeof v);
    v = _mm256_sqrt_pd(v);
    std::memcpy(&x, &v, sizeof v);
    return x;
#elif defined(__SSE2__)
    __m128d v[2];
    std::memcpy(v, &x, sizeof v);
    v[0] = _mm_sqrt_pd(v[0]);
    v[1] = _mm_sqrt_pd(v[1]);
    std::memcpy(&x, v, sizeof v);
    return x;
#else
    return D{__builtin_sqrt(x[0]), __builtin_sqrt(x[1]), __builtin_sqrt(x[2]),
             __builtin_sqrt(x[3])};
#endif
}

// Round to the nearest integer, ties to even, for |x| < 2^51: adding and removing 1.5 × 2^52
// leaves no fraction bits.
KELO_LANE_INLINE D roundNearest(D x) {
    const D shift = splat(6755399441055744.0);
    return (x + shift) - shift;
}
KELO_LANE_INLINE D floor(D x) {
    const D r = roundNearest(x);
    return select(r > x, r - 1.0, r);
}
// For |x| < 2^22.
KELO_LANE_INLINE F floor(F x) {
    const F shift = splat(12582912.0f);  // 1.5 × 2^23
    const F r = (x + shift) - shift;
    return select(r > x, r - 1.0f, r);
}

// phase − floor(phase): the same value as dsp::unitFraction and dsp::wrapUnit for any phase.
KELO_LANE_INLINE D wrapUnit(D phase) {
    return phase - floor(phase);
}

KELO_LANE_INLINE std::uint64_t bitsOf(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

template <typename V, typename T>
KELO_LANE_INLINE V load(const T* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename V, typename T>
KELO_LANE_INLINE void store(T* p, V v) {
    std::memcpy(p, &v, sizeof v);
}

}  // namespace audio::KELO_LANE_ISA
