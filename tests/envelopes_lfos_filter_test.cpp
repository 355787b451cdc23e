// Envelopes, LFOs, drive and the filter: stage timing in samples, LFO rates and shapes, the
// self-oscillating filter's pitch and amplitude, its input fade and limits, and the drive curve.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/audio_probe.h"

namespace {

using audio::VaEnvelopeParameters;
using audio::VaParameter;
using audio::VirtualAnalogSynth;
using Stage = VirtualAnalogSynth::EnvelopeStage;
using Voice = VirtualAnalogSynth::Voice;

// The three values that advanceEnvelope updates by reference, kept outside a voice so that a test
// can step one envelope alone. The defaults are the start of a fresh attack.
struct Envelope {
    float level = 0.0f;
    Stage stage = Stage::Attack;
    float releaseStep = 0.0f;
};

// Samples until the envelope leaves `from`.
int samplesInStage(VirtualAnalogSynth& synth, Envelope& envelope, const VaEnvelopeParameters& p,
                   Stage from) {
    int samples = 0;
    // The limit makes a stage that never ends return ten million instead of hanging the test. The
    // sample that leaves the stage is included in the count.
    while (envelope.stage == from && samples < 10'000'000) {
        synth.advanceEnvelope(envelope.level, envelope.stage, envelope.releaseStep, p);
        ++samples;
    }
    return samples;
}

// The level is stepped in single precision, so a long stage drifts a few hundred samples from
// its nominal length over hundreds of thousands of steps.
TEST(Envelope, AttackTimesInSamples) {
    auto synth = probe::makeSynth();
    // At 48000 Hz these are 1.5 ms and 3.9 s. The tolerance is one sample for the short attack and
    // 936 for the long one.
    for (const auto& [attack, samples] : {std::pair{0.0f, 72}, std::pair{1.0f, 187200}}) {
        Envelope envelope;
        const VaEnvelopeParameters p{attack, 0.5f, 0.5f, 0.5f};
        EXPECT_NEAR(samplesInStage(*synth, envelope, p, Stage::Attack), samples,
                    std::max(1.0, samples * 0.005))
            << attack;
        // The level must end on exactly 1, with no overshoot from the last step.
        EXPECT_EQ(envelope.level, 1.0f);
    }
}

TEST(Envelope, AttackOutputIsAnSCurveOverTheRamp) {
    auto synth = probe::makeSynth();
    Envelope envelope;
    const VaEnvelopeParameters p{0.5f, 0.5f, 0.5f, 0.5f};
    float output = 0.0f;
    while (envelope.level < 0.25f) {
        output = synth->advanceEnvelope(envelope.level, envelope.stage, envelope.releaseStep, p);
    }
    // The stored level is the straight ramp and only the returned value is bent. At level 0.25 the
    // output is 2.5 * 0.0625 = 0.15625, below the ramp as it is throughout the first half.
    EXPECT_FLOAT_EQ(output, (3.0f - 2.0f * envelope.level) * envelope.level * envelope.level);
    EXPECT_LT(output, envelope.level);
}

TEST(Envelope, DecayApproachesSustainAndSustainFollowsTheKnob) {
    auto synth = probe::makeSynth();
    Envelope envelope{1.0f, Stage::Decay, 0.0f};
    VaEnvelopeParameters p{0.0f, 0.0f, 1.0f, 0.0f};
    EXPECT_EQ(samplesInStage(*synth, envelope, p, Stage::Decay), 1);  // sustain 1: done at once
    EXPECT_EQ(envelope.stage, Stage::Sustain);

    // Decay 0 is 72 samples; the time constant is 18 % of that, so after 72 samples the level has
    // covered 1 − e^(−1/0.18) of the way.
    Envelope decaying{1.0f, Stage::Decay, 0.0f};
    p = {0.0f, 0.0f, 0.2f, 0.0f};
    for (int n = 0; n < 72; ++n) {
        synth->advanceEnvelope(decaying.level, decaying.stage, decaying.releaseStep, p);
    }
    // The remainder is e^(−5.56), about 0.0039, so the level expected after 72 samples is about
    // 0.203.
    EXPECT_NEAR(decaying.level, 0.2f + 0.8f * std::exp(-1.0f / 0.18f), 0.002);
    samplesInStage(*synth, decaying, p, Stage::Decay);
    // Decay only approaches its target, so exact equality here means the level is set to the
    // sustain value when the stage ends.
    EXPECT_EQ(decaying.level, 0.2f);
    // During sustain the knob is followed at once: the very next sample returns 0.6, with no glide
    // from 0.2.
    p.sustain = 0.6f;
    EXPECT_EQ(synth->advanceEnvelope(decaying.level, decaying.stage, decaying.releaseStep, p),
              0.6f);
}

TEST(Envelope, ReleaseIsLinearToZeroInTheReleaseTime) {
    auto synth = probe::makeSynth();
    for (const auto& [release, samples] : {std::pair{0.0f, 192}, std::pair{1.0f, 384000}}) {
        // The release step is worked out when a note is let go, so a real voice is played to
        // obtain one. Its state is then copied and stepped on the other synth.
        auto engine = probe::makeSynth();
        engine->setParameterValue(VaParameter::AmpAttack, 0.0f);
        engine->setParameterValue(VaParameter::AmpSustain, 1.0f);
        engine->setParameterValue(VaParameter::AmpRelease, release);
        engine->noteOn(60, 100);
        // 200 frames outlast the 72-sample attack, and with sustain at 1 the decay ends at once,
        // so the release starts from full level.
        probe::render(*engine, 200);
        engine->noteOff(60);
        const auto& voice = engine->voice(0);
        Envelope envelope{voice.ampLevel, voice.ampStage, voice.ampReleaseStep};
        const VaEnvelopeParameters p{0.0f, 0.0f, 1.0f, release};
        EXPECT_NEAR(samplesInStage(*synth, envelope, p, Stage::Release), samples,
                    std::max(2.0, samples * 0.005))
            << release;
        EXPECT_EQ(envelope.level, 0.0f);
        EXPECT_EQ(envelope.stage, Stage::Idle);
    }
    // A release from level 0 has a zero step and still ends at once.
    Envelope silent{0.0f, Stage::Release, 0.0f};
    EXPECT_EQ(samplesInStage(*synth, silent, {}, Stage::Release), 1);
}

TEST(Envelope, IdleAndUnknownStages) {
    auto synth = probe::makeSynth();
    // An idle envelope returns 0 and also clears a leftover level.
    Envelope idle{0.3f, Stage::Idle, 0.0f};
    EXPECT_EQ(synth->advanceEnvelope(idle.level, idle.stage, idle.releaseStep, {}), 0.0f);
    EXPECT_EQ(idle.level, 0.0f);
    // A stage outside the enumeration changes nothing: the level is returned as it stands and the
    // stage is kept.
    Envelope odd{0.4f, Stage(9), 0.0f};
    EXPECT_EQ(synth->advanceEnvelope(odd.level, odd.stage, odd.releaseStep, {}), 0.4f);
    EXPECT_EQ(odd.stage, Stage(9));
}

TEST(Lfo, RatesSpanThreeHundredthsToThirtyHertz) {
    auto synth = probe::makeSynth();
    for (const auto& [rate, hz] : {std::pair{0.0f, 0.03}, std::pair{1.0f, 30.0}}) {
        synth->lfo(0).rate = rate;
        synth->lfo(0).shape = audio::VaLfoShape::Saw;
        Voice voice;
        // 48000 samples are one second, so the phase moves by as many cycles as the rate in hertz:
        // 0.03 at the low end and 30 at the high end.
        for (int n = 0; n < 48000; ++n)
            synth->renderLfo(voice, 0);
        // Compare on the circle: 30 whole cycles may land just below or above phase 0.
        const double off = voice.lfoPhase[0] - std::fmod(hz, 1.0);
        // Subtracting the nearest whole number folds the difference around the circle: a phase of
        // 0.99999 against an expected 0 counts as −0.00001, not as almost a full cycle.
        EXPECT_NEAR(off - std::round(off), 0.0, 1e-4) << rate;
    }
}

TEST(Lfo, ShapesAtKnownPhases) {
    auto synth = probe::makeSynth();
    synth->lfo(1).rate = 0.0f;
    // The division is done in single precision and then widened, to give the same rounded
    // increment as the synth. An increment computed in double would miss the exact phases asked
    // for below.
    const double increment = double(0.03f / 48000.0f);
    // Start so that the advance lands exactly on the wanted phase.
    auto at = [&](audio::VaLfoShape shape, double phase) {
        synth->lfo(1).shape = shape;
        Voice voice;
        double start = phase - increment;
        // Subtracting the increment and adding it back can round to a neighbouring value. These
        // two loops move the start by the smallest possible steps until the sum is exactly the
        // wanted phase.
        while (start + increment < phase)
            start = std::nextafter(start, 1.0);
        while (start + increment > phase)
            start = std::nextafter(start, 0.0);
        voice.lfoPhase[1] = start;
        const float value = synth->renderLfo(voice, 1);
        EXPECT_EQ(voice.lfoPhase[1], phase);
        return value;
    };
    using audio::VaLfoShape;
    // At exactly half a cycle the square is already low, so the boundary belongs to its second
    // half.
    EXPECT_EQ(at(VaLfoShape::Square, 0.5), -1.0f);
    EXPECT_EQ(at(VaLfoShape::Square, 0.25), 1.0f);
    EXPECT_FLOAT_EQ(at(VaLfoShape::Sine, 0.25), 1.0f);
    EXPECT_EQ(at(VaLfoShape::Triangle, 0.5), 1.0f);
    EXPECT_EQ(at(VaLfoShape::Triangle, 0.75), 0.0f);
    // The saw runs from −1 to 1 over the cycle: 2 * 0.75 − 1 = 0.5.
    EXPECT_EQ(at(VaLfoShape::Saw, 0.75), 0.5f);
    // A shape outside the enumeration gives silence.
    EXPECT_EQ(at(VaLfoShape(9), 0.3), 0.0f);
}

TEST(Lfo, SampleAndHoldDrawsAtEachCycleEndAndRepeatsPerNote) {
    auto play = [](int note) {
        auto synth = probe::makeSynth();
        synth->setParameterValue(VaParameter::Lfo1Shape, 1.0f);  // S+H
        synth->setParameterValue(VaParameter::Lfo1Rate, 1.0f);   // 30 Hz: a draw every 1600
        synth->noteOn(note, 100);
        std::vector<float> held;
        for (int n = 0; n < 8000; ++n) {
            probe::render(*synth, 1);
            // The held value is noted every 400 samples, so one cycle of 1600 spans four entries.
            // Entry 3 is read right at the cycle's nominal end and still expects 0, while entries
            // 4 to 7 share the first draw.
            if (n % 400 == 399) held.push_back(synth->voice(0).lfoHeld[0]);
        }
        return held;
    };
    const auto first = play(60);
    EXPECT_EQ(first[0], 0.0f);  // nothing drawn before the first cycle ends
    EXPECT_EQ(first[3], 0.0f);
    EXPECT_NE(first[4], 0.0f);
    EXPECT_EQ(first[4], first[7]);
    EXPECT_NE(first[8], first[4]);
    // Each play builds a new synth, so the draws depend on the note alone: the same note repeats
    // them exactly and another note gives a different series.
    EXPECT_EQ(play(60), first);
    EXPECT_NE(play(61), first);
}

// Feeds silence to one voice's filter and returns what rings out.
std::vector<float> ring(VirtualAnalogSynth& synth, float cutoffHz, float resonance, int samples,
                        std::uint32_t noiseState = 2) {
    Voice voice;
    voice.noiseState = noiseState;
    // The input is silent, so this small starting value gives the filter something to ring from.
    voice.filterBand = 0.0015f;
    std::vector<float> out(samples);
    for (float& y : out)
        y = synth.filterSample(voice, 0.0f, cutoffHz, resonance);
    return out;
}

TEST(Filter, FullResonanceSelfOscillatesAtTheCutoff) {
    auto synth = probe::makeSynth();
    for (const auto& [cutoff, amplitude] :
         {std::pair{1000.0f, 0.52}, std::pair{440.0f, 0.52}, std::pair{20.0f, 0.68}}) {
        const auto out = ring(*synth, cutoff, 1.0f, 96000 * 2);
        // Four seconds are rendered and only the second half is measured, after the oscillation
        // has built up. Even at 20 Hz that leaves about 40 cycles for the frequency.
        const std::size_t settled = out.size() / 2;
        EXPECT_NEAR(probe::peak(out, settled), amplitude, 0.03) << cutoff;
        EXPECT_NEAR(probe::zeroCrossingHz(out, 48000, settled), cutoff, cutoff * 0.02) << cutoff;
    }
}

TEST(Filter, BelowTheSelfOscillationRangeItRingsDown) {
    auto synth = probe::makeSynth();
    const auto out = ring(*synth, 1000.0f, 0.9f, 48000);
    EXPECT_LT(probe::peak(out, 24000), 1e-6);
    // At 0.94 and below, no start-up nudge keeps it going either.
    EXPECT_LT(probe::peak(ring(*synth, 1000.0f, 0.94f, 48000), 47000), 1e-9);
}

TEST(Filter, InputIsSilencedAtTenHertzAndCutoffIsLimited) {
    auto synth = probe::makeSynth();
    Voice quiet;
    // At a cutoff of 10 Hz a constant input of 1 has to give exactly 0, not just a very small
    // value.
    for (int n = 0; n < 1000; ++n)
        ASSERT_EQ(synth->filterSample(quiet, 1.0f, 10.0f, 0.5f), 0.0f);
    // Two voices with separate filter state get the same input. Their outputs match exactly only
    // if 30000 Hz is limited to 21120 Hz, which is 0.44 of the sample rate.
    Voice high;
    Voice limit;
    for (int n = 0; n < 1000; ++n) {
        const float x = (n % 7) / 7.0f - 0.4f;
        ASSERT_EQ(synth->filterSample(high, x, 30000.0f, 0.5f),
                  synth->filterSample(limit, x, 21120.0f, 0.5f));
    }
    // A constant input passes a low-pass at its full level.
    Voice dc;
    float y = 0.0f;
    for (int n = 0; n < 48000; ++n)
        y = synth->filterSample(dc, 0.5f, 1000.0f, 0.0f);
    EXPECT_NEAR(y, 0.5f, 1e-4);
}

TEST(Filter, StatesStayBoundedUnderExtremeInput) {
    auto synth = probe::makeSynth();
    Voice voice;
    // The input changes sign on every sample at a million times full scale, with full resonance.
    // Both the output and the band state carried to the next sample must stay within 12.
    for (int n = 0; n < 48000; ++n) {
        const float y = synth->filterSample(voice, (n % 2) ? 1e6f : -1e6f, 20000.0f, 1.0f);
        ASSERT_TRUE(std::isfinite(y) && std::fabs(y) <= 12.0f);
        ASSERT_LE(std::fabs(voice.filterBand), 12.0f);
    }
}

TEST(Drive, CurveAndThreshold) {
    auto synth = probe::makeSynth();
    synth->setParameterValue(VaParameter::FilterDrive, 1.0f);
    // The sweep goes to three times full scale, so the curve is checked beyond the range in which
    // it maps 1 to 1.
    for (float m = -3.0f; m <= 3.0f; m += 0.01f) {
        ASSERT_NEAR(synth->driveSample(m), std::tanh(19.0f * m) / std::tanh(19.0f), 1e-6) << m;
    }
    EXPECT_FLOAT_EQ(synth->driveSample(1.0f), 1.0f);
    synth->setParameterValue(VaParameter::FilterDrive, 0.0001f);
    // A drive this small bypasses the curve, so the sample must come back bit for bit.
    EXPECT_EQ(synth->driveSample(0.77f), 0.77f);
    synth->setParameterValue(VaParameter::FilterDrive, 0.25f);
    // The gain grows with the square of the drive: 1 + 18 * 0.25² = 2.125.
    const float k = 1.0f + 18.0f * 0.0625f;
    const float y = std::tanh(k * 0.6f) / std::tanh(k);
    // At a drive of 0.25 the shaped signal is only half mixed in: y is about 0.88, so an input of
    // 0.6 comes out near 0.74.
    EXPECT_NEAR(synth->driveSample(0.6f), 0.6f + (y - 0.6f) * 0.5f, 1e-6);
}

TEST(Drive, FastTanhStaysWithinAMillionthOfTheLibrary) {
    auto synth = probe::makeSynth();
    synth->setParameterValue(VaParameter::FilterDrive, 1.0f);  // k = 19, normaliser tanh(19) = 1
    // The division by 19 cancels the gain, so x itself reaches the curve. A step of 1/4096 adds up
    // exactly in single precision, so the sweep does not drift.
    for (float x = -1.0f; x <= 1.0f; x += 1.0f / 4096.0f) {
        ASSERT_NEAR(synth->driveSample(x / 19.0f), std::tanh(x), 1e-6) << x;
    }
}

TEST(Filter, EnvelopeAndKeyTrackingMoveTheCutoff) {
    // A bright saw through a low cutoff: the upper harmonics follow the cutoff, so key tracking
    // and the envelope amount both change the level of the tenth harmonic.
    auto tenthHarmonic = [](float keyTrack, float envelopeAmount, int note) {
        auto synth = probe::makeSynth();
        probe::setCleanPatch(*synth);
        synth->setParameterValue(VaParameter::FilterCutoff, 0.3f);
        synth->setParameterValue(VaParameter::FilterKeyTrack, keyTrack);
        synth->setParameterValue(VaParameter::FilterEnvAmount, envelopeAmount);
        // Full sustain keeps the filter envelope from falling after its attack, so the amount
        // shifts the cutoff steadily while the tone is measured.
        synth->setParameterValue(VaParameter::FilterSustain, 1.0f);
        synth->noteOn(note, 127);
        const auto out = probe::channel(probe::render(*synth, 14400), 0);
        // Note 84 is about 1046.5 Hz, which puts its tenth harmonic near 10465 Hz. For note 48 it
        // lies near 1308 Hz.
        const double f0 = 440.0 * std::exp2((note - 69) / 12.0);
        return probe::toneAmplitude(out, 10 * f0, 48000, 4800);
    };
    EXPECT_GT(tenthHarmonic(1.0f, 0.5f, 84), 4.0 * tenthHarmonic(0.0f, 0.5f, 84));
    // An envelope amount of 0.5 is the point of comparison: 1 has to open the filter and 0 to
    // close it, each changing the harmonic more than fourfold.
    EXPECT_GT(tenthHarmonic(0.0f, 1.0f, 48), 4.0 * tenthHarmonic(0.0f, 0.5f, 48));
    EXPECT_LT(tenthHarmonic(0.0f, 0.0f, 48), tenthHarmonic(0.0f, 0.5f, 48) / 4.0);
}

}  // namespace
