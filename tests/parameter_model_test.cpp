// The parameter model: conversions in both directions, the tuning snap and zones, selector
// rounding, clamps, the ignored id 38, and the curves to physical units.
#include <gtest/gtest.h>

#include "tests/audio_probe.h"

namespace {

using audio::VaLfoShape;
using audio::VaParameter;
using audio::VirtualAnalogSynth;

// Runs on an untouched engine. The loop goes through the normalised getter with a small tolerance,
// because some parameters are stored on another scale and converted back. The lines after it look
// at the stored fields directly, which the getter would hide.
TEST(ParameterModel, DefaultsReadBackAsTheTableGivesThem) {
    auto synth = probe::makeSynth();
    for (int id = 0; id < audio::kParameterCount; ++id) {
        EXPECT_NEAR(synth->parameterValue(VaParameter(id)), audio::kParameterDefaults[id], 1e-6)
            << "parameter " << id;
    }
    EXPECT_EQ(synth->lfo(0).shape, VaLfoShape::Sine);
    EXPECT_EQ(synth->lfo(1).shape, VaLfoShape::Triangle);
    EXPECT_EQ(synth->lfo(1).destination, audio::VaLfoDestination::PulseWidth);
    EXPECT_FLOAT_EQ(synth->oscillator(1).shape, 0.8f);
    EXPECT_EQ(synth->pitchBend, 0.0f);
    EXPECT_EQ(synth->pressure, 0.0f);
}

// One row of the table: the value handed to the setter and the value the getter must then give.
// The two differ where storing rounds, snaps or clamps.
struct Conversion {
    VaParameter parameter;
    float set;
    float reported;
};

class ParameterConversion : public testing::TestWithParam<Conversion> {};

// Each row gets its own engine, so no row depends on what another one stored.
TEST_P(ParameterConversion, StoresAndReportsTheQuantisedValue) {
    auto synth = probe::makeSynth();
    synth->setParameterValue(GetParam().parameter, GetParam().set);
    EXPECT_NEAR(synth->parameterValue(GetParam().parameter), GetParam().reported, 1e-6);
}

// A selector with steps of 0.25 works like this: 0.625 × 4 = 2.5, rounds to 3, and reports 3 / 4 =
// 0.75. In the tuning rows 0.503 lies in the dead band and falls to 0.5, while 0.494 is far enough
// out to be kept. Beyond 0.71 the allowed positions lie 0.029 apart, so 0.75 goes to 0.739 rather
// than 0.768, and 0.9 goes to 0.913 rather than 0.884. Below the centre the same steps are
// mirrored: 0.1 becomes 0.087.
INSTANTIATE_TEST_SUITE_P(
    Table, ParameterConversion,
    testing::Values(
        // Selectors round halves away from zero, then clamp; reporting divides by the same scale.
        Conversion{VaParameter::Lfo1Shape, 0.6f, 0.5f},     // 2.4 → Saw
        Conversion{VaParameter::Lfo1Shape, 0.65f, 0.75f},   // 2.6 → Square
        Conversion{VaParameter::Lfo1Shape, 0.625f, 0.75f},  // 2.5 → Square
        Conversion{VaParameter::Lfo2Destination, 0.5f, 0.5f},
        Conversion{VaParameter::Lfo2Destination, 0.99f, 1.0f},
        Conversion{VaParameter::NoiseType, 0.25f, 0.5f},  // 0.5 → Pink
        Conversion{VaParameter::NoiseType, 0.24f, 0.0f},
        // Oscillator shapes step by 0.2, with 0.1 rounding up.
        Conversion{VaParameter::Osc1Shape, 0.1f, 0.2f},
        Conversion{VaParameter::Osc2Shape, 0.69f, 0.6f},
        // Tuning: dead band, fine zone, and the snapped semitone steps.
        Conversion{VaParameter::Osc1Tune, 0.503f, 0.5f},
        Conversion{VaParameter::Osc1Tune, 0.494f, 0.494f},
        Conversion{VaParameter::Osc1Tune, 0.6f, 0.6f},
        Conversion{VaParameter::Osc1Tune, 0.71f, 0.71f},
        Conversion{VaParameter::Osc1Tune, 0.72f, 0.71f},
        Conversion{VaParameter::Osc1Tune, 0.75f, 0.739f},
        Conversion{VaParameter::Osc2Tune, 0.9f, 0.913f},
        Conversion{VaParameter::Osc2Tune, 0.1f, 0.087f},
        // Offset and bipolar mappings.
        Conversion{VaParameter::PulseWidth, 0.0f, 0.0f},
        Conversion{VaParameter::PulseWidth, 1.0f, 1.0f},
        Conversion{VaParameter::FilterEnvAmount, 0.5f, 0.5f},
        Conversion{VaParameter::Lfo2Amount, 0.25f, 0.25f},
        // Out of range values clamp.
        Conversion{VaParameter::FilterCutoff, 1.7f, 1.0f},
        Conversion{VaParameter::DelayMix, -0.3f, 0.0f},
        Conversion{VaParameter::Lfo1Destination, 7.0f, 1.0f}));

TEST(ParameterModel, StoredFormsBehindTheNormalisedValues) {
    auto synth = probe::makeSynth();
    synth->setParameterValue(VaParameter::PulseWidth, 0.0f);
    EXPECT_FLOAT_EQ(synth->parameterValue(VaParameter::PulseWidth), 0.0f);
    synth->setParameterValue(VaParameter::FilterEnvAmount, 0.5f);
    EXPECT_EQ(synth->parameterValue(VaParameter::FilterEnvAmount), 0.5f);
    synth->setParameterValue(VaParameter::Lfo1Amount, 0.0f);
    // LFO amounts are stored bipolar, so the normalised 0 is held as -1 and not as 0.
    EXPECT_EQ(synth->lfo(0).amount, -1.0f);
    synth->setParameterValue(VaParameter::Lfo1Shape, 0.625f);
    EXPECT_EQ(synth->lfo(0).shape, VaLfoShape::Square);
    synth->setParameterValue(VaParameter::Osc1Tune, 1.0f);
    // The stored tune is still a control position. It becomes semitones only through
    // tuningSemitones, which gives a full octave at 1.
    EXPECT_EQ(VirtualAnalogSynth::tuningSemitones(synth->oscillator(0).tune), 12.0f);
}

// Sequencer automation writes through these fields, so each must be its own parameter's store
// and no other's.
TEST(ParameterModel, PlainFieldsHoldTheirParameterAlone) {
    auto synth = probe::makeSynth();
    for (int id = 0; id < audio::kParameterCount; ++id) {
        float* field = synth->plainParameterField(VaParameter(id));
        // A null pointer means the parameter offers no field for direct writing, which is a valid
        // answer and not a failure.
        if (field == nullptr) continue;
        float before[audio::kParameterCount];
        // The snapshot is taken anew for each id, because the engine is shared by the whole loop
        // and still holds the markers of earlier rounds.
        for (int other = 0; other < audio::kParameterCount; ++other)
            before[other] = synth->parameterValue(VaParameter(other));
        // The marker differs for each id, 0.123 for id 0 and 0.323 for id 20, so a leftover from
        // another round cannot pass for the new one.
        const float marker = 0.123f + 0.01f * static_cast<float>(id);
        *field = marker;
        // The write went past the setter, so the exact comparison also proves that the getter
        // returns such a field without converting it.
        for (int other = 0; other < audio::kParameterCount; ++other) {
            EXPECT_EQ(synth->parameterValue(VaParameter(other)),
                      other == id ? marker : before[other])
                << "field of parameter " << id << ", read as parameter " << other;
        }
    }
    // These are stored in a converted or stepped form. A raw normalised value written there would
    // mean something else, so callers get null and have to use the setter.
    EXPECT_EQ(synth->plainParameterField(VaParameter::PulseWidth), nullptr);
    EXPECT_EQ(synth->plainParameterField(VaParameter::Lfo1Amount), nullptr);
    EXPECT_EQ(synth->plainParameterField(VaParameter::Osc1Shape), nullptr);
    EXPECT_EQ(synth->plainParameterField(VaParameter::Count), nullptr);
}

TEST(ParameterModel, IdThirtyEightAndBeyondAreIgnored) {
    auto synth = probe::makeSynth();
    const auto before = probe::render(*synth, 16);
    // Covers the first id past the table, the one after it, and an id with every bit set.
    for (auto id : {VaParameter::Count, VaParameter(39), VaParameter(~0ull)}) {
        synth->setParameterValue(id, 1.0f);
        EXPECT_EQ(synth->parameterValue(id), 0.0f);
        EXPECT_FALSE(VirtualAnalogSynth::supportsMotionAutomation(id));
    }
    // Had one of the writes of 1.0 landed in a neighbouring field, a default would no longer read
    // back here.
    for (int id = 0; id < audio::kParameterCount; ++id) {
        EXPECT_NEAR(synth->parameterValue(VaParameter(id)), audio::kParameterDefaults[id], 1e-6);
    }
}

// A control position and the semitones it must sound, with 0.5 as the untuned centre.
struct Tuning {
    float control;
    float semitones;
};

class TuningZones : public testing::TestWithParam<Tuning> {};

// The mapping is static, so it is checked without an engine and without the snapping that the
// setter applies.
TEST_P(TuningZones, MapToSemitones) {
    EXPECT_NEAR(VirtualAnalogSynth::tuningSemitones(GetParam().control), GetParam().semitones,
                1e-4);
}

INSTANTIATE_TEST_SUITE_P(Table, TuningZones,
                         testing::Values(Tuning{0.5f, 0.0f}, Tuning{0.50004f, 0.0f},
                                         Tuning{0.6f, 0.47619f},  // 0.2 / 0.42
                                         Tuning{0.71f, 1.0f},     // edge of the fine zone
                                         Tuning{0.739f, 3.0f},    // first whole step beyond 1
                                         Tuning{0.913f, 9.0f}, Tuning{0.942f, 10.0f},
                                         Tuning{1.0f, 12.0f}, Tuning{0.0f, -12.0f},
                                         Tuning{0.2900002f, -1.0f}, Tuning{-3.0f, -12.0f},
                                         Tuning{4.0f, 12.0f}));

TEST(ParameterModel, TuningSnapIsStableAndLandsOnItsStep) {
    for (int i = 0; i <= 1000; ++i) {
        const float raw = i / 1000.0f;
        const float snapped = VirtualAnalogSynth::quantizeTuningControl(raw);
        // Snapping a snapped value must return exactly the same float; otherwise a position stored
        // and set again would drift.
        EXPECT_EQ(VirtualAnalogSynth::quantizeTuningControl(snapped), snapped) << raw;
        const float semitones = VirtualAnalogSynth::tuningSemitones(snapped);
        // Selects the coarse zone only: 0.711 gives 0.422 and is checked, 0.7 gives 0.4 and is
        // not, since the fine zone may sound fractions of a semitone.
        if (std::fabs(raw - 0.5f) * 2.0f > 0.42f) {
            // Coarse positions sound whole semitones (the step for 2 sits on the ±1 edge).
            EXPECT_NEAR(semitones, std::round(semitones), 1e-5) << raw;
        }
    }
}

TEST(ParameterModel, CurvesToPhysicalUnits) {
    auto synth = probe::makeSynth();
    EXPECT_NEAR(VirtualAnalogSynth::cutoffFrequency(0.0f), 20.0f, 1e-4);
    EXPECT_NEAR(VirtualAnalogSynth::cutoffFrequency(1.0f), 20000.0f, 0.05);
    // A purely exponential sweep from 20 to 20000 Hz would give about 1449 Hz here, so this point
    // pins the shape of the curve and not just its ends.
    EXPECT_NEAR(VirtualAnalogSynth::cutoffFrequency(0.62f), 2330.0f, 10.0);
    EXPECT_NEAR(VirtualAnalogSynth::cutoffFrequency(2.0f), 20000.0f, 0.05);
    // The flag picks one of two time ranges, 0.0015 to 3.9 seconds or 0.004 to 8 seconds. Controls
    // below 0 stay at the short end.
    EXPECT_NEAR(synth->envelopeSeconds(0.0f, false), 0.0015f, 1e-7);
    EXPECT_NEAR(synth->envelopeSeconds(1.0f, false), 3.9f, 1e-5);
    EXPECT_NEAR(synth->envelopeSeconds(0.0f, true), 0.004f, 1e-7);
    EXPECT_NEAR(synth->envelopeSeconds(1.0f, true), 8.0f, 1e-5);
    EXPECT_NEAR(synth->envelopeSeconds(-1.0f, true), 0.004f, 1e-7);
}

TEST(ParameterModel, MotionSupportExcludesTheSelectors) {
    for (int id = 0; id < audio::kParameterCount; ++id) {
        // The ids are written out, so renumbering the parameters or adding a selector fails here
        // until this list is changed as well.
        const bool selector = id == 1 || id == 3 || id == 5 || id == 7 || id == 12;
        EXPECT_EQ(VirtualAnalogSynth::supportsMotionAutomation(VaParameter(id)), !selector) << id;
    }
}

TEST(ParameterModel, SettersClampValuesAndIndices) {
    auto synth = probe::makeSynth();
    // Both arguments are out of range: index 7 falls back to the last mixer channel, 2, and the
    // level to 1. Negative indices go to channel 0.
    synth->setMixerLevel(7, 2.0f);
    EXPECT_EQ(synth->mixerLevel(2), 1.0f);
    EXPECT_EQ(synth->mixerLevel(-4), synth->mixerLevel(0));
    synth->setPulseWidth(0.0f);
    EXPECT_FLOAT_EQ(synth->parameterValue(VaParameter::PulseWidth), 0.0f);
    synth->setPulseWidth(1.0f);
    EXPECT_FLOAT_EQ(synth->parameterValue(VaParameter::PulseWidth), 1.0f);
    synth->setSyncAmount(-1.0f);
    synth->setCrossModAmount(3.0f);
    // NaN compares false with both bounds, so a plain clamp would let it through. It has to end up
    // as 0.
    synth->setMasterLevel(std::nanf(""));
    EXPECT_EQ(synth->parameterValue(VaParameter::SyncAmount), 0.0f);
    EXPECT_EQ(synth->parameterValue(VaParameter::CrossMod), 1.0f);
    EXPECT_EQ(synth->parameterValue(VaParameter::MasterLevel), 0.0f);
    // The accessors return references and clamp their index too, so this write through index 5
    // must land in oscillator 1.
    synth->oscillator(5).shape = 0.4f;
    EXPECT_EQ(synth->oscillator(1).shape, 0.4f);
    synth->lfo(-2).rate = 0.9f;
    EXPECT_EQ(synth->lfo(0).rate, 0.9f);
}

}  // namespace
