// The engine against its frozen reference: five scripted performances must agree within 1e-6 in
// every output sample, and rendering them in calls of any size must give bit-identical output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/golden_scenarios.h"

namespace {

constexpr double kTolerance = 1e-6;

struct Difference {
    double largest = 0.0;
    std::size_t where = 0;
};

Difference compare(const std::vector<float>& a, const std::vector<float>& b) {
    Difference d;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        const double gap = std::fabs(double(a[i]) - double(b[i]));
        if (!(gap <= d.largest)) d = {gap, i};
    }
    return d;
}

double rms(const std::vector<float>& signal) {
    double sum = 0.0;
    for (float x : signal)
        sum += double(x) * x;
    return signal.empty() ? 0.0 : std::sqrt(sum / double(signal.size()));
}

TEST(GoldenRender, EveryScenarioAgreesWithTheReferenceEngine) {
    for (const std::string& name : golden::kScenarios) {
        const auto expected =
            golden::renderScenario<reference::VirtualAnalogSynth>(name, {256, 37, 64, 1, 190});
        const auto actual =
            golden::renderScenario<audio::VirtualAnalogSynth>(name, {256, 37, 64, 1, 190});
        ASSERT_EQ(actual.size(), expected.size()) << name;
        EXPECT_GT(rms(expected), 0.01) << name << " must make sound to prove anything";
        const Difference d = compare(actual, expected);
        EXPECT_LE(d.largest, kTolerance)
            << name << ": frame " << d.where / 2 << (d.where % 2 ? " right" : " left");
        std::printf("  %-17s %.3g s, largest difference %.3g\n", name.c_str(),
                    double(expected.size()) / 2 / golden::kRate, d.largest);
    }
}

TEST(GoldenRender, CallSizeNeverChangesTheOutput) {
    for (const std::string& name : golden::kScenarios) {
        const auto whole = golden::renderScenario<audio::VirtualAnalogSynth>(name, {256});
        for (int size : {1, 7, 64, 65}) {
            const auto chunked = golden::renderScenario<audio::VirtualAnalogSynth>(name, {size});
            ASSERT_EQ(chunked.size(), whole.size());
            const Difference d = compare(chunked, whole);
            EXPECT_EQ(std::memcmp(chunked.data(), whole.data(), whole.size() * sizeof(float)), 0)
                << name << " in calls of " << size << ": frame " << d.where / 2 << " differs by "
                << d.largest;
        }
    }
}

}  // namespace
