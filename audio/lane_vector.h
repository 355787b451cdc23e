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
typedef std::int32_t I __attribute__((vector_size(16)));
typedef std::uint32_t U __attribute__((vector_size(16)));

#if defined(__SSE2__) && !defined(__AVX__)
// Without AVX the compiler would split four-lane double vectors into single lanes, comparisons
// included; two native halves keep them in SSE2 registers.
#define KELO_LANE_PAIRED_DOUBLES 1
typedef double D2 __attribute__((vector_size(16)));
// The type a comparison of two D2 gives: long lanes with one compiler, long long with another.
typedef decltype(D2{} < D2{}) L2;

template <typename H>
struct Pair {
    H lo, hi;

    using Mask = Pair<decltype(H{} < H{})>;
    auto operator[](int lane) const { return lane < 2 ? lo[lane] : hi[lane - 2]; }
    friend Pair operator+(Pair a, Pair b) { return {a.lo + b.lo, a.hi + b.hi}; }
    friend Pair operator-(Pair a, Pair b) { return {a.lo - b.lo, a.hi - b.hi}; }
    friend Pair operator*(Pair a, Pair b) { return {a.lo * b.lo, a.hi * b.hi}; }
    friend Pair operator/(Pair a, Pair b) { return {a.lo / b.lo, a.hi / b.hi}; }
    friend Pair operator&(Pair a, Pair b) { return {a.lo & b.lo, a.hi & b.hi}; }
    friend Pair operator|(Pair a, Pair b) { return {a.lo | b.lo, a.hi | b.hi}; }
    friend Pair operator~(Pair a) { return {~a.lo, ~a.hi}; }
    friend Pair operator-(Pair a) { return {-a.lo, -a.hi}; }
    friend Pair operator<<(Pair a, int n) { return {a.lo << n, a.hi << n}; }
    template <typename S>
    friend Pair operator+(Pair a, S s) {
        return {a.lo + s, a.hi + s};
    }
    template <typename S>
    friend Pair operator-(Pair a, S s) {
        return {a.lo - s, a.hi - s};
    }
    template <typename S>
    friend Pair operator*(Pair a, S s) {
        return {a.lo * s, a.hi * s};
    }
    template <typename S>
    friend Pair operator/(Pair a, S s) {
        return {a.lo / s, a.hi / s};
    }
    template <typename S>
    friend Pair operator&(Pair a, S s) {
        return {a.lo & s, a.hi & s};
    }
    template <typename S>
    friend Pair operator+(S s, Pair a) {
        return {s + a.lo, s + a.hi};
    }
    template <typename S>
    friend Pair operator-(S s, Pair a) {
        return {s - a.lo, s - a.hi};
    }
    template <typename S>
    friend Pair operator*(S s, Pair a) {
        return {s * a.lo, s * a.hi};
    }
    template <typename S>
    friend Pair operator/(S s, Pair a) {
        return {s / a.lo, s / a.hi};
    }
    Pair& operator+=(Pair b) { return *this = *this + b; }
    Pair& operator-=(Pair b) { return *this = *this - b; }
    Pair& operator&=(Pair b) { return *this = *this & b; }
    friend Mask operator<(Pair a, Pair b) { return {a.lo < b.lo, a.hi < b.hi}; }
    friend Mask operator>(Pair a, Pair b) { return {a.lo > b.lo, a.hi > b.hi}; }
    friend Mask operator>=(Pair a, Pair b) { return {a.lo >= b.lo, a.hi >= b.hi}; }
    friend Mask operator!=(Pair a, Pair b) { return {a.lo != b.lo, a.hi != b.hi}; }
    template <typename S>
    friend Mask operator<(Pair a, S s) {
        return {a.lo < s, a.hi < s};
    }
    template <typename S>
    friend Mask operator>(Pair a, S s) {
        return {a.lo > s, a.hi > s};
    }
    template <typename S>
    friend Mask operator>=(Pair a, S s) {
        return {a.lo >= s, a.hi >= s};
    }
    template <typename S>
    friend Mask operator!=(Pair a, S s) {
        return {a.lo != s, a.hi != s};
    }
};
using D = Pair<D2>;
using L = Pair<L2>;
#else
typedef double D __attribute__((vector_size(32)));
typedef std::int64_t L __attribute__((vector_size(32)));
#endif

// Masks are all-ones (true) or all-zeros lanes of the integer type of the same width: I for F,
// L for D.
KELO_LANE_INLINE F splat(float x) {
    return F{x, x, x, x};
}
KELO_LANE_INLINE D splat(double x) {
#if defined(KELO_LANE_PAIRED_DOUBLES)
    return D{D2{x, x}, D2{x, x}};
#else
    return D{x, x, x, x};
#endif
}
KELO_LANE_INLINE I splat(std::int32_t x) {
    return I{x, x, x, x};
}
KELO_LANE_INLINE U splat(std::uint32_t x) {
    return U{x, x, x, x};
}

