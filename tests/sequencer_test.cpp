// The step sequencer, driven through render with samples counted: step length and gate, the
// first step in the first sample, no drift, lock glides and jumps, transport and editing rules.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/audio_probe.h"

namespace {

using audio::VaParameter;
using audio::VirtualAnalogSynth;
using Stage = VirtualAnalogSynth::EnvelopeStage;

// Notes are timed by rendering a synth one sample at a time and comparing its voices before and
// after, so the sample indexes here are exact. Tests build a synth, write steps, locks or motion,
// start the transport, then render whole multiples of a step plus an offset to land at a chosen
// place. At 48000 Hz and 120 bpm a sixteenth-note step lasts 6000 samples, so 6000 * k + 1 samples
// from a start end on the first sample of step k. Each render continues where the last one
// stopped, so the order of calls in a test is part of its timing.
struct NoteEvents {
    std::vector<long> starts;    // sample at which a voice was triggered
    std::vector<long> releases;  // sample at which a voice entered its release
};

// Renders one sample at a time and notes when voices start and when they are released.
NoteEvents watchNotes(VirtualAnalogSynth& synth, long samples) {
    NoteEvents events;
    // Zero is the serial of a voice that has not been triggered. A voice that already carries a
    // serial when the watch begins is therefore noted as a start at sample 0.
    std::uint64_t newest = 0;
    Stage stages[VirtualAnalogSynth::kVoiceCount];
    // Taken before the first render, so a voice already in its release is not reported as newly
    // released.
    for (int i = 0; i < VirtualAnalogSynth::kVoiceCount; ++i)
        stages[i] = synth.voice(i).ampStage;
    for (long n = 0; n < samples; ++n) {
        // Blocks of one sample make n the exact index at which a change shows; a longer block
        // would hide where inside it the change fell.
        probe::render(synth, 1);
        for (int i = 0; i < VirtualAnalogSynth::kVoiceCount; ++i) {
            const auto& voice = synth.voice(i);
            // A rising serial also catches a voice retriggered while it still sounds, which a look
            // at its stage alone could miss. The branch is exclusive: a voice started in this
            // sample is not also tested for a release.
            if (voice.serial > newest) {
                newest = voice.serial;
                events.starts.push_back(n);
            } else if (voice.ampStage == Stage::Release && stages[i] != Stage::Release) {
                events.releases.push_back(n);
            }
            // Kept for the next sample, so a release is noted once, on the sample that enters it,
            // and not for as long as it lasts.
            stages[i] = voice.ampStage;
        }
    }
    return events;
}

// Fills the whole storage of 64 steps, whatever length is set later, so no step reached is a rest.
// The notes run from 48 to 59 and repeat, which gives neighbouring steps different pitches.
std::unique_ptr<VirtualAnalogSynth> synthWithNotes(int rate, float bpm) {
    auto synth = probe::makeSynth(rate);
    synth->setSequenceTempo(bpm);
    for (int step = 0; step < 64; ++step)
        synth->setSequenceStepNote(step, 48 + step % 12, 100);
    return synth;
}

TEST(Sequencer, StepLengthAndGateInSamples) {
    // A step is rate * 15 / bpm samples: 48000 * 15 / 120 = 6000, and 24000 at 30 bpm. The gate is
    // 72 % of it: 4320 and 17280.
    for (const auto& [bpm, step, gate] :
         {std::tuple{120.0f, 6000L, 4320L}, std::tuple{30.0f, 24000L, 17280L}}) {
        auto synth = synthWithNotes(48000, bpm);
        synth->setSequencerRunning(true);
        // Four steps end one sample before the fifth start, and the fourth release (18000 + 4320
        // at 120 bpm) falls inside, so both counts are exactly four.
        const auto events = watchNotes(*synth, 4 * step);
        ASSERT_EQ(events.starts.size(), 4u) << bpm;
        ASSERT_EQ(events.releases.size(), 4u) << bpm;
        for (long k = 0; k < 4; ++k) {
            EXPECT_EQ(events.starts[k], k * step) << bpm;  // step 0 sounds in the first sample
            EXPECT_EQ(events.releases[k], k * step + gate) << bpm;
        }
    }
}

// A step rounded to 4974 samples would be about 63 samples late by step 199, far outside the
// tolerance of one, so the fraction has to be carried from step to step.
TEST(Sequencer, FractionalStepsDoNotDrift) {
    auto synth = synthWithNotes(44100, 133.0f);
    synth->setSequenceLength(64);
    synth->setSequencerRunning(true);
    const double period = 44100.0 * 15.0 / 133.0;  // 4973.68… samples
    // 200 periods are 994736.8 samples, cut to 994736. The start of step 200 lies just beyond, and
    // the 200 steps pass the end of the 64-step pattern three times.
    const auto events = watchNotes(*synth, long(200 * period));
    ASSERT_EQ(events.starts.size(), 200u);
    for (std::size_t k = 0; k < events.starts.size(); ++k) {
        // The 1e-6 keeps ceil from going one too high where k * period is whole but comes out a
        // hair above it, as at k = 133, which is exactly 661500.
        EXPECT_NEAR(double(events.starts[k]), std::ceil(k * period - 1e-6), 1.0) << k;
        // A start may be late by the rounding up to a whole sample, but not early.
        EXPECT_GE(double(events.starts[k]), k * period - 1e-6) << k;
    }
}

TEST(Sequencer, ARestPatternPlaysNothingAndChangesNothing) {
    auto synth = probe::makeSynth();
    synth->setSequencerRunning(true);
    const auto out = probe::render(*synth, 48000);
    EXPECT_EQ(probe::peak(out), 0.0);
    for (int id = 0; id < audio::kParameterCount; ++id) {
        EXPECT_NEAR(synth->parameterValue(VaParameter(id)), audio::kParameterDefaults[id], 1e-6);
    }
    // 48000 samples are eight steps, and the last sample rendered still belongs to step 7. Rests
    // advance the transport like notes do.
    EXPECT_EQ(synth->currentStep, 7);
}

TEST(Sequencer, ContinuousLocksGlideAcrossThePatternEnd) {
    auto synth = probe::makeSynth();
    synth->setSequenceStepParameter(0, VaParameter::FilterCutoff, 0.2f);
    synth->setSequenceStepParameter(4, VaParameter::FilterCutoff, 0.6f);
    synth->setSequencerRunning(true);
    // Renders exactly one step per call and reads the value after its first sample. The argument
    // only checks the position and does not seek, so calls must follow the pattern's order.
    auto cutoffAtStepStart = [&](long step) {
        probe::render(*synth, 1);  // the first sample of the step
        const float value = synth->parameterValue(VaParameter::FilterCutoff);
        probe::render(*synth, 6000 - 1);
        EXPECT_EQ(synth->currentStep, step);
        return value;
    };
    // From step 0 to 4 the glide rises 0.4 in four steps, 0.1 each. From step 4 it returns to step
    // 0 of the next pass over twelve steps, 0.0333 each, so step 5 starts at 0.5667.
    const float expected[16] = {0.2f,    0.3f, 0.4f,    0.5f,    0.6f, 0.5667f,
                                0.5333f, 0.5f, 0.4667f, 0.4333f, 0.4f, 0.3667f,
                                0.3333f, 0.3f, 0.2667f, 0.2333f};
    for (int step = 0; step < 16; ++step) {
        EXPECT_NEAR(cutoffAtStepStart(step), expected[step], 1e-4) << step;
    }
    EXPECT_NEAR(cutoffAtStepStart(0), 0.2f, 1e-6);  // reached again at the start of step 0
    // Halfway through a step the glide is halfway to the next step's value.
    probe::render(*synth, 3000);
    // The helper has played step 0 to its end, so this is the middle of step 1, on the way from
    // 0.3 to 0.4.
    EXPECT_NEAR(synth->parameterValue(VaParameter::FilterCutoff), 0.35f, 1e-4);
}

// With one lock, the next lock ahead is the same one a pattern later, so the glide has nowhere to
// go. Steps 0 to 8 hold 0.7 too, although they come before it.
TEST(Sequencer, ASingleLockHoldsOverTheWholePattern) {
    auto synth = probe::makeSynth();
    synth->setSequenceStepParameter(9, VaParameter::DelayMix, 0.7f);
    synth->setSequencerRunning(true);
    for (int step = 0; step < 16; ++step) {
        probe::render(*synth, 3000);
        EXPECT_NEAR(synth->parameterValue(VaParameter::DelayMix), 0.7f, 1e-6) << step;
        probe::render(*synth, 3000);
    }
}

// Locks and motion move what plays; the performance's own settings stay where they were set, and
// a setting made while they play becomes the new one.
TEST(Sequencer, LocksAndMotionLeaveThePerformancesOwnSettings) {
    auto synth = probe::makeSynth();
    synth->setParameterValue(VaParameter::FilterCutoff, 0.301f);
    synth->setParameterValue(VaParameter::FilterResonance, 0.72f);
    synth->setParameterValue(VaParameter::Lfo1Shape, 0.25f);
    synth->setSequenceStepParameter(0, VaParameter::FilterCutoff, 0.9f);
    synth->setSequenceStepParameter(5, VaParameter::Lfo1Shape, 0.75f);
    // Filling the whole lane with one value makes the motion constant, so the result does not
    // depend on where in the pattern it is read.
    for (int point = 0; point < VirtualAnalogSynth::kMotionLaneLength; ++point)
        synth->setMotionPoint(VaParameter::FilterResonance, point, 0.1f);
    synth->setSequencerRunning(true);
    // Seven steps, 0 to 6, so the shape lock on step 5 has been passed.
    probe::render(*synth, 7 * 6000);
    EXPECT_NE(synth->parameterValue(VaParameter::FilterCutoff), 0.301f);
    EXPECT_NEAR(synth->parameterValue(VaParameter::FilterResonance), 0.1f, 1e-6);
    EXPECT_EQ(synth->lfo(0).shape, audio::VaLfoShape::Square);
    // Exact comparison on purpose: the setting must come back as the very float that was stored,
    // not as one recomputed from what played.
    EXPECT_EQ(synth->ownParameterValue(VaParameter::FilterCutoff), 0.301f);
    EXPECT_EQ(synth->ownParameterValue(VaParameter::FilterResonance), 0.72f);
    EXPECT_EQ(synth->ownParameterValue(VaParameter::Lfo1Shape), 0.25f);
    synth->setSequencerRunning(false);
    EXPECT_EQ(synth->ownParameterValue(VaParameter::FilterCutoff), 0.301f);
    // Set while the locks play: the new setting, snapped where the engine snaps it.
    synth->setParameterValue(VaParameter::Osc1Tune, 0.77f);
    EXPECT_EQ(synth->ownParameterValue(VaParameter::Osc1Tune),
              synth->parameterValue(VaParameter::Osc1Tune));
    for (int id = 0; id < audio::kParameterCount; ++id) {
        // These three were driven by a lock or by motion, and stopping leaves the played value
        // where it was, so they may differ from their own setting. The other parameters must match
        // exactly.
        if (id == int(VaParameter::FilterCutoff) || id == int(VaParameter::FilterResonance) ||
            id == int(VaParameter::Lfo1Shape))
            continue;
        EXPECT_EQ(synth->ownParameterValue(VaParameter(id)), synth->parameterValue(VaParameter(id)))
            << id;
    }
}

TEST(Sequencer, SelectorLocksJumpAndAreFoundByWrappingBackwards) {
    auto synth = probe::makeSynth();
    synth->setSequenceStepParameter(3, VaParameter::Lfo1Shape, 0.75f);   // Square
    synth->setSequenceStepParameter(10, VaParameter::Lfo1Shape, 0.25f);  // Triangle
    synth->setSequencerRunning(true);
    // Step 0 has no shape lock. Searching back from it wraps to the end of the pattern and meets
    // step 10 before step 3.
    probe::render(*synth, 1);
    EXPECT_EQ(synth->lfo(0).shape, audio::VaLfoShape::Triangle);  // from step 10, wrapping back
    probe::render(*synth, 3 * 6000);
    EXPECT_EQ(synth->currentStep, 3);
    EXPECT_EQ(synth->lfo(0).shape, audio::VaLfoShape::Square);
    // Written straight into the LFO, past the parameter, so only the sequencer can put Square
    // back. The next step start is step 4, which has no lock and finds step 3's.
    synth->lfo(0).shape = audio::VaLfoShape::Sine;  // re-applied at every step start
    probe::render(*synth, 6000);
    EXPECT_EQ(synth->lfo(0).shape, audio::VaLfoShape::Square);
}

TEST(Sequencer, MotionOverridesLocksAndATouchOverridesBoth) {
    auto synth = probe::makeSynth();
    synth->setSequenceStepParameter(0, VaParameter::FilterCutoff, 0.1f);
    synth->setSequenceStepParameter(0, VaParameter::DelayTime, 0.1f);
    for (int point = 0; point < VirtualAnalogSynth::kMotionLaneLength; ++point) {
        synth->setMotionPoint(VaParameter::FilterCutoff, point, 0.9f);
    }
    synth->setSequencerRunning(true);
    synth->setSequencerRecording(true);
    synth->beginParameterTouch(VaParameter::DelayTime);
    synth->setParameterValue(VaParameter::DelayTime, 0.55f);
    // Ends 2000 samples into step 3, so the touched value has outlasted several step starts.
    probe::render(*synth, 20000);
    EXPECT_FLOAT_EQ(synth->parameterValue(VaParameter::FilterCutoff), 0.9f);
    EXPECT_FLOAT_EQ(synth->parameterValue(VaParameter::DelayTime), 0.55f);
    synth->endParameterTouch(VaParameter::DelayTime);
    probe::render(*synth, 1);
    // The lock is back one sample after the touch ends, in the middle of a step, without waiting
    // for the next step start.
    EXPECT_FLOAT_EQ(synth->parameterValue(VaParameter::DelayTime), 0.1f);
}

TEST(Sequencer, LengthRoundsToWholePagesAndResetsTheStep) {
    auto synth = probe::makeSynth();
    // Pages are 16 steps and a half page rounds up: 40 is 2.5 pages and gives 48, while 39 gives
    // 32. Out of range values end at 16 or 64.
    const std::pair<int, int> lengths[] = {{40, 48}, {23, 16}, {24, 32},   {39, 32},
                                           {56, 64}, {-5, 16}, {1000, 64}, {55, 48}};
    for (const auto& [asked, got] : lengths) {
        synth->setSequenceLength(asked);
        EXPECT_EQ(synth->sequenceLength, got) << asked;
    }
    synth->setSequenceLength(32);
    synth->setSequencerRunning(true);
    probe::render(*synth, 20 * 6000 + 1);
    EXPECT_EQ(synth->currentStep, 20);
    synth->setSequenceLength(16);
    // Step 20 does not exist in 16 steps. It goes to 0, not to 20 modulo 16, which would be 4.
    EXPECT_EQ(synth->currentStep, 0);
}

TEST(Sequencer, EditingClampsItsArguments) {
    auto synth = probe::makeSynth();
    EXPECT_EQ(synth->recordSequenceNote(15, 60, 100), 0);
    EXPECT_EQ(synth->recordSequenceNote(40, 61, 0), 0);  // clamped into the length: step 15
    EXPECT_EQ(synth->sequenceStep(15).note, 61);
    EXPECT_EQ(synth->sequenceStep(15).velocity, 1);
    // Note edits clamp to the 64 stored steps, not to the current length, so 70 becomes 63.
    // Recording a note and setting a lock clamp to the length instead.
    synth->setSequenceStepNote(70, 200, 300);
    EXPECT_EQ(synth->sequenceStep(63).note, 127);
    EXPECT_EQ(synth->sequenceStep(63).velocity, 127);
    // A negative note becomes -1, the mark of a rest.
    synth->setSequenceStepNote(-3, -9, 50);
    EXPECT_EQ(synth->sequenceStep(0).note, -1);
    synth->transposeSequenceStep(5, -30);
    EXPECT_EQ(synth->sequenceStep(5).note, 60);  // a rest becomes middle C
    synth->setSequenceStepNote(6, 120, 100);
    synth->transposeSequenceStep(6, 12);
    EXPECT_EQ(synth->sequenceStep(6).note, 127);
    // Transposing stops at 0 and does not go on to -1, so it cannot turn a note into a rest.
    synth->transposeSequenceStep(6, -200);
    EXPECT_EQ(synth->sequenceStep(6).note, 0);
    synth->setSequenceStepParameter(30, VaParameter::FilterCutoff, 3.0f);  // into step 15
    EXPECT_EQ(synth->sequenceStep(15).locks[20], 1.0f);
    // An unknown parameter id is ignored rather than clamped, since clamping would lock a
    // parameter nobody asked for. Locks run from 0 to 1, which leaves -1 free to mean no lock.
    synth->setSequenceStepParameter(3, VaParameter::Count, 0.5f);
    synth->setSequenceStepParameter(3, VaParameter(900), 0.5f);
    for (float lock : synth->sequenceStep(3).locks)
        EXPECT_EQ(lock, -1.0f);
    synth->setSequenceTempo(5.0f);
    EXPECT_EQ(synth->tempo, 30.0f);
    synth->setSequenceTempo(1000.0f);
    EXPECT_EQ(synth->tempo, 300.0f);
}

TEST(Sequencer, LockRecordingNeedsRecordModeAndAStep) {
    auto synth = probe::makeSynth();
    synth->recordParameterLock(VaParameter::DelayMix, 0.3f);
    synth->setSequencerRecording(true);
    synth->recordParameterLock(VaParameter::DelayMix, 0.3f);  // no current step yet
    for (int step = 0; step < 64; ++step)
        EXPECT_EQ(synth->sequenceStep(step).locks[34], -1.0f);
    synth->setSequencerRunning(true);
    // One sample into step 1, so the lock below has a current step to go to; its value 1.4 is
    // clamped to 1.
    probe::render(*synth, 6001);
    synth->recordParameterLock(VaParameter::DelayMix, 1.4f);
    synth->recordParameterLock(VaParameter::Count, 0.5f);
    EXPECT_EQ(synth->sequenceStep(1).locks[34], 1.0f);
}

TEST(Sequencer, StoppingReleasesTheNoteWithItsNormalRelease) {
    auto synth = synthWithNotes(48000, 120.0f);
    synth->setParameterValue(VaParameter::AmpRelease, 0.5f);
    // Two different locks are needed to have the cutoff moving at the moment of the stop.
    synth->setSequenceStepParameter(0, VaParameter::FilterCutoff, 0.3f);
    synth->setSequenceStepParameter(8, VaParameter::FilterCutoff, 0.7f);
    synth->setSequencerRunning(true);
    // Well before the gate ends at 4320, so the stop, and not the gate, is what releases the note.
    probe::render(*synth, 1000);
    const float cutoff = synth->parameterValue(VaParameter::FilterCutoff);
    // Read before stopping, because the release falls in equal steps from the level at that
    // moment: the level divided by the release time in samples.
    const float level = synth->voice(0).ampLevel;
    synth->setSequencerRunning(false);
    EXPECT_EQ(synth->currentStep, -1);
    EXPECT_EQ(synth->voice(0).ampStage, Stage::Release);
    EXPECT_FLOAT_EQ(synth->voice(0).ampReleaseStep,
                    level / (synth->envelopeSeconds(0.5f, true) * 48000.0f));
    probe::render(*synth, 1000);
    EXPECT_EQ(synth->parameterValue(VaParameter::FilterCutoff), cutoff);  // left where it was
    EXPECT_EQ(synth->voice(1).serial, 0u);                                // nothing new played
}

// An outside clock places a step anywhere: from a stop, and again while running, where the step
// then starts when the clock says rather than when the tempo would have had it.
TEST(Sequencer, AnOutsideClockPlacesTheStepStart) {
    auto synth = synthWithNotes(48000, 120.0f);
    synth->alignSequencer(4, 100.0);
    EXPECT_TRUE(synth->running);
    // Step 4 at frame 100, step 5 a tempo's step (6000 frames) later.
    NoteEvents events = watchNotes(*synth, 6200);
    EXPECT_EQ(events.starts, (std::vector<long>{100, 6100}));
    EXPECT_EQ(synth->currentStep, 5);

    // By tempo, step 6 would start at frame 12100 of this test, 5900 after this point. The frame
    // given here counts from the next sample rendered.
    synth->alignSequencer(70, 2.5);  // 70 modulo 16: step 6, earlier than the tempo would have it
    events = watchNotes(*synth, 10);
    ASSERT_FALSE(events.starts.empty());
    // Only the last start is read, since the watch also notes voices triggered before it began, at
    // sample 0.
    EXPECT_EQ(events.starts.back(), 3);  // the first whole frame at or after 2.5
    EXPECT_EQ(synth->currentStep, 6);
}

TEST(Sequencer, StartingAgainBeginsAtStepZero) {
    auto synth = synthWithNotes(48000, 120.0f);
    synth->setSequencerRunning(true);
    probe::render(*synth, 14000);
    EXPECT_EQ(synth->currentStep, 2);
    synth->setSequencerRunning(true);  // no change: keeps its place
    EXPECT_EQ(synth->currentStep, 2);
    synth->setSequencerRunning(false);
    synth->setSequencerRunning(true);
    // A start only arms the sequencer: there is no current step until the first sample is
    // rendered.
    EXPECT_EQ(synth->currentStep, -1);
    probe::render(*synth, 1);
    EXPECT_EQ(synth->currentStep, 0);
    EXPECT_EQ(synth->stepProgress, 0.0f);
}

TEST(Sequencer, AllNotesOffKeepsTheSequencerRunning) {
    auto synth = synthWithNotes(48000, 120.0f);
    synth->setSequencerRunning(true);
    probe::render(*synth, 100);
    synth->allNotesOff();
    EXPECT_TRUE(synth->running);
    // Covers samples 100 to 6099. Step 0's gate would end at 4320, inside the watch, and must find
    // nothing to release; step 1 starts at 6000 and its own gate ends after the watch.
    const auto events = watchNotes(*synth, 6000);
    EXPECT_EQ(events.starts.size(), 1u);   // step 1 still plays
    EXPECT_TRUE(events.releases.empty());  // the stopped note is not released again
}

TEST(Sequencer, LeavingRecordModeResumesTheGlidesWithinTheStep) {
    auto synth = probe::makeSynth();
    synth->setSequenceStepParameter(0, VaParameter::DelayStereo, 0.0f);
    synth->setSequenceStepParameter(1, VaParameter::DelayStereo, 1.0f);
    synth->setSequencerRunning(true);
    synth->setSequencerRecording(true);
    probe::render(*synth, 6000 + 3000);
    // Without this lock the value would fall from 1 to 0 over the 15 steps back to step 0 and be
    // near 0.97 here. Reading 0.5 shows that the glide was worked out again in mid-step.
    synth->setSequenceStepParameter(2, VaParameter::DelayStereo, 0.0f);  // a new lock ahead
    synth->setSequencerRecording(false);
    probe::render(*synth, 1);
    // The extra sample moves the glide by 1/6000, which the tolerance allows for.
    EXPECT_NEAR(synth->parameterValue(VaParameter::DelayStereo), 0.5f, 1e-3);  // 1 → 0 halfway
}

TEST(Sequencer, ClearingRemovesNotesLocksAndMotion) {
    auto synth = probe::makeSynth();
    synth->setSequenceStepNote(4, 64, 90);
    synth->setSequenceStepParameter(4, VaParameter::DelayMix, 0.5f);
    synth->setMotionPoint(VaParameter::MasterLevel, 3, 0.4f);
    synth->clearSequenceStep(4);
    EXPECT_EQ(synth->sequenceStep(4).note, -1);
    EXPECT_EQ(synth->sequenceStep(4).velocity, 108);
    EXPECT_EQ(synth->sequenceStep(4).locks[34], -1.0f);
    // Clearing one step leaves motion alone; only clearing the whole sequence removes the lanes.
    EXPECT_TRUE(synth->hasMotion(VaParameter::MasterLevel));
    // Step 50 lies beyond the default length of 16, so this checks that clearing reaches the
    // stored steps that do not play.
    synth->setSequenceStepNote(50, 64, 90);
    synth->clearSequence();
    EXPECT_EQ(synth->sequenceStep(50).note, -1);
    EXPECT_EQ(synth->motionLaneCount(), 0);
}

}  // namespace
