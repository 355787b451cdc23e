// Voices and the render loop: allocation and stealing, retriggers, note and velocity clamps,
// release, output gain by voice count, the sample-rate floor, and pitch bend.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/audio_probe.h"

namespace {

using audio::VaParameter;
using audio::VirtualAnalogSynth;
using Stage = VirtualAnalogSynth::EnvelopeStage;

// A voice counts while it is active, so one that is still fading out after a release or retrigger
// is included.
int voicesPlaying(const VirtualAnalogSynth& synth, int note) {
    int count = 0;
    for (int i = 0; i < VirtualAnalogSynth::kVoiceCount; ++i) {
        count += synth.voice(i).active && synth.voice(i).note == note;
    }
    return count;
}

TEST(Voices, AThirteenthNoteStealsTheOldestVoice) {
    auto synth = probe::makeSynth();
    // Notes 60 to 71 fill voices 0 to 11 with serials 1 to 12, so note 60 sits in voice 0.
    for (int i = 0; i < 12; ++i)
        synth->noteOn(60 + i, 100);
    // Release the first note: a releasing voice is still the oldest and still stolen first.
    synth->noteOff(60);
    // 64 frames are about 1.3 ms at 48 kHz, too short for a release to finish. Had the voice
    // ended, it would simply be free and nothing would be stolen.
    probe::render(*synth, 64);
    synth->noteOn(90, 100);
    EXPECT_EQ(synth->voice(0).note, 90);
    EXPECT_EQ(synth->voice(0).serial, 13u);
    EXPECT_EQ(synth->voice(0).ampStage, Stage::Attack);
    EXPECT_EQ(voicesPlaying(*synth, 60), 0);
    synth->noteOn(91, 100);
    EXPECT_EQ(synth->voice(1).note, 91);  // the next oldest, note 61
    EXPECT_EQ(voicesPlaying(*synth, 61), 0);
}

TEST(Voices, FreeVoicesAreTakenInIndexOrder) {
    auto synth = probe::makeSynth();
    synth->noteOn(60, 100);
    synth->noteOn(62, 100);
    synth->noteOn(64, 100);
    synth->allNotesOff();
    // Asking for a voice does not claim it: both calls give voice 0, and the noteOn below takes it
    // as well.
    EXPECT_EQ(synth->acquireVoice(0).note, -1);
    EXPECT_EQ(&synth->acquireVoice(0), &synth->voice(0));
    synth->noteOn(67, 100);
    EXPECT_EQ(synth->voice(0).note, 67);
    EXPECT_EQ(synth->voice(0).serial, 4u);  // the counter keeps counting across allNotesOff
}

TEST(Voices, ARepeatedNoteFadesTheOldVoiceOverFourMilliseconds) {
    auto synth = probe::makeSynth();
    synth->noteOn(60, 100);
    probe::render(*synth, 2000);
    const float level = synth->voice(0).ampLevel;
    synth->noteOn(60, 100);
    EXPECT_EQ(voicesPlaying(*synth, 60), 2);
    EXPECT_EQ(synth->voice(0).ampStage, Stage::Release);
    // The fade is linear from the level the voice had reached: 4 ms at 48 kHz is 192 samples, so a
    // step of level / 192 takes the same time from any level.
    EXPECT_FLOAT_EQ(synth->voice(0).ampReleaseStep, level / 192.0f);
    EXPECT_EQ(synth->voice(1).ampStage, Stage::Attack);
    EXPECT_EQ(synth->voice(1).ampLevel, 0.0f);
    // The new voice starts its envelope and this phase from zero; it takes over nothing from the
    // fading one.
    EXPECT_EQ(synth->voice(1).osc1Phase[2], 0.0);

    // Rendering one frame at a time finds the sample where the fade ends. The bounds leave room
    // for float rounding, and the cap of 1000 stops the loop if the voice never ends.
    int samples = 0;
    while (synth->voice(0).active && samples < 1000) {
        probe::render(*synth, 1);
        ++samples;
    }
    EXPECT_GE(samples, 190);
    EXPECT_LE(samples, 192);
    EXPECT_EQ(synth->voice(0).note, -1);
    EXPECT_TRUE(synth->voice(1).active);
}

TEST(Voices, NotesAndVelocitiesAreClamped) {
    auto synth = probe::makeSynth();
    // Velocity 0 still starts a note, raised to 1; it is not read as a note-off.
    synth->noteOn(60, 0);
    synth->noteOn(200, 100);
    synth->noteOn(-5, 500);
    EXPECT_EQ(synth->voice(0).velocity, 1);
    EXPECT_EQ(synth->voice(1).note, 127);
    EXPECT_EQ(synth->voice(2).note, 0);
    EXPECT_EQ(synth->voice(2).velocity, 127);
    synth->noteOff(-5);  // matches nothing, not note 0
    // Only noteOn clamps. Note 200 was stored as 127, so releasing 200 finds no voice and note 127
    // keeps playing.
    synth->noteOff(200);
    EXPECT_EQ(synth->voice(2).ampStage, Stage::Attack);
    EXPECT_EQ(synth->voice(1).ampStage, Stage::Attack);
}

TEST(Voices, EachNoteIsSeededFromItsNumberAndSerial) {
    auto synth = probe::makeSynth();
    synth->noteOn(60, 100);
    synth->noteOn(61, 100);
    for (int i = 0; i < 2; ++i) {
        const auto& voice = synth->voice(i);
        const std::uint32_t note = 60 + i;
        // Voice i has serial i + 1. The unsigned products wrap at 32 bits, which the seeds rely
        // on. The serial enters only the noise seed, so a repeated note gets new noise but the
        // same two LFO seeds.
        EXPECT_EQ(voice.noiseState, (note * 0x9E3779B1u + std::uint32_t(i + 1)) ^ 0x31415926u);
        EXPECT_EQ(voice.lfoRandom[0], (note * 0x85EBCA77u) ^ 0x12345678u);
        EXPECT_EQ(voice.lfoRandom[1], (note * 0xC2B2AE3Du) ^ 0x87654321u);
        // The lowest bit of the noise seed picks the sign. For note 60, 60 times an odd constant
        // is even, adding serial 1 makes it odd, and the XOR with an even constant keeps it odd,
        // giving -0.0015.
        EXPECT_EQ(voice.filterBand, (voice.noiseState & 1u) ? -0.0015f : 0.0015f);
    }
}

TEST(Voices, NoteOffLeavesOtherNotesAndStolenVoicesAlone) {
    auto reference = probe::makeSynth();
    auto synth = probe::makeSynth();
    for (auto* s : {reference.get(), synth.get()})
        s->noteOn(64, 90);
    synth->noteOff(65);
    // Equal notes with equal serials get equal seeds, so the two renders can be compared sample
    // for sample.
    EXPECT_EQ(probe::render(*synth, 4800), probe::render(*reference, 4800));

    // Note 50 is stolen by note 80; releasing 50 afterwards must not release 80.
    for (int i = 0; i < 12; ++i)
        synth->noteOn(50 + i, 100);
    // Note 64 was the oldest, so the twelfth note of the loop, 61, took its voice. That leaves 50
    // as the oldest for note 80 to steal.
    synth->noteOn(80, 100);
    synth->noteOff(50);
    for (int i = 0; i < VirtualAnalogSynth::kVoiceCount; ++i) {
        if (synth->voice(i).note == 80) {
            EXPECT_EQ(synth->voice(i).ampStage, Stage::Attack);
        }
    }
}

TEST(Voices, AReleasedVoiceGoesSilentInTheSampleItsLevelReachesZero) {
    auto synth = probe::makeSynth();
    probe::setCleanPatch(*synth);
    // The shortest release still lasts about 192 samples, or 4 ms, as the count below checks.
    synth->setParameterValue(VaParameter::AmpRelease, 0.0f);
    synth->noteOn(60, 127);
    probe::render(*synth, 500);
    synth->noteOff(60);
    int samples = 0;
    std::vector<float> last;
    while (synth->voice(0).active) {
        // After the loop this holds the frame in which the voice became inactive, which must
        // already be silent.
        last = probe::render(*synth, 1);
        ++samples;
    }
    EXPECT_NEAR(samples, 192, 1);
    EXPECT_EQ(last[0], 0.0f);  // the delay is off, so nothing else sounds
    EXPECT_EQ(probe::peak(probe::render(*synth, 100)), 0.0);
}

TEST(Voices, RenderIgnoresNullAndZeroFrames) {
    auto synth = probe::makeSynth();
    synth->noteOn(60, 100);
    synth->render(nullptr, 256);
    // A new note starts at level 0 and its attack would raise it, so an unchanged level shows that
    // no time passed.
    EXPECT_EQ(synth->voice(0).ampLevel, 0.0f);  // nothing advanced
    float sentinel[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    // Zero frames must not even clear the buffer, hence the non-zero sentinel.
    synth->render(sentinel, 0);
    EXPECT_EQ(sentinel[0], 7.0f);
    EXPECT_EQ(synth->voice(0).ampLevel, 0.0f);
}

TEST(Voices, SilenceIsExactZeros) {
    auto synth = probe::makeSynth();
    const auto out = probe::render(*synth, 48000);
    // The comparison has no tolerance: the slightest residue from any stage would fail it.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return x == 0.0f; }));
}

// The chain after the voices is linear below the clipper with the delay mix at 0, so playing two
// notes together gives exactly the voice-count gain times the sum of the notes played alone.
TEST(Voices, OutputGainFollowsTheNumberOfVoices) {
    auto playAlone = [](int note, bool secondSerial) {
        auto synth = probe::makeSynth();
        synth->setParameterValue(VaParameter::DelayMix, 0.0f);
        synth->setParameterValue(VaParameter::MasterLevel, 0.3f);
        if (secondSerial) {  // keep the serial, and with it the noise seed, of the pair below
            // This note is stopped before anything is rendered, so it uses up serial 1 without
            // leaving a sound in the output.
            synth->noteOn(10, 1);
            synth->allNotesOff();
        }
        synth->noteOn(note, 100);
        return probe::render(*synth, 4800);
    };
    const auto low = playAlone(48, false);
    const auto high = playAlone(55, true);
    auto pair = probe::makeSynth();
    pair->setParameterValue(VaParameter::DelayMix, 0.0f);
    pair->setParameterValue(VaParameter::MasterLevel, 0.3f);
    pair->noteOn(48, 100);
    pair->noteOn(55, 100);
    const auto both = probe::render(*pair, 4800);

    // The sum only holds below the clipper, so the peak is checked first; the second check keeps
    // silence from passing as a match.
    ASSERT_LT(probe::peak(both), 0.82);
    ASSERT_GT(probe::peak(low), 0.01);
    // Two voices give √1.24 = 1.114. For one voice the same formula would amplify by about 1.27,
    // so the gain is held at 1 and the solo renders need no correction.
    const double divisor = std::sqrt(0.62 * 2.0);  // one voice is not attenuated (√0.62 < 1)
    for (std::size_t i = 0; i < both.size(); ++i) {
        ASSERT_NEAR(both[i], (low[i] + high[i]) / divisor, 2e-6) << i;
    }
}

TEST(Voices, TwelveVoicesAreScaledByTheSquareRootOfTheirNumber) {
    auto synth = probe::makeSynth();
    probe::setCleanPatch(*synth);
    synth->setParameterValue(VaParameter::MasterLevel, 0.2f);
    synth->setParameterValue(VaParameter::Osc1Shape, 0.6f);  // sine
    for (int i = 0; i < 12; ++i)
        synth->noteOn(60, 127);  // retriggers: one sounding voice
    // 1000 frames outlast the 192-sample retrigger fades, so the measurement that follows hears a
    // single voice.
    probe::render(*synth, 1000);
    const double one = probe::rms(probe::channel(probe::render(*synth, 4800), 0));
    synth->allNotesOff();
    for (int i = 0; i < 12; ++i)
        synth->noteOn(60, 127);
    // These eleven are newer than the last loud note, so stealing the oldest first removes the
    // earlier copies of 60 and leaves that note plus its companions: twelve voices.
    for (int i = 0; i < 11; ++i)
        synth->noteOn(30 + i, 1);  // eleven quiet companions
    probe::render(*synth, 1000);
    // The tone is measured at note 60's own frequency to keep the companions out of it. The solo
    // figure is an rms, and √2 turns a sine's rms into its amplitude; the expected ratio is 1 /
    // 2.728 = 0.367.
    const auto out = probe::channel(probe::render(*synth, 4800), 0);
    // The loud voice dominates; its level drops by √(0.62 × 12) = 2.728.
    EXPECT_NEAR(probe::toneAmplitude(out, 261.63, 48000) / (one * std::sqrt(2.0)),
                1.0 / std::sqrt(0.62 * 12), 0.01);
}

TEST(Voices, SampleRateHasAFloorAndSizesTheDelayLines) {
    // 4000 Hz is raised to 8000. The delay lines hold three seconds at the rate in use: 3 × 8000 =
    // 24000 samples, and 3 × 44100 = 132300 below.
    auto synth = probe::makeSynth(4000);
    EXPECT_EQ(synth->outputSampleRate(), 8000);
    EXPECT_EQ(synth->delayLineLength(), 24000u);
    synth->setOutputSampleRate(44100);
    EXPECT_EQ(synth->outputSampleRate(), 44100);
    EXPECT_EQ(synth->delayLineLength(), 132300u);
    // Going back down also resizes the lines, and a negative rate meets the same floor.
    synth->setOutputSampleRate(-1);
    EXPECT_EQ(synth->outputSampleRate(), 8000);
    EXPECT_EQ(synth->delayLineLength(), 24000u);
}

TEST(Voices, PitchBendShiftsBothOscillators) {
    for (int oscillator = 0; oscillator < 2; ++oscillator) {
        auto synth = probe::makeSynth();
        probe::setCleanPatch(*synth);
        synth->setParameterValue(VaParameter::Osc1Shape, 0.6f);
        synth->setParameterValue(VaParameter::Osc2Shape, 0.6f);
        // One oscillator sounds at a time, so a bend that reached only the other would show up as
        // the wrong pitch.
        synth->setParameterValue(VaParameter::Osc1Level, oscillator == 0 ? 0.5f : 0.0f);
        synth->setParameterValue(VaParameter::Osc2Level, oscillator == 1 ? 0.5f : 0.0f);
        // The bend is in semitones: 261.626 Hz × 2^(2/12) = 293.665 Hz.
        synth->pitchBend = 2.0f;
        synth->noteOn(60, 100);
        const auto out = probe::channel(probe::render(*synth, 24000), 0);
        EXPECT_NEAR(probe::zeroCrossingHz(out, 48000, 2000), 293.665, 0.05) << oscillator;
    }
}

TEST(Voices, TwelveVoicesRunThroughTheWholePipeline) {
    auto synth = probe::makeSynth();
    for (int i = 0; i < 12; ++i)
        synth->noteOn(48 + 2 * i, 100);
    const auto out = probe::render(*synth, 24000);
    // With all twelve voices and the default patch, samples must stay finite and within 0.985.
    for (float x : out)
        ASSERT_TRUE(std::isfinite(x) && std::fabs(x) <= 0.985f);
    // Silence would pass the limit above, so each channel must also carry a real signal.
    EXPECT_GT(probe::rms(probe::channel(out, 0)), 0.05);
    EXPECT_GT(probe::rms(probe::channel(out, 1)), 0.05);
}

}  // namespace
