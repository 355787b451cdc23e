// The engine against its frozen reference: the scripted performances must agree within 1e-6 in
// every output sample, and rendering them in calls of any size must give bit-identical output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "tests/audio_probe.h"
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

// Echoes that start after a silence come exactly when they would have come had the engine worked
// through it: the output differs from the reference's only by the traces the delay lines hold
// when they count as silent, far below −120 dBFS.
TEST(GoldenRender, SilencesLeaveNoTraceAboveTheSilenceLevel) {
    const auto expected =
        golden::renderScenario<reference::VirtualAnalogSynth>("long silences", {256, 37, 64, 1});
    const auto actual =
        golden::renderScenario<audio::VirtualAnalogSynth>("long silences", {256, 37, 64, 1});
    ASSERT_EQ(actual.size(), expected.size());
    const Difference d = compare(actual, expected);
    EXPECT_LE(d.largest, 2.0 * audio::DelaySilence::kLevel)
        << "frame " << d.where / 2 << (d.where % 2 ? " right" : " left");
}

// A minute of every scenario, played over and over: the engine stays within 1e-5 of the reference,
// and the difference does not grow with time: the last second differs no more than the first
// ten. Too slow for the sanitizer builds.
TEST(GoldenRender, NoDifferenceGrowsOverAMinute) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a minute of audio per scenario is for the optimised build";
#endif
    constexpr double kMinute = 60.0;
    auto largestBetween = [](const std::vector<float>& a, const std::vector<float>& b, double from,
                             double to) {
        const auto first = static_cast<std::size_t>(2 * from * golden::kRate);
        const auto last = std::min(a.size(), static_cast<std::size_t>(2 * to * golden::kRate));
        double largest = 0.0;
        for (std::size_t i = first; i < last; ++i)
            largest = std::max(largest, std::fabs(double(a[i]) - double(b[i])));
        return largest;
    };
    for (const std::string& name : golden::kScenarios) {
        const auto expected = golden::repeatScenario<reference::VirtualAnalogSynth>(name, kMinute);
        const auto actual = golden::repeatScenario<audio::VirtualAnalogSynth>(name, kMinute);
        ASSERT_EQ(actual.size(), expected.size()) << name;
        ASSERT_EQ(actual.size(), static_cast<std::size_t>(2 * kMinute * golden::kRate)) << name;
        const double whole = largestBetween(actual, expected, 0.0, kMinute);
        const double firstTen = largestBetween(actual, expected, 0.0, 10.0);
        const double last = largestBetween(actual, expected, kMinute - 1.0, kMinute);
        EXPECT_LE(whole, 1e-5) << name;
        // Differences below the silence level are the traces a silence leaves (see above).
        EXPECT_LE(last, std::max(firstTen, 2.0 * audio::DelaySilence::kLevel))
            << name << ": the difference grows with time";
        std::printf("  %-20s 60 s, largest difference %.3g (first 10 s %.3g, last second %.3g)\n",
                    name.c_str(), whole, firstTen, last);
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

// 64-bit FNV-1a of the output's bits.
std::uint64_t outputHash(const std::vector<float>& samples) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const float sample : samples) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &sample, sizeof bits);
        for (int byte = 0; byte < 4; ++byte) {
            hash ^= (bits >> (8 * byte)) & 0xffu;
            hash *= 0x100000001b3u;
        }
    }
    return hash;
}

// Without a tuning the keys play twelve-tone equal temperament as they did before the engine had
// tunings, to the bit: these are the scenarios' hashes as that engine rendered them, in calls of
// 256 frames.
TEST(GoldenRender, WithoutATuningEveryScenarioRendersAsBeforeTunings) {
    const std::pair<const char*, std::uint64_t> frozen[] = {
        {"default", 0x4a103c9191eaf27bu},          {"worst case", 0xdd4757013f1beba2u},
        {"lfo destinations", 0xbb67eacf0689c0b9u}, {"sequencer", 0x706b5be5e6d99eaau},
        {"voice stages", 0xe7d1c9f7ae053ebdu},     {"envelope automation", 0x5355cd101d20af3cu},
        {"long silences", 0x6ec8aaec143ce343u},    {"held shapes", 0x5368e5532e0ddd45u},
    };
    ASSERT_EQ(std::size(frozen), golden::kScenarios.size());
    for (const auto& [name, hash] : frozen) {
        for (LaneInstructions set : availableInstructions()) {
            const auto output =
                golden::renderScenario<audio::VirtualAnalogSynth>(name, {256}, &set);
            EXPECT_EQ(outputHash(output), hash) << name << " (" << nameOf(set) << ")";
        }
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

// One note through a self-oscillating filter with nothing else sounding: the filter's own tone,
// from its second second to its fourth.
template <typename Synth>
std::vector<float> filterTone(float cutoff, int rate, const LaneInstructions* set = nullptr) {
    auto synth = std::make_unique<Synth>(rate);
    if constexpr (std::is_same_v<Synth, audio::VirtualAnalogSynth>) {
        if (set != nullptr) synth->useLaneInstructions(*set);
    }
    using P = audio::VaParameter;
    const std::pair<P, float> values[] = {
        {P::Osc1Level, 0.0f},       {P::Osc2Level, 0.0f},       {P::NoiseLevel, 0.0f},
        {P::FilterDrive, 0.0f},     {P::FilterResonance, 1.0f}, {P::FilterKeyTrack, 0.0f},
        {P::FilterEnvAmount, 0.5f}, {P::AmpAttack, 0.0f},       {P::AmpSustain, 1.0f},
        {P::DelayMix, 0.0f},        {P::FilterCutoff, cutoff},
    };
    for (const auto& [parameter, value] : values)
        synth->setParameterValue(golden::parameterFor(*synth, parameter), value);
    synth->noteOn(60, 100);
    std::vector<float> out(2 * static_cast<std::size_t>(4 * rate));
    synth->render(out.data(), static_cast<std::uint64_t>(4 * rate));
    std::vector<float> left;
    for (std::size_t i = 2 * static_cast<std::size_t>(rate); i < out.size(); i += 2)
        left.push_back(out[i]);
    return left;
}

// Whatever stands in for the filter's tangent, the self-oscillating filter sings at the
// reference's pitch to within a tenth of a cent, from its lowest cutoffs to its highest.
TEST(GoldenRender, SelfOscillationKeepsTheReferencePitch) {
    for (int rate : {44100, 48000}) {
        for (float cutoff : {0.1f, 0.3f, 0.5f, 0.7f, 0.85f, 0.95f}) {
            const auto expected = filterTone<reference::VirtualAnalogSynth>(cutoff, rate);
            const double expectedHz = probe::zeroCrossingHz(expected, rate);
            ASSERT_GT(expectedHz, 10.0) << cutoff << " at " << rate << " Hz must sing";
            for (LaneInstructions set : availableInstructions()) {
                const double hz = probe::zeroCrossingHz(
                    filterTone<audio::VirtualAnalogSynth>(cutoff, rate, &set), rate);
                const double cents = 1200.0 * std::log2(hz / expectedHz);
                EXPECT_LE(std::fabs(cents), 0.1)
                    << "cutoff " << cutoff << " at " << rate << " Hz (" << nameOf(set)
                    << "): " << hz << " Hz against " << expectedHz;
            }
        }
    }
}

}  // namespace
