// Bad and extreme settings: every parameter at both ends with the LFOs at full amount on every
// destination must still give finite output within the clipper's ±0.985.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/audio_probe.h"

namespace {

using audio::VaParameter;

// A gtest ASSERT returns only from this helper, so a take reports its first bad sample and the
// caller's loops go on to the next case.
void expectSane(const std::vector<float>& out, const std::string& what) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        ASSERT_TRUE(std::isfinite(out[i])) << what << " at " << i;
        ASSERT_LE(std::fabs(out[i]), 0.985f) << what << " at " << i;
    }
}

// Notes 0, 11, 22 up to 121 at full velocity: twelve keys spread over nearly the whole MIDI range,
// none above 127.
void playHard(audio::VirtualAnalogSynth& synth) {
    for (int i = 0; i < 12; ++i)
        synth.noteOn(i * 11, 127);
}

TEST(Extremes, EveryParameterAtBothEndsWithFullLfos) {
    // The fixed seed repeats the same settings on each run, and drawing from one generator outside
    // the loops gives each case a different background.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int id = 0; id < audio::kParameterCount; ++id) {
        for (float end : {0.0f, 1.0f}) {
            auto synth = probe::makeSynth();
            for (int other = 0; other < audio::kParameterCount; ++other) {
                synth->setParameterValue(VaParameter(other), unit(random));
            }
            // Full amount, one way or the other, at the fastest rate, on varying destinations.
            synth->setParameterValue(VaParameter::Lfo1Amount, (id % 2) ? 0.0f : 1.0f);
            // Taken with the line for the first LFO, ids 0 to 3 give the amounts (1, 0), (0, 1),
            // (1, 1) and (0, 0), so both signs meet in each combination.
            synth->setParameterValue(VaParameter::Lfo2Amount, (id % 3) ? 1.0f : 0.0f);
            synth->setParameterValue(VaParameter::Lfo1Rate, 1.0f);
            synth->setParameterValue(VaParameter::Lfo1Destination, (id % 7) / 6.0f);
            // The offset of 3 keeps the two LFOs on different destinations: id 5 gives 5/6 and
            // 1/6.
            synth->setParameterValue(VaParameter::Lfo2Destination, ((id + 3) % 7) / 6.0f);
            // Set last, so the parameter under test keeps its end value even when it is one of the
            // LFO settings above.
            synth->setParameterValue(VaParameter(id), end);
            synth->pitchBend = (id % 2) ? 2.0f : -2.0f;
            synth->pressure = 1.0f;
            playHard(*synth);
            expectSane(probe::render(*synth, 4800),
                       "parameter " + std::to_string(id) + " at " + std::to_string(end));
        }
    }
}

TEST(Extremes, AllParametersAtOnceAtEitherEndOnEveryDestination) {
    for (float end : {0.0f, 1.0f}) {
        for (int destination = 0; destination < 7; ++destination) {
            auto synth = probe::makeSynth();
            for (int id = 0; id < audio::kParameterCount; ++id) {
                synth->setParameterValue(VaParameter(id), end);
            }
            // Must follow the loop above, which has just set these amounts to the same end as
            // everything else.
            for (auto amount : {VaParameter::Lfo1Amount, VaParameter::Lfo2Amount}) {
                synth->setParameterValue(amount, 1.0f - end);  // full amount, sign flipped
            }
            synth->setParameterValue(VaParameter::Lfo1Destination, destination / 6.0f);
            synth->setParameterValue(VaParameter::Lfo2Destination, destination / 6.0f);
            synth->pitchBend = end > 0.5f ? 2.0f : -2.0f;
            playHard(*synth);
            expectSane(
                probe::render(*synth, 9600),
                "all at " + std::to_string(end) + ", destination " + std::to_string(destination));
        }
    }
}

TEST(Extremes, WildPerformanceInputsStayFinite) {
    auto synth = probe::makeSynth();
    synth->setParameterValue(VaParameter::FilterResonance, 1.0f);
    synth->setParameterValue(VaParameter::FilterDrive, 1.0f);
    synth->pitchBend = 200.0f;  // far beyond any controller
    synth->pressure = 5.0f;
    playHard(*synth);
    expectSane(probe::render(*synth, 4800), "bend up");
    // The notes are still held from the first take, so the bend jumps while they sound.
    synth->pitchBend = -500.0f;
    expectSane(probe::render(*synth, 4800), "bend down");
    // NaN comes last because the takes share one synth, and any state it spoiled would carry into
    // later ones.
    synth->pitchBend = std::nanf("");
    expectSane(probe::render(*synth, 4800), "bend NaN");
}

}  // namespace
