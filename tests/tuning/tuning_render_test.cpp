// The engine in a tuning, heard from outside: every key's frequency in the rendered audio within a
// tenth of a cent of its scale, for played and sequenced notes and the self-oscillating filter's
// key tracking; unmapped keys silent; held notes following a change; and twelve equal steps of
// 100 cents rendering bit for bit what no tuning renders.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/tuning/tuning_probe.h"

namespace {

using namespace tuning_probe;
using audio::VaParameter;

constexpr double kToleranceCents = 0.1;

double equalHz(int key) {
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

double justOnDHz(int key) {
    const int offset = key - 62;
    const int octaves = offset >= 0 ? offset / 12 : -((11 - offset) / 12);
    return 293.66 * kJustRatios[offset - 12 * octaves] * std::pow(2.0, octaves);
}

TEST(TuningRender, NineteenEqualStepsUnderTheStandardMappingPlayInTune) {
    auto synth = probe::makeSynth();
    setSinePatch(*synth);
    synth->setTuning(*tuning(nineteenEqualText()));
    // The standard mapping: degree 0 on key 60, A 440 Hz on key 69, one degree a key.
    for (int key = 41; key <= 100; key += 3) {
        const double expected = 440.0 * std::pow(2.0, (key - 69) / 19.0);
        EXPECT_NEAR(cents(keyHz(*synth, key), expected), 0.0, kToleranceCents) << "key " << key;
    }
}

TEST(TuningRender, JustIntonationOnAMappingPlaysInTuneAndLeavesUnmappedKeysSilent) {
    auto synth = probe::makeSynth();
    setSinePatch(*synth);
    synth->setTuning(*tuning(kJustText, kJustOnDText));
    for (int key = 36; key <= 96; ++key) {
        if (key % 12 == 1) continue;  // C sharp is unmapped
        EXPECT_NEAR(cents(keyHz(*synth, key), justOnDHz(key)), 0.0, kToleranceCents)
            << "key " << key;
    }
    // Keys outside the mapping's range are not retuned.
    for (int key : {30, 35, 97, 100})
        EXPECT_NEAR(cents(keyHz(*synth, key), equalHz(key)), 0.0, kToleranceCents) << key;
    for (int key : {49, 61, 73, 85}) {
        synth->noteOn(key, 127);
        EXPECT_EQ(probe::peak(probe::channel(probe::render(*synth, 4800), 0)), 0.0) << key;
        EXPECT_FALSE(synth->voice(0).active) << key;
        synth->noteOff(key);
    }
}

TEST(TuningRender, TheSequencerPlaysItsStepsInTheTuning) {
    auto synth = probe::makeSynth();
    setSinePatch(*synth);
    synth->setParameterValue(VaParameter::AmpRelease, 0.0f);  // a note ends within 4 ms
    synth->setTuning(*tuning(kJustText, kJustOnDText));
    // A step at 30 BPM lasts half a second; its note sounds for 72 % of it.
    synth->setSequenceTempo(30.0f);
    synth->setSequenceLength(16);
    synth->setSequenceStepNote(0, 69, 100);  // A: 3/2 above D
    synth->setSequenceStepNote(1, 61, 100);  // unmapped: the step plays nothing
    synth->setSequenceStepNote(2, 62, 100);  // D
    synth->setSequencerRunning(true);
    // Each step measured while its note sounds, before its gate ends at 0.36 s.
    const int sounding = probe::kRate * 34 / 100;
    const int step = probe::kRate / 2;
    const auto first = probe::render(*synth, sounding);
    probe::render(*synth, step - sounding + probe::kRate / 50);
    const auto second = probe::render(*synth, sounding - probe::kRate / 50);
    probe::render(*synth, step - sounding);
    const auto third = probe::render(*synth, sounding);
    EXPECT_NEAR(cents(measuredHz(first), 293.66 * 1.5), 0.0, kToleranceCents);
    EXPECT_EQ(probe::peak(probe::channel(second, 0)), 0.0);
    EXPECT_NEAR(cents(measuredHz(third), 293.66), 0.0, kToleranceCents);
}

// The filter, ringing on its own with full key tracking, follows the pitch the tuning gives a key:
// key 62 tuned to 400 cents (the pitch of key 64) rings as key 64 does untuned.
TEST(TuningRender, TheSelfOscillatingFilterTracksTheTunedPitch) {
    auto ringing = [](const audio::Tuning* tuning, int key) {
        auto synth = probe::makeSynth();
        const std::pair<VaParameter, float> values[] = {
            {VaParameter::Osc1Level, 0.0f},       {VaParameter::Osc2Level, 0.0f},
            {VaParameter::NoiseLevel, 0.0f},      {VaParameter::FilterDrive, 0.0f},
            {VaParameter::FilterResonance, 1.0f}, {VaParameter::FilterKeyTrack, 1.0f},
            {VaParameter::FilterCutoff, 0.5f},    {VaParameter::FilterEnvAmount, 0.5f},
            {VaParameter::AmpAttack, 0.0f},       {VaParameter::AmpSustain, 1.0f},
            {VaParameter::DelayMix, 0.0f},
        };
        for (const auto& [parameter, value] : values)
            synth->setParameterValue(parameter, value);
        if (tuning != nullptr) synth->setTuning(*tuning);
        synth->noteOn(key, 100);
        probe::render(*synth, probe::kRate);  // the ringing settles
        return probe::zeroCrossingHz(probe::channel(probe::render(*synth, 2 * probe::kRate), 0),
                                     probe::kRate);
    };
    std::string raisedD = "D raised to E\n12\n100.0\n400.0\n";
    for (int step = 3; step <= 12; ++step)
        raisedD += std::to_string(100 * step) + ".0\n";
    const auto raised = tuning(raisedD);
    const double untunedD = ringing(nullptr, 62);
    const double untunedE = ringing(nullptr, 64);
    const double tunedD = ringing(raised.get(), 62);
    ASSERT_GT(untunedD, 20.0);
    EXPECT_GT(std::fabs(cents(untunedE, untunedD)), 150.0);
    EXPECT_NEAR(cents(tunedD, untunedE), 0.0, kToleranceCents);
}

TEST(TuningRender, AHeldNoteFollowsAChangeOfTuning) {
    auto synth = probe::makeSynth();
    setSinePatch(*synth);
    synth->noteOn(72, 100);
    const auto before = probe::render(*synth, probe::kRate);
    synth->setTuning(*tuning(nineteenEqualText()));
    probe::render(*synth, 256);
    const auto after = probe::render(*synth, probe::kRate);
    EXPECT_NEAR(cents(measuredHz(before), equalHz(72)), 0.0, kToleranceCents);
    EXPECT_NEAR(cents(measuredHz(after), 440.0 * std::pow(2.0, 3.0 / 19.0)), 0.0, kToleranceCents);
    synth->setTuning(audio::Tuning{});
    probe::render(*synth, 256);
    EXPECT_NEAR(cents(measuredHz(probe::render(*synth, probe::kRate)), equalHz(72)), 0.0,
                kToleranceCents);
}

// Twelve steps of exactly 100 cents with A 440 Hz on key 69 are twelve-tone equal temperament:
// the default sound, key tracking and pitch bend included, renders bit for bit as without a
// tuning, through chords, bends and releases.
TEST(TuningRender, TwelveEqualStepsRenderBitForBitAsNoTuning) {
    std::string twelve = "12 equal\n12\n";
    for (int step = 1; step <= 12; ++step)
        twelve += std::to_string(100 * step) + ".0\n";
    const auto equal = tuning(twelve, "0\n0\n127\n60\n69\n440.0\n12\n");
    for (int key = 0; key < audio::kTuningKeys; ++key)
        ASSERT_EQ(equal->keys.note[key], float(key)) << key;
    auto play = [](const audio::Tuning* tuning) {
        auto synth = probe::makeSynth();
        if (tuning != nullptr) synth->setTuning(*tuning);
        std::vector<float> out;
        auto more = [&](std::size_t frames) {
            const auto block = probe::render(*synth, frames);
            out.insert(out.end(), block.begin(), block.end());
        };
        for (int key : {36, 60, 64, 67, 71, 98, 127, 0})
            synth->noteOn(key, 90);
        more(9000);
        synth->pitchBend = -1.75f;
        more(7000);
        for (int key : {60, 64, 127})
            synth->noteOff(key);
        synth->pitchBend = 0.5f;
        more(30000);
        return out;
    };
    const auto plain = play(nullptr);
    const auto tuned = play(equal.get());
    ASSERT_EQ(plain.size(), tuned.size());
    EXPECT_GT(probe::rms(plain), 0.01);
    EXPECT_EQ(std::memcmp(plain.data(), tuned.data(), plain.size() * sizeof(float)), 0);
}

// The octave extension of a pattern whose formal octave is not its size: a seven-note scale on
// the white keys, keys below the middle key reaching into the pattern before it.
TEST(TuningRender, APatternRepeatsByItsFormalOctave) {
    const char* major = "just major\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n";
    const char* whiteKeys = "12\n0\n127\n60\n60\n261.6255653\n7\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n";
    const auto tuned = tuning(major, whiteKeys);
    auto expectedNote = [](double hz) { return 69.0 + 12.0 * std::log2(hz / 440.0); };
    const double c = 261.6255653;
    const struct {
        int key;
        double hz;
    } keys[] = {{60, c},           {62, c * 9 / 8},       {64, c * 5 / 4}, {71, c * 15 / 8},
                {72, 2 * c},       {59, c * 15 / 16},     {48, c / 2},     {47, c * 15 / 32},
                {84, 4 * c},       {0, c / 32},           {127, c * 32 * 3 / 2}};
    for (const auto& k : keys)
        EXPECT_NEAR(tuned->keys.note[k.key], expectedNote(k.hz), 1e-4) << k.key;
    for (int black : {61, 63, 66, 68, 70, 1, 126})
        EXPECT_FALSE(tuned->keys.plays[black]) << black;
}

}  // namespace
