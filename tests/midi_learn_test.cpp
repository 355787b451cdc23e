// MIDI learn through the application (F8, a grabbed knob, a moved controller, then the controller
// turning the knob with readout, touch and the recording rule; Shift+F8 forgetting), its file
// (written, read back, and bounded and forgiving when read), and the sustain pedal from MIDI.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "app/midi/midi_learn.h"
#include "tests/app_fixture.h"
#include "tests/user_files.h"

namespace {

using app::MidiLearn;
using app::VaApp;
using audio::VaParameter;
namespace fs = std::filesystem;

constexpr int kCutoffX = 947;
constexpr int kCutoffY = 272;
constexpr int kResonanceX = 899;
constexpr int kResonanceY = 429;

std::unique_ptr<VaApp> makeMidiApp() {
    auto app = makeApp();
    app->midiPorts.midiReady = true;
    return app;
}

void controller(VaApp& app, int number, int value, int channel = 0) {
    const unsigned char message[] = {static_cast<unsigned char>(0xB0 | channel),
                                     static_cast<unsigned char>(number),
                                     static_cast<unsigned char>(value)};
    app.midiPorts.midi.receiveMessage(message, sizeof message);
    app.pollMidi();
}

void learn(VaApp& app, int x, int y, int number) {
    app.handleKeyDown(keyEvent(SDL_SCANCODE_F8));
    ASSERT_TRUE(app.controls.grabKnobAt(x, y));
    app.handleMouseUp(SDL_MouseButtonEvent{});
    controller(app, number, 64);
}

float cutoff(const VaApp& app) {
    return app.synth.parameterValue(VaParameter::FilterCutoff);
}

TEST(MidiLearn, AKnobTurnedThenAControllerMovedBindsThem) {
    TemporaryHome home;
    auto app = makeMidiApp();
    app->screenDialog = panel::ScreenDialog::Load;
    app->handleKeyDown(keyEvent(SDL_SCANCODE_F8));
    EXPECT_EQ(app->midiLearn.stage(), MidiLearn::Stage::WaitingForKnob);
    EXPECT_EQ(app->status.text, "MIDI LEARN // TURN A KNOB");
    EXPECT_EQ(app->screenDialog,
              panel::ScreenDialog::Home);  // the home page, where the prompt shows
    EXPECT_EQ(app->controllers.midiLearnHint(), "F8 CANCELS // SHIFT+F8 CLEARS ALL");

    controller(*app, 20, 100);  // no knob yet: nothing is bound and nothing moves
    EXPECT_EQ(app->midiLearn.mappingCount(), 0);
    ASSERT_TRUE(app->controls.grabKnobAt(kCutoffX, kCutoffY));
    app->handleMouseUp(SDL_MouseButtonEvent{});
    EXPECT_EQ(app->midiLearn.stage(), MidiLearn::Stage::WaitingForController);
    EXPECT_EQ(app->status.text, "LEARN FILTER CUTOFF // MOVE A CC");
    EXPECT_EQ(app->controllers.midiLearnHint(), "MOVE A CONTROLLER // F8 CANCELS");

    controller(*app, 20, 0, 5);  // any channel
    EXPECT_EQ(app->midiLearn.stage(), MidiLearn::Stage::Off);
    EXPECT_EQ(app->status.text, "CC 20 LEARNED // FILTER CUTOFF");
    EXPECT_EQ(cutoff(*app), 0.0f);
    EXPECT_EQ(fileText(MidiLearn::filePath()), "KELO_VA_MIDI_LEARN 1\nCC 20 FILTER 0 0\n");
    EXPECT_EQ(MidiLearn::filePath(), home.path() / "config" / "kelo-va" / "midi-learn.txt");

    // From now on it turns the knob as a drag does, with the readout of that knob.
    app->controls.dragSection = VaApp::Section::Delay;
    controller(*app, 20, 127);
    EXPECT_EQ(cutoff(*app), 1.0f);
    EXPECT_EQ(app->controls.controlReadoutLabel(), "FILTER CUTOFF");
    EXPECT_EQ(app->controls.controlReadoutValue(), "20 KHZ");
    EXPECT_GT(app->controls.readoutUntil, SDL_GetTicks());
    EXPECT_TRUE(app->controllers.touches.open(VaParameter::FilterCutoff));
    std::this_thread::sleep_for(std::chrono::milliseconds(130));
    app->pollMidi();  // the touch closes 120 ms after the last message
    EXPECT_FALSE(app->controllers.touches.open(VaParameter::FilterCutoff));
}

// The recording rule of a knob: a lock on the selected step while stopped, motion while running.
TEST(MidiLearn, LearnedControllersRecordAsKnobsDo) {
    TemporaryHome home;
    auto app = makeMidiApp();
    learn(*app, kCutoffX, kCutoffY, 21);
    app->synth.setSequencerRecording(true);
    app->sequencer.screen.selectedStep = 3;
    controller(*app, 21, 127);
    EXPECT_EQ(app->synth.sequenceStep(3).locks[int(VaParameter::FilterCutoff)], 1.0f);

    app->synth.setSequencerRunning(true);
    std::vector<float> buffer(2 * 4000);
    app->renderAudio(buffer.data(), 4000);
    for (int value = 0; value < 100; value += 10) {
        controller(*app, 21, value);
        app->renderAudio(buffer.data(), 300);
    }
    EXPECT_TRUE(app->synth.hasMotion(VaParameter::FilterCutoff));
}

TEST(MidiLearn, OneControllerPerKnobAndLearnedBeatsTheBuiltIns) {
    TemporaryHome home;
    auto app = makeMidiApp();
    learn(*app, kCutoffX, kCutoffY, 20);
    learn(*app, kCutoffX, kCutoffY, 21);  // the knob moves to controller 21
    const float before = cutoff(*app);
    controller(*app, 20, 5);
    EXPECT_EQ(cutoff(*app), before);
    controller(*app, 21, 5);
    EXPECT_NEAR(cutoff(*app), 5.0f / 127.0f, 1e-6f);

    // 74 turns the cutoff until it is learned for another knob.
    controller(*app, 74, 127);
    EXPECT_EQ(cutoff(*app), 1.0f);
    learn(*app, kResonanceX, kResonanceY, 74);
    controller(*app, 74, 0);
    EXPECT_EQ(cutoff(*app), 1.0f);
    EXPECT_EQ(app->synth.parameterValue(VaParameter::FilterResonance), 0.0f);

    // The pedal is never learned: it goes on holding notes while learning waits.
    app->handleKeyDown(keyEvent(SDL_SCANCODE_F8));
    SDL_MouseButtonEvent press{};
    press.button = SDL_BUTTON_LEFT;
    press.x = 79;  // the tempo knob
    press.y = 730;
    app->handleMouseDown(press);
    controller(*app, 64, 127);
    EXPECT_TRUE(app->synth.sustain());
    EXPECT_EQ(app->midiLearn.stage(), MidiLearn::Stage::WaitingForController);
    controller(*app, 7, 127);
    EXPECT_EQ(app->synth.tempo, 300.0f);
    controller(*app, 7, 0);
    EXPECT_EQ(app->synth.tempo, 30.0f);
    EXPECT_EQ(app->midiLearn.mappingCount(), 3);
}

TEST(MidiLearn, F8CancelsAndShiftF8ForgetsEverything) {
    TemporaryHome home;
    auto app = makeMidiApp();
    learn(*app, kCutoffX, kCutoffY, 20);
    app->handleKeyDown(keyEvent(SDL_SCANCODE_F8));
    app->handleKeyDown(keyEvent(SDL_SCANCODE_F8));
    EXPECT_EQ(app->status.text, "MIDI LEARN // CANCELLED");
    EXPECT_EQ(app->midiLearn.stage(), MidiLearn::Stage::Off);
    EXPECT_EQ(app->midiLearn.mappingCount(), 1);
    app->handleKeyDown(keyEvent(SDL_SCANCODE_F8, KMOD_LSHIFT));
    EXPECT_EQ(app->status.text, "MIDI LEARN // ALL MAPPINGS CLEARED");
    EXPECT_EQ(app->midiLearn.mappingCount(), 0);
    EXPECT_EQ(fileText(MidiLearn::filePath()), "KELO_VA_MIDI_LEARN 1\n");
    const float before = cutoff(*app);
    controller(*app, 20, 127);
    EXPECT_EQ(cutoff(*app), before);
}

TEST(MidiLearnFile, WrittenAndReadBack) {
    TemporaryHome home;
    MidiLearn written;
    const std::pair<MidiLearn::Control, int> mappings[] = {
        {{0, 1, 3}, 1}, {{4, 0, 0}, 20}, {{7, 0, 4}, 119}, {{8, 0, 0}, 0}};
    for (const auto& [control, number] : mappings) {
        written.arm();
        ASSERT_TRUE(written.chooseKnob(control));
        ASSERT_TRUE(written.bind(number));
    }
    const fs::path path = home.path() / "deep" / "folder" / "learn.txt";
    ASSERT_TRUE(written.save(path));
    MidiLearn read;
    ASSERT_TRUE(read.load(path));
    EXPECT_EQ(read.text(), written.text());
    for (const auto& [control, number] : mappings) {
        ASSERT_NE(read.controlFor(number), nullptr) << number;
        EXPECT_EQ(*read.controlFor(number), control) << number;
    }
}

TEST(MidiLearnFile, ReadingIsBoundedAndForgiving) {
    TemporaryHome home;
    MidiLearn learn;
    // Lines that make no sense are skipped; a knob named twice goes to the later controller.
    ASSERT_TRUE(
        learn.parse("KELO_VA_MIDI_LEARN 1\n"
                    "CC 20 FILTER 0 0\n"
                    "CC 64 FILTER 0 1\n"   // the pedal
                    "CC 120 FILTER 0 1\n"  // a channel mode message
                    "CC -1 FILTER 0 1\n"
                    "CC 22 FILTER 0 5\n"  // no such knob
                    "CC 23 LFO 2 0\n"     // no third LFO
                    "CC 24 WOBBLE 0 0\n"
                    "PC 25 FILTER 0 1\n"
                    "CC 26\n"
                    "CC 27 FILTER 0 0\n"));  // the cutoff again
    EXPECT_EQ(learn.mappingCount(), 1);
    EXPECT_EQ(learn.controlFor(20), nullptr);
    ASSERT_NE(learn.controlFor(27), nullptr);
    EXPECT_EQ(learn.controlFor(27)->section, 4);

    // Not such a file: the mappings stay as they were.
    EXPECT_FALSE(learn.parse("KELO_VA_PATCH 3\nCC 30 FILTER 0 1\n"));
    EXPECT_FALSE(learn.parse(""));
    EXPECT_EQ(learn.mappingCount(), 1);

    const fs::path big = home.path() / "big.txt";
    {
        std::ofstream file(big);
        file << "KELO_VA_MIDI_LEARN 1\n";
        for (int i = 0; i < 10000; ++i)
            file << "CC 30 FILTER 0 1\n";
    }
    EXPECT_FALSE(learn.load(big));
    EXPECT_FALSE(learn.load(home.path()));  // a folder
    EXPECT_FALSE(learn.load(home.path() / "missing.txt"));
    EXPECT_EQ(learn.mappingCount(), 1);
}

TEST(SustainFromMidi, ThePedalHoldsNotesOnAnyChannelAndEscapeLiftsIt) {
    auto app = makeMidiApp();
    const unsigned char on[] = {0x93, 60, 100};
    const unsigned char off[] = {0x83, 60, 0};
    app->midiPorts.midi.receiveMessage(on, 3);
    app->pollMidi();
    controller(*app, 64, 64, 9);  // 64 and above: down
    app->midiPorts.midi.receiveMessage(off, 3);
    app->pollMidi();
    using Stage = audio::VirtualAnalogSynth::EnvelopeStage;
    EXPECT_NE(app->synth.voice(0).ampStage, Stage::Release);
    controller(*app, 64, 63);
    EXPECT_EQ(app->synth.voice(0).ampStage, Stage::Release);

    controller(*app, 64, 127);
    app->handleKeyDown(keyEvent(SDL_SCANCODE_ESCAPE));
    EXPECT_FALSE(app->synth.sustain());
}

// After a burst of notes with the pedal down, All Notes Off lets every note go with its release
// and All Sound Off silences at once: measured on the rendered output (the delay kept out).
TEST(SustainFromMidi, AllNotesOffAndAllSoundOffEndABurst) {
    const auto peakAfter = [](VaApp& app, int frames) {
        std::vector<float> out(2 * static_cast<std::size_t>(frames));
        app.synth.render(out.data(), frames);
        float peak = 0.0f;
        for (std::size_t i = out.size() / 2; i < out.size(); ++i)
            peak = std::max(peak, std::fabs(out[i]));
        return peak;  // the second half
    };
    constexpr int kRate = 48000;
    const struct {
        const char* what;
        int controller;  // -1: none
        int frames;      // rendered after it; the peak is of the second half
        float most;
        float least;
    } cases[] = {
        {"nothing: the burst keeps sounding", -1, 4 * kRate, 2.0f, 0.01f},
        {"all notes off: released, pedal or not", 123, 4 * kRate, 1.0e-4f, 0.0f},
        {"all sound off: silent at once", 120, 64, 1.0e-6f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto app = makeMidiApp();
        app->synth.setParameterValue(VaParameter::DelayMix, 0.0f);
        controller(*app, 64, 127, 2);
        for (int note = 48; note < 60; ++note) {
            const unsigned char on[] = {0x92, static_cast<unsigned char>(note), 100};
            app->midiPorts.midi.receiveMessage(on, 3);
        }
        app->pollMidi();
        peakAfter(*app, kRate / 4);
        if (c.controller >= 0) controller(*app, c.controller, 0, 5);
        const float peak = peakAfter(*app, c.frames);
        EXPECT_LE(peak, c.most);
        EXPECT_GE(peak, c.least);
        if (c.controller == 123) {
            EXPECT_FALSE(app->synth.sustain());
        }
    }
}

}  // namespace
