// The stereo delay: where the taps sit for stereo 0 and 1, cross-feed, bounded repeats, the dry
// path at mix 0, and echoes that outlive the notes that made them.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/audio_probe.h"

namespace {

using audio::VaParameter;
using audio::VirtualAnalogSynth;

// 0.012 × 125^t = 0.18 s: the set time equals the 180 ms the delay starts from, so it does not
// glide and every echo lands 8640 samples apart at 48 kHz.
const float kTimeOf180ms = float(std::log(15.0) / std::log(125.0));

struct Impulse {
    std::vector<float> left;
    std::vector<float> right;
};

Impulse impulseResponse(float stereo, float feedback, int frames, float dryRight = 0.0f) {
    auto synth = probe::makeSynth();
    synth->setParameterValue(VaParameter::DelayTime, kTimeOf180ms);
    synth->setParameterValue(VaParameter::DelayModulation, 0.0f);
    synth->setParameterValue(VaParameter::DelayStereo, stereo);
    synth->setParameterValue(VaParameter::DelayFeedback, feedback);
    Impulse out{std::vector<float>(frames), std::vector<float>(frames)};
    for (int n = 0; n < frames; ++n) {
        const float dry = n == 0 ? 1.0f : 0.0f;
        synth->renderDelayFrame(dry, n == 0 ? dryRight : 0.0f, 0.0f, out.left[n], out.right[n]);
    }
    return out;
}

// Where the energy of an echo sits: the weighted centre of the samples in a window.
double echoCentre(const std::vector<float>& line, int from, int to) {
    double sum = 0.0;
    double weighted = 0.0;
    for (int n = from; n < to; ++n) {
        sum += std::fabs(line[n]);
        weighted += n * std::fabs(line[n]);
    }
    return sum > 0.0 ? weighted / sum : -1.0;
}

TEST(StereoDelay, StereoZeroPutsBothTapsAtTheDelayTime) {
    const auto out = impulseResponse(0.0f, 0.0f, 20000, 0.5f);
    EXPECT_NEAR(echoCentre(out.left, 8000, 9000), 8640.0, 1.0);
    EXPECT_NEAR(echoCentre(out.right, 8000, 9000), 8640.0, 1.0);
    EXPECT_NEAR(probe::peak(out.left), std::tanh(1.0), 0.05);
    EXPECT_NEAR(probe::peak(out.right), std::tanh(0.5), 0.03);
    EXPECT_EQ(probe::peak(out.left, 9000), 0.0);  // no feedback, no second echo
}

TEST(StereoDelay, FullStereoSpreadsTheTapsAndCrossFeeds) {
    const auto out = impulseResponse(1.0f, 0.5f, 30000);
    EXPECT_NEAR(echoCentre(out.left, 7000, 7500), 0.84 * 8640, 1.0);
    // Only the left line got input; the right line is fed by the left tap, so the right side
    // first sounds at 0.84 D + 1.16 D.
    EXPECT_EQ(probe::peak(std::vector<float>(out.right.begin(), out.right.begin() + 17000)), 0.0);
    EXPECT_NEAR(echoCentre(out.right, 17000, 17600), 2 * 8640, 2.0);
    // And the left line is fed only by the right tap: nothing returns on the left before 2 D +
    // 0.84 D.
    EXPECT_EQ(probe::peak(std::vector<float>(out.left.begin() + 7500, out.left.begin() + 24000)),
              0.0);
    EXPECT_GT(probe::peak(out.left, 24000), 0.05);
}

TEST(StereoDelay, StereoZeroKeepsTheSidesApart) {
    const auto out = impulseResponse(0.0f, 0.9f, 60000);
    EXPECT_EQ(probe::peak(out.right), 0.0);
    EXPECT_GT(probe::peak(out.left, 30000), 0.1);
}

TEST(StereoDelay, FullFeedbackRepeatsDieAway) {
    const auto out = impulseResponse(0.0f, 1.0f, 8640 * 12);
    double previous = 1.0;
    for (int echo = 1; echo < 12; ++echo) {
        const double level = probe::peak(std::vector<float>(out.left.begin() + echo * 8640 - 200,
                                                            out.left.begin() + echo * 8640 + 200));
        EXPECT_LT(level, previous) << echo;
        EXPECT_GT(level, 0.0) << echo;
        previous = level;
    }
    EXPECT_LT(previous, 0.6);
}

TEST(StereoDelay, LoudInputStaysBounded) {
    auto synth = probe::makeSynth();
    synth->setParameterValue(VaParameter::DelayFeedback, 1.0f);
    synth->setParameterValue(VaParameter::DelayTime, 0.0f);
    for (int n = 0; n < 48000; ++n) {
        float left = 0.0f;
        float right = 0.0f;
        synth->renderDelayFrame(50.0f, -50.0f, 0.05f, left, right);
        ASSERT_LE(std::fabs(left), 1.0f);
        ASSERT_LE(std::fabs(right), 1.0f);
    }
}

TEST(StereoDelay, LongestTimeWithModulationStaysInsideTheLines) {
    auto synth = probe::makeSynth();
    synth->setParameterValue(VaParameter::DelayTime, 1.0f);
    synth->setParameterValue(VaParameter::DelayModulation, 1.0f);
    synth->setParameterValue(VaParameter::DelayStereo, 1.0f);
    float left = 0.0f;
    float right = 0.0f;
    for (int n = 0; n < 3 * 48000; ++n)
        synth->renderDelayFrame(0.1f, 0.1f, 0.05f, left, right);
    EXPECT_TRUE(std::isfinite(left) && std::isfinite(right));
}

// Notes around silences of many lengths, with the delay's time and modulation moved in between.
// A sequencer that runs an empty pattern makes the engine work through every silence frame by
// frame; without it, a silence of settings that hold still takes next to no work. The echoes of
// every note after a silence must come at the very same times either way.
std::vector<float> notesAroundSilences(float time, float modulation, bool frameByFrame) {
    auto synth = probe::makeSynth();
    synth->setParameterValue(VaParameter::DelayTime, time);
    synth->setParameterValue(VaParameter::DelayModulation, modulation);
    synth->setParameterValue(VaParameter::DelayMix, 0.6f);
    synth->setParameterValue(VaParameter::DelayFeedback, 0.5f);
    synth->setParameterValue(VaParameter::AmpRelease, 0.0f);
    if (frameByFrame) synth->setSequencerRunning(true);
    std::vector<float> heard;
    const auto play = [&](double seconds) {
        std::vector<float> block(2 * 256);
        for (int done = 0; done < int(seconds * probe::kRate); done += 256) {
            synth->render(block.data(), 256);
            heard.insert(heard.end(), block.begin(), block.end());
        }
    };
    // Silences of about 1, 7 (past the longest stretch the glide waits) and 20 seconds beyond the
    // three the echoes take to die away.
    for (const double silence : {4.0, 10.0, 23.0}) {
        synth->noteOn(57, 110);
        play(0.2);
        synth->noteOff(57);
        play(silence);
    }
    synth->setParameterValue(VaParameter::DelayModulation, modulation * 0.5f);
    play(5.0);
    synth->setParameterValue(VaParameter::DelayTime, 1.0f - time);
    play(1.0);
    synth->noteOn(64, 110);
    play(1.5);
    return heard;
}

TEST(StereoDelay, SilencesOfAnyLengthKeepTheEchoTimes) {
    for (const float time : {0.0f, 0.38f, 1.0f}) {
        for (const float modulation : {0.0f, 0.00001f, 0.002f, 0.16f, 1.0f}) {
            const auto quick = notesAroundSilences(time, modulation, false);
            const auto thorough = notesAroundSilences(time, modulation, true);
            ASSERT_EQ(quick.size(), thorough.size());
            EXPECT_EQ(quick, thorough) << "time " << time << ", modulation " << modulation;
            EXPECT_GT(probe::peak(quick, quick.size() - 2 * 48000), 0.01);
        }
    }
}

TEST(StereoDelay, MixZeroIsExactlyDryAndEchoesOutliveTheNotes) {
    auto dry = probe::makeSynth();
    auto wet = probe::makeSynth();
    for (auto* synth : {dry.get(), wet.get()}) {
        synth->setParameterValue(VaParameter::DelayMix, 0.0f);
        synth->noteOn(60, 100);
    }
    wet->setParameterValue(VaParameter::DelayFeedback, 0.9f);
    wet->setParameterValue(VaParameter::DelayTime, 0.1f);
    EXPECT_EQ(probe::render(*dry, 9600), probe::render(*wet, 9600));

    // The lines were written all along: raising the mix plays echoes of the notes, even after
    // every voice has been stopped.
    wet->allNotesOff();
    wet->setParameterValue(VaParameter::DelayMix, 0.5f);
    EXPECT_GT(probe::peak(probe::render(*wet, 24000)), 0.01);
    dry->allNotesOff();
    EXPECT_EQ(probe::peak(probe::render(*dry, 24000)), 0.0);
}

TEST(StereoDelay, ResetClearsTheLinesAndRestartsTheGlide) {
    auto synth = probe::makeSynth();
    synth->setParameterValue(VaParameter::DelayMix, 1.0f);
    synth->noteOn(60, 100);
    probe::render(*synth, 9600);
    synth->allNotesOff();
    synth->resetDelay();
    EXPECT_EQ(probe::peak(probe::render(*synth, 48000)), 0.0);
}

}  // namespace