// Masks are all ones or all zeros, so a select is one blend, or three bitwise operations.
template <typename M, typename V>
KELO_LANE_INLINE V blendBits(M mask, V yes, V no) {
    M a;
    M b;
    std::memcpy(&a, &yes, sizeof a);
    std::memcpy(&b, &no, sizeof b);
    const M mixed = (mask & a) | (~mask & b);
    V result;
    std::memcpy(&result, &mixed, sizeof result);
    return result;
}
KELO_LANE_INLINE D doubles(double a, double b, double c, double d) {
#if defined(KELO_LANE_PAIRED_DOUBLES)
    return D{D2{a, b}, D2{c, d}};
#else
    return D{a, b, c, d};
#endif
}

KELO_LANE_INLINE F select(I mask, F yes, F no) {
#if defined(__AVX__)
    __m128 m, a, b;
    std::memcpy(&m, &mask, sizeof m);
    std::memcpy(&a, &yes, sizeof a);
    std::memcpy(&b, &no, sizeof b);
    const __m128 r = _mm_blendv_ps(b, a, m);
    F result;
    std::memcpy(&result, &r, sizeof result);
    return result;
#else
    return blendBits(mask, yes, no);
#endif
}
KELO_LANE_INLINE D select(L mask, D yes, D no) {
#if defined(__AVX__)
    __m256d m, a, b;
    std::memcpy(&m, &mask, sizeof m);
    std::memcpy(&a, &yes, sizeof a);
    std::memcpy(&b, &no, sizeof b);
    const __m256d r = _mm256_blendv_pd(b, a, m);
    D result;
    std::memcpy(&result, &r, sizeof result);
    return result;
#else
    return blendBits(mask, yes, no);
#endif
}
KELO_LANE_INLINE I select(I mask, I yes, I no) {
    return blendBits(mask, yes, no);
}
KELO_LANE_INLINE U select(I mask, U yes, U no) {
    return blendBits(mask, yes, no);
}
// The lanes of value where mask is set, +0 elsewhere.
KELO_LANE_INLINE D onlyWhere(L mask, D value) {
    L bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits &= mask;
    std::memcpy(&value, &bits, sizeof bits);
    return value;
}

