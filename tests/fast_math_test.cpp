// The engine's fast evaluations against the direct formulas they stand in for, each held to its
// stated error bound over a dense sweep of its input range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "audio/dsp_math.h"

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

}  // namespace
