// The instrument's MIDI rule as every front end plays it: the same messages into the program (its
// MIDI service, polled by the main loop's step) and into the plugins' core (a host's MIDI), and
// the same sound out of both, heard in the rendered audio.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/shell/va_app.h"
#include "plugin/instrument_core.h"
#include "tests/app_fixture.h"
#include "tests/audio_probe.h"

namespace {

constexpr int kRate = 48000;
using Bytes = std::vector<unsigned char>;

// The program: messages arrive through its MIDI service and are played at the next poll.
class ProgramFront {
public:
    ProgramFront() : app(makeApp()) { app->midiPorts.midiReady = true; }
    void send(const Bytes& message) {
        app->midiPorts.midi.receiveMessage(message.data(), message.size());
        app->pollMidi();
    }
    std::vector<float> render(std::size_t frames) {
        return probe::channel(probe::render(app->synth, frames), 0);
    }

private:
    std::unique_ptr<app::VaApp> app;
};

// A plugin: the core every format wraps, as a host hands it MIDI between blocks.
class PluginFront {
public:
    PluginFront() : core(std::make_unique<plugin::InstrumentCore>(double(kRate))) {}
    void send(const Bytes& message) {
        core->playMidi(message.data(), std::uint32_t(message.size()));
    }
    std::vector<float> render(std::size_t frames) {
        std::vector<float> left(frames);
        std::vector<float> right(frames);
        for (std::size_t done = 0; done < frames;) {
            const auto block = std::uint32_t(std::min<std::size_t>(256, frames - done));
            core->render(left.data() + done, right.data() + done, 0, block);
            core->endBlock(block);
            done += block;
        }
        return left;
    }

private:
    std::unique_ptr<plugin::InstrumentCore> core;
};

template <typename Front>
class MidiRuleFronts : public testing::Test {
protected:
    Front front;
};

using Fronts = testing::Types<ProgramFront, PluginFront>;
TYPED_TEST_SUITE(MidiRuleFronts, Fronts);

// Seconds of audio from the front.
template <typename Front>
std::vector<float> hear(Front& front, double seconds) {
    return front.render(std::size_t(seconds * kRate));
}

TYPED_TEST(MidiRuleFronts, NotesPlayOnAnyChannelAndANoteOnAtZeroEndsOne) {
    this->front.send({0x95, 69, 100});
    EXPECT_GT(probe::rms(hear(this->front, 0.3)), 0.01) << "a note on channel 6 is not heard";
    this->front.send({0x95, 69, 0});
    hear(this->front, 3.0);  // the default release dies away
    EXPECT_LT(probe::rms(hear(this->front, 0.2)), 1e-4) << "a note on at velocity 0 is no note off";
}

TYPED_TEST(MidiRuleFronts, TheBendReachesTwoSemitones) {
    this->front.send({0x90, 57, 100});  // A3, 220 Hz
    hear(this->front, 0.3);
    const std::vector<float> straight = hear(this->front, 0.5);
    this->front.send({0xE0, 0x7F, 0x7F});  // the highest bend, just under two semitones
    hear(this->front, 0.1);
    const std::vector<float> bent = hear(this->front, 0.5);
    const double up = 220.0 * std::pow(2.0, (16383.0 - 8192.0) / 8192.0 * 2.0 / 12.0);
    EXPECT_GT(probe::toneAmplitude(straight, 220.0, kRate),
              4.0 * probe::toneAmplitude(straight, up, kRate));
    EXPECT_GT(probe::toneAmplitude(bent, up, kRate),
              4.0 * probe::toneAmplitude(bent, 220.0, kRate));
}

TYPED_TEST(MidiRuleFronts, ThePedalHoldsANoteUntilAllNotesOffLiftsIt) {
    this->front.send({0xB0, 64, 127});
    this->front.send({0x90, 60, 100});
    hear(this->front, 0.2);
    this->front.send({0x80, 60, 0});
    hear(this->front, 2.5);
    EXPECT_GT(probe::rms(hear(this->front, 0.2)), 0.01) << "the pedal did not hold the note";
    this->front.send({0xB3, 123, 0});  // all notes off, on another channel: the pedal lifts too
    hear(this->front, 3.0);
    EXPECT_LT(probe::rms(hear(this->front, 0.2)), 1e-4) << "all notes off left the note held";
}

// Held notes stop for all sound off; only the delay's echoes of them die away after it.
TYPED_TEST(MidiRuleFronts, AllSoundOffStopsHeldNotes) {
    this->front.send({0x90, 60, 100});
    this->front.send({0x90, 64, 100});
    hear(this->front, 0.3);
    this->front.send({0xB0, 120, 0});
    hear(this->front, 3.0);
    EXPECT_LT(probe::peak(hear(this->front, 0.1)), 1e-3);
}

TYPED_TEST(MidiRuleFronts, ControllersTurnTheCutoffAndTheLevel) {
    this->front.send({0x90, 48, 100});
    hear(this->front, 0.3);
    const double open = probe::rms(hear(this->front, 0.3));
    this->front.send({0xB0, 74, 0});  // brightness: the cutoff down
    hear(this->front, 0.1);
    const double dark = probe::rms(hear(this->front, 0.3));
    EXPECT_LT(dark, 0.5 * open);
    this->front.send({0xB0, 1, 127});  // the modulation wheel: open again
    hear(this->front, 0.1);
    EXPECT_GT(probe::rms(hear(this->front, 0.3)), 0.9 * open);
    this->front.send({0xB0, 11, 0});  // expression: the level down to nothing, once the echoes die
    hear(this->front, 3.0);
    EXPECT_LT(probe::rms(hear(this->front, 0.3)), 0.01 * open);
}

}  // namespace
