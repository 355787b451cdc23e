// The engine's fast evaluations against the direct formulas they stand in for, each held to its
// stated error bound over a dense sweep of its input range.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "audio/dsp_math.h"
#include "audio/lane_dispatch.h"
#include "audio/phase_advance.h"

#define KELO_LANE_ISA lanes_under_test
#include "audio/lane_math.h"

namespace {

// Every seventh float between 2^-14 and 12, and its negative.
template <typename Check>
void sweepFloats(Check check) {
    std::uint32_t bits = 0x38800000u;  // 2^-14
    for (;; bits += 7) {
        float x;
        std::memcpy(&x, &bits, sizeof x);
        if (x > 12.0f) break;
        check(x);
        check(-x);
    }
}

TEST(FastMath, TanhStaysWithinItsMeasuredBound) {
    double fromTanhf = 0.0;
    double fromExact = 0.0;
    sweepFloats([&](float x) {
        const double fast = audio::dsp::tanh(x);
        fromTanhf = std::max(fromTanhf, std::fabs(fast - double(tanhf(x))));
        fromExact = std::max(fromExact, std::fabs(fast - std::tanh(double(x))));
    });
    EXPECT_LE(fromTanhf, 1.79e-7);
    EXPECT_LE(fromExact, 1.35e-7);
    EXPECT_GT(fromTanhf, 1.0e-7) << "the stated bound would be loose";
}

// ---- The lane functions of the voice kernel ----

namespace lanes = audio::lanes_under_test;

// Runs f on four lanes at a time over inputs and returns the largest of error(input, output).
template <typename In, typename Lanes, typename Error>
double largestError(const std::vector<In>& inputs, Lanes f, Error error) {
    double worst = 0.0;
    for (std::size_t i = 0; i + 4 <= inputs.size(); i += 4) {
        const auto out = f(inputs[i], inputs[i + 1], inputs[i + 2], inputs[i + 3]);
        for (int lane = 0; lane < 4; ++lane)
            worst = std::max(worst, error(inputs[i + lane], out[lane]));
    }
    return worst;
}

std::vector<double> evenly(double from, double to, int count) {
    std::vector<double> x(count);
    for (int i = 0; i < count; ++i)
        x[i] = from + (to - from) * i / (count - 1);
    return x;
}

// Every stride-th float from `from` to `to` (both positive or both negative by magnitude).
std::vector<float> floatsBetween(float from, float to, int stride) {
    std::vector<float> x;
    for (float v = from; v <= to;) {
        x.push_back(v);
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        bits = v >= 0.0f ? bits + stride : bits - stride;
        std::memcpy(&v, &bits, sizeof v);
    }
    while (x.size() % 4 != 0)
        x.push_back(to);
    return x;
}

double relative(double fast, double exact) {
    return std::fabs(fast - exact) / std::max(std::fabs(exact), 1e-300);
}

template <typename F>
auto doubleLanes(F f) {
    return [f](double a, double b, double c, double d) {
        const lanes::D out = f(lanes::doubles(a, b, c, d));
        return std::array<double, 4>{out[0], out[1], out[2], out[3]};
    };
}

template <typename F>
auto floatLanes(F f) {
    return [f](float a, float b, float c, float d) {
        const lanes::F out = f(lanes::F{a, b, c, d});
        return std::array<float, 4>{out[0], out[1], out[2], out[3]};
    };
}

// A phase moved many steps at once lands on the very double that as many single steps give: for
// the delay wobble's increments, for increments of every size, for increments that fall exactly
// halfway between two doubles of some phase (ties), from phases at 0, tiny and anywhere.
TEST(FastMath, PhaseAdvancedManyStepsAtOnceIsTheStepByStepPhase) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int differing = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        double increment = 0.0;
        switch (trial % 3) {
            case 0:
                increment = (unit(random) * 4.5 + 0.12) / (trial % 2 ? 48000.0 : 8000.0);
                break;
            case 1:
                increment = std::ldexp(unit(random), -1 - int(unit(random) * 30));
                break;
            default: {
                const double between = std::ldexp(1.0, -int(unit(random) * 20) - 54);
                increment = (std::floor(unit(random) * 1e6) + 0.5) * between;
            }
        }
        double phase = trial % 7 == 0 ? 0.0 : unit(random);
        if (trial % 11 == 0) phase = std::ldexp(unit(random), -int(unit(random) * 40));
        const auto frames = static_cast<std::uint64_t>(unit(random) * (trial % 5 ? 3000 : 100000));
        double stepped = phase;
        for (std::uint64_t n = 0; n < frames; ++n)
            stepped = audio::dsp::advancePhase(stepped, increment);
        if (audio::dsp::advancePhaseFrames(phase, increment, frames) != stepped) ++differing;
    }
    EXPECT_EQ(differing, 0);
}