#if defined(KELO_LANE_PAIRED_DOUBLES)
template <typename To, typename From>
KELO_LANE_INLINE To reinterpret(From x) {
    To y;
    static_assert(sizeof x == sizeof y);
    std::memcpy(&y, &x, sizeof y);
    return y;
}
KELO_LANE_INLINE L wide(I mask) {
    const __m128i m = reinterpret<__m128i>(mask);
    return {reinterpret<L2>(_mm_unpacklo_epi32(m, m)), reinterpret<L2>(_mm_unpackhi_epi32(m, m))};
}
// The low 32 bits of each 64-bit lane (which for a mask is the mask).
KELO_LANE_INLINE I lowWords(L x) {
    const __m128 lo = reinterpret<__m128>(x.lo);
    const __m128 hi = reinterpret<__m128>(x.hi);
    return reinterpret<I>(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
}
KELO_LANE_INLINE D toDouble(F x) {
    const __m128 v = reinterpret<__m128>(x);
    return {reinterpret<D2>(_mm_cvtps_pd(v)), reinterpret<D2>(_mm_cvtps_pd(_mm_movehl_ps(v, v)))};
}
KELO_LANE_INLINE F toFloat(D x) {
    const __m128 lo = _mm_cvtpd_ps(reinterpret<__m128d>(x.lo));
    const __m128 hi = _mm_cvtpd_ps(reinterpret<__m128d>(x.hi));
    return reinterpret<F>(_mm_movelh_ps(lo, hi));
}
KELO_LANE_INLINE D toDouble(I x) {
    const __m128i v = reinterpret<__m128i>(x);
    return {reinterpret<D2>(_mm_cvtepi32_pd(v)),
            reinterpret<D2>(_mm_cvtepi32_pd(_mm_unpackhi_epi64(v, v)))};
}
KELO_LANE_INLINE I truncateToInt(D x) {
    const __m128i lo = _mm_cvttpd_epi32(reinterpret<__m128d>(x.lo));
    const __m128i hi = _mm_cvttpd_epi32(reinterpret<__m128d>(x.hi));
    return reinterpret<I>(_mm_unpacklo_epi64(lo, hi));
}
#else
KELO_LANE_INLINE L wide(I mask) {
    return __builtin_convertvector(mask, L);
}
KELO_LANE_INLINE I lowWords(L x) {
    return __builtin_convertvector(x, I);
}
KELO_LANE_INLINE D toDouble(F x) {
    return __builtin_convertvector(x, D);
}
KELO_LANE_INLINE F toFloat(D x) {
    return __builtin_convertvector(x, F);
}
KELO_LANE_INLINE D toDouble(I x) {
    return __builtin_convertvector(x, D);
}
// Truncation towards zero, as a static_cast does.
KELO_LANE_INLINE I truncateToInt(D x) {
    return __builtin_convertvector(x, I);
}
#endif
KELO_LANE_INLINE I narrow(L mask) {
    return lowWords(mask);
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

KELO_LANE_INLINE F toFloat(I x) {
    return __builtin_convertvector(x, F);
}
KELO_LANE_INLINE I truncateToInt(F x) {
    return __builtin_convertvector(x, I);
}

// std::max(a, b) and std::min(a, b), which keep a unless b is strictly larger (smaller). The
// processor's max(x, y) and min(x, y) give y unless x is strictly larger (smaller): the same
// rule with the operands swapped, NaNs and signed zeros included.
#if defined(__SSE2__)
#define KELO_LANE_BINARY(Type, Native, Function, Instruction) \
    KELO_LANE_INLINE Type Function(Type x, Type y) {          \
        Native a, b;                                          \
        std::memcpy(&a, &x, sizeof a);                        \
        std::memcpy(&b, &y, sizeof b);                        \
        a = Instruction(a, b);                                \
        std::memcpy(&x, &a, sizeof a);                        \
        return x;                                             \
    }
KELO_LANE_BINARY(F, __m128, processorMax, _mm_max_ps)
KELO_LANE_BINARY(F, __m128, processorMin, _mm_min_ps)
#if defined(__AVX__)
KELO_LANE_BINARY(D, __m256d, processorMax, _mm256_max_pd)
KELO_LANE_BINARY(D, __m256d, processorMin, _mm256_min_pd)
#else
KELO_LANE_BINARY(D2, __m128d, processorMax, _mm_max_pd)
KELO_LANE_BINARY(D2, __m128d, processorMin, _mm_min_pd)
KELO_LANE_INLINE D processorMax(D x, D y) {
    return {processorMax(x.lo, y.lo), processorMax(x.hi, y.hi)};
}
KELO_LANE_INLINE D processorMin(D x, D y) {
    return {processorMin(x.lo, y.lo), processorMin(x.hi, y.hi)};
}
#endif
#undef KELO_LANE_BINARY
#else
KELO_LANE_INLINE F processorMax(F x, F y) {
    return select(x > y, x, y);
}
KELO_LANE_INLINE F processorMin(F x, F y) {
    return select(x < y, x, y);
}
KELO_LANE_INLINE D processorMax(D x, D y) {
    return select(x > y, x, y);
}
KELO_LANE_INLINE D processorMin(D x, D y) {
    return select(x < y, x, y);
}
#endif

KELO_LANE_INLINE F maxOf(F a, F b) {
    return processorMax(b, a);
}
KELO_LANE_INLINE F minOf(F a, F b) {
    return processorMin(b, a);
}
KELO_LANE_INLINE D maxOf(D a, D b) {
    return processorMax(b, a);
}
KELO_LANE_INLINE D minOf(D a, D b) {
    return processorMin(b, a);
}
// dsp::clamp: (value > lo ? value : lo), then (that < hi ? that : hi); a NaN becomes lo.
KELO_LANE_INLINE F clampLanes(F value, F lo, F hi) {
    return processorMin(processorMax(value, lo), hi);
}
KELO_LANE_INLINE D clampLanes(D value, D lo, D hi) {
    return processorMin(processorMax(value, lo), hi);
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

// A phase in [0, 2) brought back into [0, 1).
KELO_LANE_INLINE D wrapOnce(D phase) {
    return phase - onlyWhere(phase >= 1.0, splat(1.0));
}

// phase − floor(phase) for a phase in [−1, 2): the same value, without the floor.
KELO_LANE_INLINE D wrapNear(D phase) {
    const D down = phase - onlyWhere(phase >= 1.0, splat(1.0));
    return down + onlyWhere(down < 0.0, splat(1.0));
}

// phase − floor(phase): the same value as dsp::wrapUnit, the floor only for phases outside
// [−1, 2).
KELO_LANE_INLINE D wrapAny(D phase);

// phase − floor(phase): the same value as dsp::unitFraction and dsp::wrapUnit for any phase.
KELO_LANE_INLINE D wrapUnit(D phase) {
    return phase - floor(phase);
}

KELO_LANE_INLINE D wrapAny(D phase) {
    if (any((phase < -1.0) | (phase >= 2.0))) return wrapUnit(phase);
    return wrapNear(phase);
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
