// Motion lanes: recording a held control into 32 points per step, filling gaps on a straight
// line, playback between points and across the pattern end, bridging a cleared step, and the
// rules that end or refuse a touch.
#include <gtest/gtest.h>

#include "tests/audio_probe.h"

namespace {

using audio::VaParameter;
using audio::VirtualAnalogSynth;

constexpr auto kCutoff = VaParameter::FilterCutoff;

// 120 BPM at 48 kHz: 6000 samples a step, 187.5 a point.
std::unique_ptr<VirtualAnalogSynth> recordingSynth() {
    auto synth = probe::makeSynth();
    synth->setSequencerRunning(true);
    synth->setSequencerRecording(true);
    probe::render(*synth, 1);  // step 0, point 0
    return synth;
}

TEST(Motion, TheFirstValueFillsTheWholeLane) {
    auto synth = recordingSynth();
    synth->recordParameterMotion(kCutoff, 0.3f);
    EXPECT_TRUE(synth->hasMotion(kCutoff));
    EXPECT_EQ(synth->motionLaneCount(), 1);
    for (int point = 0; point < VirtualAnalogSynth::kMotionLaneLength; ++point) {
        ASSERT_EQ(synth->motionPoint(kCutoff, point), 0.3f) << point;
    }
}

TEST(Motion, PointsPassedDuringATouchAreFilledOnAStraightLine) {
    auto synth = recordingSynth();
    synth->beginParameterTouch(kCutoff);
    synth->recordParameterMotion(kCutoff, 0.2f);
    probe::render(*synth, 7500);  // step 1, point 8: index 40
    EXPECT_EQ(synth->currentStep, 1);
    synth->recordParameterMotion(kCutoff, 0.6f);
    EXPECT_EQ(synth->motionPoint(kCutoff, 0), 0.2f);
    for (int k = 1; k <= 40; ++k) {
        EXPECT_NEAR(synth->motionPoint(kCutoff, k), 0.2f + 0.4f * k / 40.0f, 1e-6) << k;
    }
    EXPECT_EQ(synth->motionPoint(kCutoff, 41), 0.2f);  // untouched beyond
    // The same point again simply overwrites it.
    synth->recordParameterMotion(kCutoff, 0.9f);
    EXPECT_EQ(synth->motionPoint(kCutoff, 40), 0.9f);
    EXPECT_NEAR(synth->motionPoint(kCutoff, 39), 0.2f + 0.4f * 39 / 40.0f, 1e-6);
}

TEST(Motion, GapsWrapAcrossThePatternEnd) {
    auto synth = recordingSynth();
    probe::render(*synth, 15 * 6000 + 5625);  // step 15, point 30: index 510
    synth->recordParameterMotion(kCutoff, 1.0f);
    probe::render(*synth, 375 + 375);  // step 0, point 2
    EXPECT_EQ(synth->currentStep, 0);
    synth->recordParameterMotion(kCutoff, 0.0f);
    EXPECT_NEAR(synth->motionPoint(kCutoff, 511), 0.75f, 1e-6);
    EXPECT_NEAR(synth->motionPoint(kCutoff, 0), 0.5f, 1e-6);
    EXPECT_NEAR(synth->motionPoint(kCutoff, 1), 0.25f, 1e-6);
    EXPECT_EQ(synth->motionPoint(kCutoff, 2), 0.0f);
}

TEST(Motion, ATouchHoldsItsParameterUntilReleased) {
    auto synth = recordingSynth();
    synth->recordParameterMotion(kCutoff, 0.8f);
    synth->setParameterValue(kCutoff, 0.1f);  // held by the user, no new values
    probe::render(*synth, 3000);
    EXPECT_EQ(synth->parameterValue(kCutoff), 0.1f);
    synth->endParameterTouch(kCutoff);
    probe::render(*synth, 1);
    EXPECT_FLOAT_EQ(synth->parameterValue(kCutoff), 0.8f);
}

// A controller touch (a plugin host's port) holds a parameter against both motion playback and
// lock glides without record mode, records nothing, needs a running sequencer, and a transport
// change or endParameterTouch ends it.
TEST(Motion, AControllerTouchHoldsWithoutRecording) {
    auto synth = probe::makeSynth();
    synth->setMotionPoint(kCutoff, 0, 0.8f);
    synth->setSequenceStepParameter(0, VaParameter::DelayMix, 0.7f);
    synth->beginControllerTouch(kCutoff);  // stopped: no effect
    synth->setSequencerRunning(true);
    probe::render(*synth, 1);
    EXPECT_FLOAT_EQ(synth->parameterValue(kCutoff), 0.8f);
    EXPECT_FLOAT_EQ(synth->parameterValue(VaParameter::DelayMix), 0.7f);

    for (const VaParameter held : {kCutoff, VaParameter::DelayMix}) {
        synth->beginControllerTouch(held);
        synth->setParameterValue(held, 0.1f);
    }
    probe::render(*synth, 3000);
    EXPECT_EQ(synth->parameterValue(kCutoff), 0.1f);
    EXPECT_EQ(synth->parameterValue(VaParameter::DelayMix), 0.1f);
    EXPECT_EQ(synth->motionPoint(kCutoff, 1), 0.8f);  // nothing recorded
    EXPECT_EQ(synth->sequenceStep(0).locks[int(VaParameter::DelayMix)], 0.7f);

    synth->endParameterTouch(kCutoff);
    probe::render(*synth, 1);
    EXPECT_FLOAT_EQ(synth->parameterValue(kCutoff), 0.8f);
    EXPECT_EQ(synth->parameterValue(VaParameter::DelayMix), 0.1f);  // still held
    synth->setSequencerRunning(false);
    synth->setSequencerRunning(true);
    probe::render(*synth, 1);
    EXPECT_FLOAT_EQ(synth->parameterValue(VaParameter::DelayMix), 0.7f);
}

TEST(Motion, PlaybackInterpolatesBetweenPointsAndFromTheLastToTheFirst) {
    auto synth = probe::makeSynth();
    synth->setMotionPoint(kCutoff, 511, 1.0f);
    synth->setMotionPoint(kCutoff, 0, 0.0f);
    synth->setMotionPoint(kCutoff, 100, 0.4f);
    synth->setMotionPoint(kCutoff, 101, 0.8f);
    synth->currentStep = 15;
    synth->updateMotionAutomation(31.5 / 32.0);
    EXPECT_FLOAT_EQ(synth->parameterValue(kCutoff), 0.5f);
    synth->currentStep = 3;
    synth->updateMotionAutomation(4.25 / 32.0);
    EXPECT_FLOAT_EQ(synth->parameterValue(kCutoff), 0.5f);
    // Through render: at 120 BPM the point index advances every 187.5 samples.
    synth->setSequencerRunning(true);
    probe::render(*synth, 3 * 6000 + 4 * 187 + 94);  // just past point 100 + 0.5
    EXPECT_NEAR(synth->parameterValue(kCutoff), 0.6f, 0.01);
}

TEST(Motion, BridgingAClearedStepJoinsItsNeighbours) {
    auto synth = probe::makeSynth();
    synth->setMotionPoint(kCutoff, 511, 0.0f);  // lane filled with 0
    synth->setMotionPoint(kCutoff, 32, 0.66f);
    synth->setMotionPoint(VaParameter::DelayMix, 5, 0.5f);
    synth->clearSequenceStep(0);
    for (int k = 1; k <= 32; ++k) {
        EXPECT_NEAR(synth->motionPoint(kCutoff, k - 1), 0.66f * k / 33.0f, 1e-6) << k;
        EXPECT_EQ(synth->motionPoint(VaParameter::DelayMix, k - 1), 0.5f) << k;
    }
    EXPECT_EQ(synth->motionPoint(kCutoff, 32), 0.66f);
    synth->bridgeMotionAcrossStep(99);  // clamped to the last step, 15: from 479 to 0
    EXPECT_NEAR(synth->motionPoint(kCutoff, 480), synth->motionPoint(kCutoff, 0) / 33.0f, 1e-6);
}

TEST(Motion, RecordModeOffMidTouchEndsTheTouch) {
    auto synth = recordingSynth();
    synth->recordParameterMotion(kCutoff, 0.7f);
    synth->setSequencerRecording(false);
    synth->recordParameterMotion(kCutoff, 0.1f);
    EXPECT_EQ(synth->motionPoint(kCutoff, 0), 0.7f);
    probe::render(*synth, 1);
    EXPECT_FLOAT_EQ(synth->parameterValue(kCutoff), 0.7f);  // playback resumed
}

TEST(Motion, RefusedParametersIndicesAndModes) {
    auto synth = probe::makeSynth();
    synth->setMotionPoint(VaParameter::Lfo1Shape, 0, 0.5f);
    synth->setMotionPoint(VaParameter::Count, 0, 0.5f);
    synth->setMotionPoint(kCutoff, 2048, 0.5f);
    synth->setMotionPoint(kCutoff, -1, 0.5f);
    EXPECT_EQ(synth->motionLaneCount(), 0);
    EXPECT_EQ(synth->motionPoint(kCutoff, 0), -1.0f);
    synth->recordParameterMotion(kCutoff, 0.5f);  // not running
    synth->beginParameterTouch(kCutoff);
    EXPECT_FALSE(synth->hasMotion(kCutoff));

    auto recording = recordingSynth();
    recording->recordParameterMotion(VaParameter::NoiseType, 1.0f);
    recording->recordParameterMotion(VaParameter(40), 1.0f);
    EXPECT_EQ(recording->motionLaneCount(), 0);
    recording->setMotionPoint(kCutoff, 7, 2.0f);
    EXPECT_EQ(recording->motionPoint(kCutoff, 7), 1.0f);
    EXPECT_EQ(recording->motionPoint(kCutoff, 2048), -1.0f);
}

TEST(Motion, AGapMadeNegativeByAShorterPatternWritesNothing) {
    auto synth = recordingSynth();
    synth->setSequenceLength(64);
    probe::render(*synth, 40 * 6000);  // step 40: index 1280
    synth->recordParameterMotion(kCutoff, 0.9f);
    synth->setSequenceLength(16);  // step reset to 0, last point beyond the new length
    synth->recordParameterMotion(kCutoff, 0.1f);
    for (int point = 1; point < 512; ++point)
        EXPECT_EQ(synth->motionPoint(kCutoff, point), 0.9f);
    synth->recordParameterMotion(kCutoff, 0.3f);  // the last point moved: this one is a gap of 0
    EXPECT_EQ(synth->motionPoint(kCutoff, synth->currentStep * 32), 0.3f);
}

TEST(Motion, ClearingALaneStopsItsPlayback) {
    auto synth = probe::makeSynth();
    synth->setMotionPoint(kCutoff, 0, 0.9f);
    synth->setMotionPoint(VaParameter::DelayMix, 0, 0.9f);
    synth->clearParameterMotion(kCutoff);
    EXPECT_EQ(synth->motionLaneCount(), 1);
    synth->setParameterValue(kCutoff, 0.2f);
    synth->setSequencerRunning(true);
    probe::render(*synth, 100);
    EXPECT_EQ(synth->parameterValue(kCutoff), 0.2f);
    EXPECT_FLOAT_EQ(synth->parameterValue(VaParameter::DelayMix), 0.9f);
    synth->clearAllMotion();
    EXPECT_EQ(synth->motionLaneCount(), 0);
}

}  // namespace
