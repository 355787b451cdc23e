// Oscillators and noise: pitch and purity of every waveform, morphing, band-limiting, the
// triangle's harmonic table and count, the frequency limits, sync, and the three noise types.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/audio_probe.h"

namespace {

using audio::VaParameter;
using audio::VaWaveform;
using audio::VirtualAnalogSynth;
using Voice = VirtualAnalogSynth::Voice;

// Phase steps are counted in cycles per sample, frequency / kRate: 480 Hz advances a phase by
// 0.01. The expected values hold only if the probe's synths run at this rate.
constexpr double kRate = 48000.0;

// The triangle table as defined: odd harmonic h = 2i + 1 weighted 1.13327944 (−1)^i / h^1.65.
float triangleCoefficient(int i) {
    // For i = 1 the harmonic is 3 and the weight −1.13327944 / 6.127, about −0.185. The work is
    // done in double and rounded once at the end, so the listed floats can be matched closely.
    return float(1.13327944 * (i % 2 == 0 ? 1.0 : -1.0) / std::pow(2.0 * i + 1.0, 1.65));
}

// The triangle summed directly, one sine per harmonic.
float directTriangle(double t, double d) {
    // n is the highest harmonic that stays within 0.48 of the rate: a step of 0.05 gives 9.6, so
    // 9. The inner max keeps a step of zero from dividing by zero and leads to the cap of 63. The
    // lower bound of 1 keeps the fundamental even when the step is above 0.48.
    const int n = int(std::clamp(std::floor(0.48 / std::max(d, 0.000001)), 1.0, 63.0));
    float sum = 0.0f;
    // Only odd harmonics are summed, so an even n ends at the odd number below it: 48 stops at 47.
    for (int i = 0; 2 * i + 1 <= n; ++i) {
        sum += triangleCoefficient(i) * float(std::sin(2.0 * probe::kPi * (2 * i + 1) * t));
    }
    return sum;
}

TEST(Oscillators, EveryShapeSoundsAtTheNotesPitch) {
    // Steps of 0.2 land on the six pure waveforms in turn: saw, pulse, triangle, sine, super and
    // metal.
    const float shapes[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    for (float shape : shapes) {
        auto synth = probe::makeSynth();
        probe::setCleanPatch(*synth);
        synth->setParameterValue(VaParameter::Osc1Shape, shape);
        synth->noteOn(57, 127);  // 220 Hz
        // A short window early in the note, before the unison saws have drifted far apart.
        const auto out = probe::channel(probe::render(*synth, 5800), 0);
        const double fundamental = probe::toneAmplitude(out, 220.0, kRate, 1000);
        EXPECT_GT(fundamental, 0.02) << shape;
        // Nothing below the fundamental or between its first harmonics.
        EXPECT_LT(probe::toneAmplitude(out, 110.0, kRate, 1000), fundamental * 0.03) << shape;
        EXPECT_LT(probe::toneAmplitude(out, 330.0, kRate, 1000), fundamental * 0.03) << shape;
    }
}

TEST(Oscillators, StepsArePureWaveformsAndHalfwayMorphs) {
    auto synth = probe::makeSynth();
    const double frequency = 331.0;
    const double d = frequency / kRate;
    // Shape 0.8, the super saw, is missing because it mixes five phases and cannot equal a single
    // waveform sample; the next test covers it.
    const struct {
        float shape;
        VaWaveform waveform;
    } pure[] = {{0.0f, VaWaveform::Saw},
                {0.2f, VaWaveform::Pulse},
                {0.4f, VaWaveform::Triangle},
                {0.6f, VaWaveform::Sine},
                {1.0f, VaWaveform::Metal}};
    for (const auto& [shape, waveform] : pure) {
        Voice voice;
        for (int n = 0; n < 500; ++n) {
            // The phase is read before the call because renderOscillator samples at the current
            // phase and then advances it. Index 2 is the middle one of five, the one without
            // detuning.
            const double phase = voice.osc1Phase[2];
            bool wrapped = false;
            const float got =
                synth->renderOscillator(voice, 0, frequency, shape, 0.3f, 0.0f, 0.0f, wrapped);
            // The comparison is exact: on a step, no trace of a neighbouring waveform may be
            // blended in.
            ASSERT_EQ(got, synth->waveformSample(waveform, phase, d, 0.3f)) << shape << " " << n;
        }
    }
    // 0.5 lies exactly halfway between the triangle and the sine.
    Voice voice;
    for (int n = 0; n < 500; ++n) {
        // Oscillator index 1 keeps its phases in osc2Phase, apart from those of index 0 in
        // osc1Phase.
        const double phase = voice.osc2Phase[2];
        bool wrapped = false;
        const float got =
            synth->renderOscillator(voice, 1, frequency, 0.5f, 0.5f, 0.0f, 0.0f, wrapped);
        const float triangle = synth->waveformSample(VaWaveform::Triangle, phase, d, 0.5f);
        const float sine = synth->waveformSample(VaWaveform::Sine, phase, d, 0.5f);
        ASSERT_NEAR(got, 0.5f * (triangle + sine), 1e-6);
    }
}

TEST(Oscillators, SuperIsFiveDetunedSawsAveraged) {
    auto synth = probe::makeSynth();
    // Detuning is in octaves, applied as exp2: at 440 Hz the lowest saw runs at about 436.8 Hz and
    // the highest at about 443.6 Hz. The middle one stays on pitch, which is why other tests read
    // phase 2.
    const double detune[] = {-0.0105, -0.0041, 0.0, 0.0048, 0.0117};
    const double d = 440.0 / kRate;
    Voice voice;
    for (int n = 0; n < 2000; ++n) {
        double expected = 0.0;
        for (int k = 0; k < 5; ++k) {
            // The expected sum has to be taken before the render call moves the phases. Each saw
            // gets its own detuned step as well as its own phase, since the step sets how its edge
            // is band-limited.
            expected += synth->waveformSample(VaWaveform::Saw, voice.osc1Phase[k],
                                              std::exp2(detune[k]) * d, 0.5f);
        }
        bool wrapped = false;
        const float got = synth->renderOscillator(voice, 0, 440.0, 0.8f, 0.5f, 0.0f, 0.0f, wrapped);
        ASSERT_NEAR(got, expected / 5.0, 1e-6) << n;
    }
    // The unison phases drift apart at their own speeds.
    EXPECT_NEAR(voice.osc1Phase[4], std::fmod(2000 * std::exp2(0.0117) * d, 1.0), 1e-9);
    // All five phases start at 0. After 2000 samples the undetuned saw has run 18.33 cycles, this
    // slowest one about 18.20 and the fastest about 18.48, so the stored fractions differ clearly.
    EXPECT_NEAR(voice.osc1Phase[0], std::fmod(2000 * std::exp2(-0.0105) * d, 1.0), 1e-9);
}

// Power that lies off the true harmonics below Nyquist: what aliasing folded back. The signal is
// one second of a whole-hertz tone, so every component sits exactly on a bin.
double aliasFraction(const std::vector<float>& signal, double f0) {
    double harmonicPower = 0.0;
    // A sine of amplitude a carries a power of a²/2. Summing that over the true harmonics leaves
    // the aliased part as the remainder of the total.
    for (double f = f0; f < kRate / 2; f += f0) {
        const double a = probe::binAmplitude(signal, f, kRate);
        harmonicPower += a * a / 2.0;
    }
    double mean = 0.0;
    for (float x : signal)
        mean += x;
    mean /= double(signal.size());
    // The mean has to go because a constant offset is not aliasing: a pulse of width 0.3 averages
    // 0.3 − 0.7 = −0.4. A constant signal has no AC power and would divide by zero below.
    const double total = probe::rms(signal) * probe::rms(signal) - mean * mean;  // AC power
    return 1.0 - harmonicPower / total;
}

TEST(Oscillators, BandLimitingLowersAliasing) {
    auto synth = probe::makeSynth();
    // This pitch must not divide the sample rate. Its seventh harmonic, 27650 Hz, folds to 20350
    // Hz, which is no multiple of 3950 and so counts as aliasing. At 4000 Hz the seventh would
    // fold onto the fifth and pass for a true harmonic.
    const double f0 = 3950.0;
    const double d = f0 / kRate;
    for (VaWaveform waveform : {VaWaveform::Saw, VaWaveform::Pulse}) {
        std::vector<float> limited(48000);
        std::vector<float> naive(48000);
        for (std::size_t n = 0; n < limited.size(); ++n) {
            limited[n] = synth->waveformSample(waveform, n * d, d, 0.3f);
            // A step of 0 switches the band-limiting off while the phase still advances by d,
            // which gives the naive waveform at the same pitch.
            naive[n] = synth->waveformSample(waveform, n * d, 0.0, 0.3f);
        }
        const double before = aliasFraction(naive, f0);
        const double after = aliasFraction(limited, f0);
        // Makes sure the naive wave aliases noticeably, as the ratio tested next would otherwise
        // say little.
        EXPECT_GT(before, 0.01) << int(waveform);
        EXPECT_LT(after, before / 4.0) << int(waveform);
    }
}

TEST(Oscillators, TriangleTableMatchesItsDefinition) {
    auto synth = probe::makeSynth();
    // Fixed numbers check the test's own formula first, because the other triangle tests use it as
    // their reference.
    const float listed[] = {1.13327944f, -0.184963882f, 0.0796226338f, -0.0457009524f,
                            0.0301881786f};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(triangleCoefficient(i), listed[i]);
    // Index 31 is harmonic 63, the last in the table; the odd index makes it negative.
    EXPECT_FLOAT_EQ(triangleCoefficient(31), -0.00121737714f);
    // At a quarter cycle every odd sine is ±1, so each added harmonic adds its weight's magnitude.
    auto quarterWithHarmonics = [&](int n) {
        // The step is chosen so that 0.48 / step is n + 0.5, which rounds down to n with room for
        // rounding error. For n = 3 the step is about 0.137 and the quotient 3.5.
        return synth->waveformSample(VaWaveform::Triangle, 0.25, 0.48 / (n + 0.5), 0.5f);
    };
    EXPECT_FLOAT_EQ(quarterWithHarmonics(1), 1.13327944f);
    for (int i = 1; i < 32; ++i) {
        const int h = 2 * i + 1;
        // The tolerance allows for float sums between 1 and 2, where neighbouring values lie about
        // 1.2e-7 apart.
        EXPECT_NEAR(quarterWithHarmonics(h) - quarterWithHarmonics(h - 2),
                    std::fabs(triangleCoefficient(i)), 2e-7)
            << h;
        // An even count adds nothing over the odd count below it.
        EXPECT_EQ(quarterWithHarmonics(h + 1), quarterWithHarmonics(h));
    }
    EXPECT_NEAR(quarterWithHarmonics(63), 1.61, 0.005);
}

TEST(Oscillators, TriangleRecurrenceStaysWithinAMillionthOfTheDirectSum) {
    auto synth = probe::makeSynth();
    // The steps reach both limits of the harmonic count: up to 0.003 it is capped at 63, 0.01 and
    // 0.05 lie between, and 0.2 and 0.7 leave the fundamental alone.
    for (double d : {0.0, 0.0005, 0.003, 0.01, 0.05, 0.2, 0.7}) {
        for (int i = 0; i < 4000; ++i) {
            // The small offset keeps the samples off exact zero crossings and quarter cycles,
            // where errors could hide; the last t is still below 1.
            const double t = i / 4000.0 + 0.0001234;
            ASSERT_NEAR(synth->waveformSample(VaWaveform::Triangle, t, d, 0.5f),
                        directTriangle(t, d), 1e-6)
                << t << " " << d;
        }
    }
}

TEST(Oscillators, TriangleKeepsEveryPartialBelowFortyEightPercentOfTheRate) {
    auto synth = probe::makeSynth();
    // These pitches keep harmonics up to 23, up to 5, and for the last two just the fundamental.
    // At 30000 Hz that fundamental itself lies above Nyquist and is heard at 18000 Hz.
    for (double f0 : {1000.0, 4000.0, 9000.0, 30000.0}) {
        const double d = f0 / kRate;
        std::vector<float> wave(48000);
        for (std::size_t n = 0; n < wave.size(); ++n) {
            wave[n] = synth->waveformSample(VaWaveform::Triangle, n * d, d, 0.5f);
        }
        // Every bin holds exactly the harmonics below 0.48 of the rate, folded where they lie
        // above Nyquist (only for the lone fundamental of a tone beyond it), and nothing else.
        const int count = int(std::clamp(std::floor(0.48 / d), 1.0, 63.0));
        // One entry per whole hertz from 0 to 24000, both ends included.
        std::vector<double> expected(24001, 0.0);
        for (int h = 1; h <= count; h += 2) {
            const double hz = std::fmod(h * f0, kRate);
            expected[std::size_t(hz > kRate / 2 ? kRate - hz : hz)] +=
                std::fabs(triangleCoefficient(h / 2));
        }
        for (int h = 1; h <= 63; h += 2) {
            const double hz = std::fmod(h * f0, kRate);
            // The lookup goes by bin because a harmonic that was left out can fold onto one that
            // was kept: at 4000 Hz the seventh, 28000 Hz, lands on 20000 Hz, where the fifth's
            // weight is expected. Bins without a kept harmonic must be silent.
            const auto bin = std::size_t(hz > kRate / 2 ? kRate - hz : hz);
            EXPECT_NEAR(probe::binAmplitude(wave, double(bin), kRate), expected[bin], 1e-4)
                << f0 << " " << h;
        }
    }
}

TEST(Oscillators, FrequencyIsLimitedToOneHertzAndFortyFourPercentOfTheRate) {
    auto synth = probe::makeSynth();
    bool wrapped = false;
    Voice voice;
    // Starting from phase 0, the phase after one call is the step itself, so it shows the limited
    // frequency: 0.44 of the rate is 21120 Hz.
    synth->renderOscillator(voice, 0, 25087.7, 0.0f, 0.5f, 0.0f, 0.0f, wrapped);
    EXPECT_DOUBLE_EQ(voice.osc1Phase[2], 0.44);
    Voice slow;
    synth->renderOscillator(slow, 1, 0.2, 0.0f, 0.5f, 0.0f, 0.0f, wrapped);
    EXPECT_DOUBLE_EQ(slow.osc2Phase[2], 1.0 / kRate);

    // Note 127 tuned up an octave is heard at 21 120 Hz, not 25 kHz.
    auto engine = probe::makeSynth();
    probe::setCleanPatch(*engine);
    engine->setParameterValue(VaParameter::Osc1Shape, 0.6f);
    engine->setParameterValue(VaParameter::Osc1Tune, 1.0f);
    engine->noteOn(127, 127);
    const auto out = probe::channel(probe::render(*engine, 12000), 0);
    EXPECT_GT(probe::toneAmplitude(out, 21120.0, kRate, 2000), 0.05);
}

TEST(Oscillators, HardSyncRestartsOscillatorTwoWhenOscillatorOneWraps) {
    auto synth = probe::makeSynth();
    probe::setCleanPatch(*synth);
    synth->setParameterValue(VaParameter::SyncAmount, 1.0f);
    synth->setParameterValue(VaParameter::Osc2Tune, 0.75f);  // +3 semitones
    synth->noteOn(60, 100);
    // Note 60 raised by 3 semitones is about 311.1 Hz, a step of about 0.0065.
    const double d2 = 440.0 * std::exp2((60.0 - 69.0 + 3.0) / 12.0) / kRate;
    int wraps = 0;
    for (int n = 0; n < 4000; ++n) {
        const double before = synth->voice(0).osc1Phase[2];
        // Rendering a single sample at a time shows exactly where oscillator one wraps: its step
        // is positive, so its phase falls only there.
        probe::render(*synth, 1);
        if (synth->voice(0).osc1Phase[2] < before) {
            ++wraps;
            // Zeroed at the start of the sample, then advanced once.
            EXPECT_NEAR(synth->voice(0).osc2Phase[2], d2, 1e-12);
            // The outer saw is reset too and then moves by its own detuned step.
            EXPECT_NEAR(synth->voice(0).osc2Phase[4], std::exp2(0.0117) * d2, 1e-12);
        }
    }
    // At 261.6 Hz, 4000 samples hold about 21.8 cycles. Without this count the checks in the loop
    // could pass by never running.
    EXPECT_GE(wraps, 20);

    // A partial amount pulls the phases only part of the way back.
    Voice voice;
    for (double& phase : voice.osc2Phase)
        phase = 0.5;
    bool wrapped = false;
    // A sync amount of 0.25 leaves three quarters of the phase, 0.5 × 0.75 = 0.375, and the normal
    // step of 480 / 48000 = 0.01 follows.
    synth->renderOscillator(voice, 1, 480.0, 0.0f, 0.5f, 0.25f, 0.0f, wrapped);
    EXPECT_NEAR(voice.osc2Phase[2], 0.375 + 0.01, 1e-12);
}

TEST(Oscillators, CrossModulationOffsetsTheReadPhaseOnly) {
    auto synth = probe::makeSynth();
    Voice voice;
    bool wrapped = false;
    // Shape 0.6 is the pure sine, so an offset of 0.1 cycle read at phase 0 gives sin(0.2π), about
    // 0.588. The stored phase moves by its plain step, so the modulation does not build up from
    // sample to sample.
    const float got = synth->renderOscillator(voice, 1, 480.0, 0.6f, 0.5f, 0.0f, 0.1f, wrapped);
    EXPECT_NEAR(got, std::sin(2.0 * probe::kPi * 0.1), 1e-6);
    EXPECT_DOUBLE_EQ(voice.osc2Phase[2], 0.01);
}

TEST(Oscillators, WaveformEdgeCases) {
    auto synth = probe::makeSynth();
    // A value outside the six waveforms gives silence.
    EXPECT_EQ(synth->waveformSample(VaWaveform(6), 0.3, 0.01, 0.5f), 0.0f);
    // The high part of the pulse ends just before the width: a phase equal to it is already low.
    EXPECT_EQ(synth->waveformSample(VaWaveform::Pulse, 0.5, 0.0, 0.5f), -1.0f);
    EXPECT_EQ(synth->waveformSample(VaWaveform::Pulse, 0.49, 0.0, 0.5f), 1.0f);
    EXPECT_EQ(synth->waveformSample(VaWaveform::Pulse, 2.2, 0.0, 0.3f), 1.0f);  // fraction only
    // A negative phase wraps upwards: −0.75 becomes 0.25, and 2 × 0.25 − 1 = −0.5.
    EXPECT_FLOAT_EQ(synth->waveformSample(VaWaveform::Saw, -0.75, 0.0, 0.5f), -0.5f);
    // For a single phase the super shape is a plain saw; detuning and averaging belong to
    // renderOscillator.
    EXPECT_EQ(synth->waveformSample(VaWaveform::Super, 0.37, 0.01, 0.5f),
              synth->waveformSample(VaWaveform::Saw, 0.37, 0.01, 0.5f));
}

TEST(Noise, TypesAndRanges) {
    auto synth = probe::makeSynth();
    Voice voice;
    // The seed must not be zero, since the xorshift steps used in the next test turn zero into
    // zero.
    voice.noiseState = 0x31415926u;
    synth->setParameterValue(VaParameter::NoiseType, 1.0f);  // digital
    for (int n = 0; n < 10000; ++n) {
        const float x = synth->renderNoise(voice);
        ASSERT_TRUE(x == 1.0f || x == -1.0f);
    }
    synth->setParameterValue(VaParameter::NoiseType, 0.0f);  // white
    std::vector<float> white(20000);
    for (float& x : white)
        x = synth->renderNoise(voice);
    synth->setParameterValue(VaParameter::NoiseType, 0.5f);  // pink
    std::vector<float> pink(20000);
    for (float& x : pink)
        x = synth->renderNoise(voice);
    for (float x : white)
        ASSERT_LE(std::fabs(x), 1.0f);
    for (float x : pink)
        ASSERT_LE(std::fabs(x), 1.0f);
    // Values spread evenly over −1 to 1 have an RMS of 1/√3, about 0.577.
    EXPECT_NEAR(probe::rms(white), 1.0 / std::sqrt(3.0), 0.02);
    // The pink smoother keeps the top of the spectrum well below white noise's.
    EXPECT_LT(probe::toneAmplitude(pink, 15000, kRate), probe::toneAmplitude(white, 15000, kRate));
}

TEST(Noise, TheGeneratorRunsForEveryVoiceWhateverTheLevel) {
    auto synth = probe::makeSynth();
    synth->setParameterValue(VaParameter::NoiseLevel, 0.0f);
    synth->noteOn(60, 100);
    // Read after noteOn and before rendering, so that the three steps below start from the state
    // the voice really uses.
    const std::uint32_t seed = synth->voice(0).noiseState;
    probe::render(*synth, 3);
    std::uint32_t x = seed;
    for (int n = 0; n < 3; ++n) {
        // One xorshift step per rendered sample, on unsigned values so that bits shifted out are
        // simply dropped. A generator that paused at level zero, or ran twice per sample, would
        // end in another state.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
    }
    EXPECT_EQ(synth->voice(0).noiseState, x);
}

}  // namespace
