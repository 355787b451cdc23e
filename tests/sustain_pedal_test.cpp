// The sustain pedal in the engine: released notes held in their sustain stage until the pedal goes
// up, stolen like any voice, a note played again held by its key, the sequencer's notes not held,
// and allNotesOff lifting the pedal.
#include <gtest/gtest.h>

#include "tests/audio_probe.h"

namespace {

using audio::VirtualAnalogSynth;
using Stage = VirtualAnalogSynth::EnvelopeStage;

// The stage of the newest voice of the note, or Idle when none sounds.
Stage stageOf(const VirtualAnalogSynth& synth, int note) {
    const VirtualAnalogSynth::Voice* newest = nullptr;
    for (int i = 0; i < VirtualAnalogSynth::kVoiceCount; ++i) {
        const auto& voice = synth.voice(i);
        if (voice.active && voice.note == note && (!newest || voice.serial > newest->serial))
            newest = &voice;
    }
    return newest ? newest->ampStage : Stage::Idle;
}

TEST(SustainPedal, HoldsReleasedNotesUntilItGoesUp) {
    auto synth = probe::makeSynth();
    synth->noteOn(60, 100);
    synth->setSustain(true);
    EXPECT_TRUE(synth->sustain());
    synth->noteOff(60);
    synth->noteOn(64, 100);
    synth->noteOff(64);
    const auto held = probe::render(*synth, 24000);  // half a second: decayed to its sustain
    EXPECT_EQ(stageOf(*synth, 60), Stage::Sustain);
    EXPECT_EQ(stageOf(*synth, 64), Stage::Sustain);
    EXPECT_GT(probe::rms(probe::channel(held, 0), 20000), 0.02);

    synth->setSustain(false);
    EXPECT_EQ(stageOf(*synth, 60), Stage::Release);
    EXPECT_EQ(stageOf(*synth, 64), Stage::Release);
    probe::render(*synth, 24000);
    EXPECT_EQ(stageOf(*synth, 60), Stage::Idle);
    // Without the pedal a release is a release again.
    synth->noteOn(67, 100);
    synth->noteOff(67);
    EXPECT_EQ(stageOf(*synth, 67), Stage::Release);
}

TEST(SustainPedal, ANoteHeldByItsKeyOutlivesThePedal) {
    auto synth = probe::makeSynth();
    synth->setSustain(true);
    synth->noteOn(60, 100);
    synth->noteOff(60);     // held by the pedal
    synth->noteOn(60, 90);  // played again: the old voice fades as usual, the new one is held
    probe::render(*synth, 4800);
    synth->setSustain(false);
    EXPECT_EQ(stageOf(*synth, 60), Stage::Sustain);
    synth->noteOff(60);
    EXPECT_EQ(stageOf(*synth, 60), Stage::Release);
}

TEST(SustainPedal, HeldVoicesAreStolenOldestFirst) {
    auto synth = probe::makeSynth();
    synth->setSustain(true);
    for (int i = 0; i < 12; ++i) {
        synth->noteOn(48 + i, 100);
        synth->noteOff(48 + i);
    }
    synth->noteOn(80, 100);
    EXPECT_EQ(synth->voice(0).note, 80);
    EXPECT_EQ(stageOf(*synth, 48), Stage::Idle);
    EXPECT_EQ(stageOf(*synth, 49), Stage::Attack);  // still held
}

TEST(SustainPedal, AllNotesOffLiftsIt) {
    auto synth = probe::makeSynth();
    synth->setSustain(true);
    synth->noteOn(60, 100);
    synth->noteOff(60);
    synth->allNotesOff();
    EXPECT_FALSE(synth->sustain());
    EXPECT_EQ(stageOf(*synth, 60), Stage::Idle);
    synth->noteOn(62, 100);
    synth->noteOff(62);
    EXPECT_EQ(stageOf(*synth, 62), Stage::Release);
    synth->setSustain(false);  // up again after the panic: nothing left to release
    EXPECT_EQ(stageOf(*synth, 60), Stage::Idle);
}

TEST(SustainPedal, TheSequencersNotesEndOnTheirGate) {
    auto synth = probe::makeSynth();
    synth->setSequenceStepNote(0, 60, 100);
    synth->setSustain(true);
    synth->setSequencerRunning(true);
    probe::render(*synth, 4400);  // a step at 120 BPM is 6000 frames, its gate 4320
    EXPECT_EQ(stageOf(*synth, 60), Stage::Release);
}

}  // namespace