TEST(LaneMath, DoublePrecisionFunctionsStayWithinAFewUnitsInTheLastPlace) {
    constexpr double kTwoUnits = 4.5e-16;  // units in the last place, relative
    constexpr double kThreeUnits = 6.7e-16;
    const auto phases = evenly(0.0, 2.0 * M_PI, 200003);
    EXPECT_LE(largestError(phases, doubleLanes([](lanes::D x) { return lanes::sin(x); }),
                           [](double x, double y) { return std::fabs(y - std::sin(x)); }),
              2.3e-16);  // absolute: the phases run through the zeros of sine
    const auto octaves = evenly(-30.0, 30.0, 200003);
    EXPECT_LE(largestError(octaves, doubleLanes([](lanes::D x) { return lanes::exp2(x); }),
                           [](double x, double y) { return relative(y, std::exp2(x)); }),
              kTwoUnits);
    const auto powers = evenly(-80.0, 80.0, 200003);
    EXPECT_LE(largestError(powers, doubleLanes([](lanes::D x) { return lanes::exp(x); }),
                           [](double x, double y) { return relative(y, std::exp(x)); }),
              kTwoUnits);
    EXPECT_LE(largestError(powers, doubleLanes([](lanes::D x) { return lanes::expForFloat(x); }),
                           [](double x, double y) { return relative(y, std::exp(x)); }),
              1e-11);
    const auto bends = evenly(-5.0, 5.0, 200003);
    EXPECT_LE(largestError(bends, doubleLanes([](lanes::D x) { return lanes::tanh(x); }),
                           [](double x, double y) { return relative(y, std::tanh(x)); }),
              kThreeUnits);
}

// These four stand in for C library calls of the scalar engine and must return the very same
// floats over the inputs the engine gives them.
TEST(LaneMath, SinglePrecisionFunctionsRoundExactlyAsTheLibrary) {
    auto mismatches = [](const std::vector<float>& inputs, auto lanesFunction, auto library) {
        return largestError(inputs, floatLanes(lanesFunction),
                            [&](float x, float y) { return y == library(x) ? 0.0 : 1.0; });
    };
    auto positiveAndNegative = [](float to, int stride) {
        auto x = floatsBetween(1e-6f, to, stride);
        const auto negative = floatsBetween(-1e-6f, -to, stride);
        x.insert(x.end(), negative.begin(), negative.end());
        return x;
    };
    EXPECT_EQ(
        mismatches(
            positiveAndNegative(88.0f, 101), [](lanes::F x) { return lanes::expLikeLibrary(x); },
            [](float x) { return std::exp(x); }),
        0.0);
    EXPECT_EQ(
        mismatches(
            positiveAndNegative(126.0f, 101), [](lanes::F x) { return lanes::exp2LikeLibrary(x); },
            [](float x) { return std::exp2(x); }),
        0.0);
    // Every float argument the filter can ask for, and a little beyond.
    EXPECT_EQ(
        mismatches(
            floatsBetween(1e-7f, 1.5f, 3), [](lanes::F x) { return lanes::tanLikeLibrary(x); },
            [](float x) { return std::tan(x); }),
        0.0);
    // The delay's wobble: the double sine of 2π × phase, rounded to a float, over a dense sweep of
    // the turn and every argument near its zeros, where the library is asked.
    auto phases = evenly(0.0, 2.0 * M_PI, 1000003);
    for (double zero : {0.0, M_PI, 2.0 * M_PI}) {
        for (int k = -2000; k <= 2000; ++k)
            phases.push_back(std::max(0.0, zero + k * 1e-9));
    }
    EXPECT_EQ(
        largestError(
            phases,
            [](double a, double b, double c, double d) {
                const lanes::F w = lanes::sinToFloatLikeLibrary(lanes::doubles(a, b, c, d));
                return std::array<float, 4>{w[0], w[1], w[2], w[3]};
            },
            [](double x, float y) { return y == static_cast<float>(std::sin(x)) ? 0.0 : 1.0; }),
        0.0);
    const auto amplitudes = positiveAndNegative(12.0f, 997);
    double hypotMismatches = 0.0;
    for (std::size_t i = 0; i + 4 <= amplitudes.size(); i += 4) {
        const lanes::F x{amplitudes[i], amplitudes[i + 1], amplitudes[i + 2], amplitudes[i + 3]};
        const lanes::F y{amplitudes[i + 3], amplitudes[i], amplitudes[i + 1], amplitudes[i + 2]};
        const lanes::F h = lanes::hypot(x, y);
        for (int lane = 0; lane < 4; ++lane)
            hypotMismatches += h[lane] == std::hypot(x[lane], y[lane]) ? 0.0 : 1.0;
    }
    EXPECT_EQ(hypotMismatches, 0.0);
}

// The block sine the delay's wobble takes, as each instruction set's build runs it: every sine of
// a turn of arguments, and of those near its zeros, is the library's double sine rounded to a
// float.
TEST(LaneMath, BlockSinesRoundAsTheLibraryInEveryInstructionSet) {
    std::vector<double> arguments;
    for (int i = 0; i < 400000; ++i)
        arguments.push_back(2.0 * M_PI * i / 400000.0);
    for (double zero : {0.0, M_PI, 2.0 * M_PI}) {
        for (int k = -2000; k <= 2000; ++k)
            arguments.push_back(std::max(0.0, zero + k * 1e-9));
    }
    while (arguments.size() % 4 != 0)
        arguments.push_back(1.0);
    for (audio::LaneInstructions set :
         {audio::LaneInstructions::Baseline, audio::LaneInstructions::Avx2}) {
        if (!audio::laneInstructionsAvailable(set)) continue;
        std::vector<float> sines(arguments.size());
        audio::sineBlockRenderer(set)(arguments.data(), static_cast<int>(arguments.size()),
                                      sines.data());
        std::size_t mismatches = 0;
        for (std::size_t i = 0; i < arguments.size(); ++i)
            mismatches += sines[i] == static_cast<float>(std::sin(arguments[i])) ? 0 : 1;
        EXPECT_EQ(mismatches, 0u) << (set == audio::LaneInstructions::Avx2 ? "AVX2" : "baseline");
    }
}

}  // namespace
