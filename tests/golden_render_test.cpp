// The engine against its frozen reference: the scripted performances must agree within 1e-6 in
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

using audio::LaneInstructions;

// The instruction sets this processor can render with.
std::vector<LaneInstructions> availableInstructions() {
    std::vector<LaneInstructions> sets = {LaneInstructions::Baseline};
    if (audio::laneInstructionsAvailable(LaneInstructions::Avx2)) {
        sets.push_back(LaneInstructions::Avx2);
    }
    return sets;
}

const char* nameOf(LaneInstructions set) {
    return set == LaneInstructions::Avx2 ? "AVX2" : "baseline";
}

TEST(GoldenRender, EveryScenarioAgreesWithTheReferenceEngine) {
    for (const std::string& name : golden::kScenarios) {
        const auto expected =
            golden::renderScenario<reference::VirtualAnalogSynth>(name, {256, 37, 64, 1, 190});
        EXPECT_GT(rms(expected), 0.01) << name << " must make sound to prove anything";
        for (LaneInstructions set : availableInstructions()) {
            const auto actual = golden::renderScenario<audio::VirtualAnalogSynth>(
                name, {256, 37, 64, 1, 190}, &set);
            ASSERT_EQ(actual.size(), expected.size()) << name;
            const Difference d = compare(actual, expected);
            EXPECT_LE(d.largest, kTolerance) << name << " (" << nameOf(set) << "): frame "
                                             << d.where / 2 << (d.where % 2 ? " right" : " left");
            std::printf("  %-17s %-8s %.3g s, largest difference %.3g\n", name.c_str(), nameOf(set),
                        double(expected.size()) / 2 / golden::kRate, d.largest);
        }
    }
}

// The kernels built for each instruction set round every step alike.
TEST(GoldenRender, InstructionSetsGiveBitIdenticalOutput) {
    const auto sets = availableInstructions();
    if (sets.size() < 2) GTEST_SKIP() << "this processor has only the baseline instruction set";
    for (const std::string& name : golden::kScenarios) {
        const auto baseline =
            golden::renderScenario<audio::VirtualAnalogSynth>(name, {256}, &sets[0]);
        const auto wide = golden::renderScenario<audio::VirtualAnalogSynth>(name, {256}, &sets[1]);
        ASSERT_EQ(baseline.size(), wide.size());
        const Difference d = compare(baseline, wide);
        EXPECT_EQ(std::memcmp(baseline.data(), wide.data(), wide.size() * sizeof(float)), 0)
            << name << ": frame " << d.where / 2 << " differs by " << d.largest;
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
