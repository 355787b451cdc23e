// Note input through the application object, without a window: the keyboard piano, step
// recording and its messages, MIDI notes, controllers with their touch time-out, bend and
// pressure.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/shell/app_panel_view.h"
#include "app/shell/va_app.h"
#include "panel/note_name.h"
#include "tests/app_fixture.h"

namespace {

using app::VaApp;
using audio::VaParameter;

// The MIDI service is fed directly, so the application is told it is ready.
std::unique_ptr<VaApp> makeMidiApp() {
    auto app = makeApp();
    app->midiPorts.midiReady = true;
    return app;
}

void send(VaApp& app, std::initializer_list<unsigned char> bytes) {
    const std::vector<unsigned char> message(bytes);
    app.midiPorts.midi.receiveMessage(message.data(), message.size());
}

int soundingVoices(const VaApp& app, int note) {
    int count = 0;
    for (int i = 0; i < audio::VirtualAnalogSynth::kVoiceCount; ++i) {
        const auto& voice = app.synth.voice(i);
        count += voice.active && voice.note == note &&
                 voice.ampStage != audio::VirtualAnalogSynth::EnvelopeStage::Release;
    }
    return count;
}

TEST(NoteName, NamesAndOctaves) {
    const std::pair<int, const char*> names[] = {{-1, "---"}, {0, "C-1"},  {11, "B-1"},
                                                 {60, "C4"},  {61, "C#4"}, {127, "G9"}};
    for (const auto& [note, name] : names)
        EXPECT_EQ(app::noteName(note), name) << note;
}

TEST(Keyboard, TheTwoRowPiano) {
    VaApp app;
    const std::pair<SDL_Scancode, int> keys[] = {
        {SDL_SCANCODE_Z, 48},     {SDL_SCANCODE_S, 49},      {SDL_SCANCODE_M, 59},
        {SDL_SCANCODE_COMMA, 60}, {SDL_SCANCODE_PERIOD, 62}, {SDL_SCANCODE_Q, 60},
        {SDL_SCANCODE_2, 61},     {SDL_SCANCODE_Y, 69},      {SDL_SCANCODE_U, 71},
        {SDL_SCANCODE_A, -1},     {SDL_SCANCODE_1, -1},      {SDL_SCANCODE_I, -1}};
    for (const auto& [scancode, note] : keys)
        EXPECT_EQ(app.noteForKey(scancode), note);
}

TEST(Keyboard, KeysPlayAndReleaseWithoutRepeats) {
    VaApp app;
    app.handleKeyDown(keyEvent(SDL_SCANCODE_Q));
    EXPECT_EQ(soundingVoices(app, 60), 1);
    EXPECT_EQ(app.synth.voice(0).velocity, 112);
    app.handleKeyDown(keyEvent(SDL_SCANCODE_Q, KMOD_NONE, true));  // a repeat does not retrigger
    EXPECT_EQ(app.synth.voice(1).serial, 0u);
    // Q and comma are both C4: releasing either stops it.
    app.handleKeyDown(keyEvent(SDL_SCANCODE_COMMA));
    app.handleKeyUp(keyEvent(SDL_SCANCODE_COMMA));
    EXPECT_EQ(soundingVoices(app, 60), 0);
    EXPECT_EQ(app.keyboardNotes[SDL_SCANCODE_Q], 60);
    app.handleKeyUp(keyEvent(SDL_SCANCODE_Q));
    EXPECT_EQ(app.keyboardNotes[SDL_SCANCODE_Q], -1);
    app.handleKeyUp(keyEvent(static_cast<SDL_Scancode>(600)));  // beyond the table: ignored
    app.handleKeyDown(keyEvent(static_cast<SDL_Scancode>(600)));
    // Name entry swallows notes, but releases still stop them.
    app.handleKeyDown(keyEvent(SDL_SCANCODE_W));
    app.patches.pages.namingPatch = true;
    app.handleKeyDown(keyEvent(SDL_SCANCODE_E));
    EXPECT_EQ(soundingVoices(app, 64), 0);
    app.handleKeyUp(keyEvent(SDL_SCANCODE_W));
    EXPECT_EQ(soundingVoices(app, 62), 0);
}

TEST(Keyboard, CommandQQuitsAndAllNotesOffForgetsTheKeys) {
    VaApp app;
    app.handleKeyDown(keyEvent(SDL_SCANCODE_Q, KMOD_LGUI));
    EXPECT_FALSE(app.running);
    EXPECT_EQ(app.synth.voice(0).serial, 0u);
    app.handleKeyDown(keyEvent(SDL_SCANCODE_E));
    app.sequencer.screen.clearArmed = true;
    app.allNotesOff();
    EXPECT_EQ(app.keyboardNotes[SDL_SCANCODE_E], -1);
    EXPECT_FALSE(app.synth.voice(0).active);
}

TEST(StepRecording, ANoteIsWrittenIntoTheSelectedStep) {
    VaApp app;
    app.synth.setSequencerRecording(true);
    app.sequencer.screen.selectedStep = 2;
    app.noteOn(64, 100);
    EXPECT_EQ(app.synth.sequenceStep(2).note, 64);
    EXPECT_EQ(app.synth.sequenceStep(2).velocity, 100);
    EXPECT_EQ(app.sequencer.screen.selectedStep, 3);
    EXPECT_EQ(app.status.text, "STEP 3 // E4 // NEXT 4");
    EXPECT_GE(app.status.until, SDL_GetTicks() + 800);
    EXPECT_EQ(soundingVoices(app, 64), 1);  // it sounds as well

    app.sequencer.screen.selectedStep = 15;
    app.noteOn(300, 90);
    EXPECT_EQ(app.synth.sequenceStep(15).note, 127);
    EXPECT_EQ(app.status.text, "STEP 16 // G9 // NEXT 1");
    app.synth.setSequenceLength(48);
    app.sequencer.screen.selectedStep = 35;
    app.noteOn(61, 90);
    EXPECT_EQ(app.sequencer.screen.sequencePage, 2);
    EXPECT_EQ(app.sequencer.screen.selectedStep, 36);
}

TEST(MidiInput, NotesBendAndPressure) {
    auto app = makeMidiApp();
    send(*app, {0x90, 64, 100});
    send(*app, {0x91, 67, 0});  // velocity 0: a release
    send(*app, {0xE0, 0x00, 0x00});
    send(*app, {0xD0, 127});
    app->sequencer.screen.clearArmed = true;
    app->pollMidi();
    EXPECT_FALSE(app->sequencer.screen.clearArmed);
    EXPECT_EQ(soundingVoices(*app, 64), 1);
    EXPECT_FLOAT_EQ(app->synth.pitchBend, -2.0f);
    EXPECT_FLOAT_EQ(app->synth.pressure, 1.0f);
    send(*app, {0xE0, 0x00, 0x40});
    send(*app, {0xA0, 64, 0});  // key pressure drives the same pressure
    send(*app, {0x80, 64, 0});
    app->pollMidi();
    EXPECT_FLOAT_EQ(app->synth.pitchBend, 0.0f);
    EXPECT_FLOAT_EQ(app->synth.pressure, 0.0f);
    EXPECT_EQ(soundingVoices(*app, 64), 0);
    send(*app, {0xE0, 0x7F, 0x7F});
    app->pollMidi();
    EXPECT_NEAR(app->synth.pitchBend, 1.99976f, 1e-5);
    app->midiPorts.midiReady = false;  // not ready: the queue is left alone
    send(*app, {0x90, 70, 100});
    app->pollMidi();
    EXPECT_EQ(soundingVoices(*app, 70), 0);
}

// The status screen's input light, as the panel's view of the program tells it at a frame's tick.
panel::InputLight lightAt(VaApp& app, std::uint32_t tick) {
    app.readEngineView();
    app.view.tick = tick;
    return app::panelView(app).inputLight;
}

TEST(MidiInput, NotesAndOtherMessagesLightTheInputLightAMoment) {
    auto app = makeMidiApp();
    const std::uint32_t start = SDL_GetTicks();
    EXPECT_EQ(lightAt(*app, start), panel::InputLight::Off);
    send(*app, {0xB0, 74, 10});  // a controller
    app->pollMidi();
    EXPECT_GE(app->inputLightUntil, start + 100);
    EXPECT_LE(app->inputLightUntil, SDL_GetTicks() + 200);
    EXPECT_EQ(lightAt(*app, app->inputLightUntil - 1), panel::InputLight::Midi);
    EXPECT_EQ(lightAt(*app, app->inputLightUntil), panel::InputLight::Off);
    send(*app, {0x90, 64, 100});
    send(*app, {0xB0, 74, 20});  // a controller just after a note leaves it a note
    app->pollMidi();
    EXPECT_EQ(lightAt(*app, app->inputLightUntil - 1), panel::InputLight::Note);
    // The computer keyboard's notes light it too.
    app->inputLightFor = panel::InputLight::Off;
    app->noteOn(60, 112);
    EXPECT_EQ(lightAt(*app, app->inputLightUntil - 1), panel::InputLight::Note);
}

TEST(MidiInput, ControllersMoveCutoffAndLevelOnly) {
    auto app = makeMidiApp();
    send(*app, {0xB0, 74, 127});
    send(*app, {0xB0, 11, 0});
    send(*app, {0xB0, 7, 0});  // volume: not handled
    app->pollMidi();
    EXPECT_EQ(app->synth.parameterValue(VaParameter::FilterCutoff), 1.0f);
    EXPECT_EQ(app->synth.parameterValue(VaParameter::MasterLevel), 0.0f);
    send(*app, {0xB0, 1, 0});
    app->pollMidi();
    EXPECT_EQ(app->synth.parameterValue(VaParameter::FilterCutoff), 0.0f);
}

// While recording with the sequencer running, controller messages are one touch: the lane is
// written as one joined line, the lane does not play back over the touch, and the touch closes
// in the first poll more than 120 ms after the last message.
TEST(MidiInput, ControllerStreamsAreOneTouchUntil120msOfSilence) {
    auto app = makeMidiApp();
    app->synth.setSequencerRunning(true);
    app->synth.setSequencerRecording(true);
    std::vector<float> buffer(2 * 64);
    app->synth.render(buffer.data(), 1);
    send(*app, {0xB0, 74, 20});
    app->pollMidi();
    const std::uint32_t sent = SDL_GetTicks();
    EXPECT_TRUE(app->controllers.touches.open(VaParameter::FilterCutoff));
    EXPECT_TRUE(app->synth.hasMotion(VaParameter::FilterCutoff));
    // Playback leaves a touched parameter alone.
    app->synth.setParameterValue(VaParameter::FilterCutoff, 0.5f);
    app->synth.render(buffer.data(), 64);
    EXPECT_EQ(app->synth.parameterValue(VaParameter::FilterCutoff), 0.5f);

    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const std::uint32_t quiet = SDL_GetTicks() - sent;
    app->pollMidi();
    // Still open, unless a busy machine let more than the time-out pass during the sleep.
    if (quiet < 110) {
        EXPECT_TRUE(app->controllers.touches.open(VaParameter::FilterCutoff));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    app->pollMidi();
    EXPECT_FALSE(
        app->controllers.touches.open(VaParameter::FilterCutoff));  // closed: playback resumes
    app->synth.render(buffer.data(), 64);
    EXPECT_NEAR(app->synth.parameterValue(VaParameter::FilterCutoff), 20.0f / 127.0f, 1e-6);
}

TEST(MidiInput, ControllerMovesBecomeLocksWhileStoppedAndRecording) {
    auto app = makeMidiApp();
    app->synth.setSequencerRecording(true);
    app->sequencer.screen.selectedStep = 5;
    send(*app, {0xB0, 11, 64});
    app->pollMidi();
    EXPECT_NEAR(app->synth.sequenceStep(5).locks[int(VaParameter::MasterLevel)], 64.0f / 127.0f,
                1e-6);
}

TEST(MidiInput, CyclingWithoutAMidiSystemSaysSo) {
    VaApp app;
    // No ALSA sequencer here and no JACK server during unit tests.
    if (std::getenv("JACK_DEFAULT_SERVER") != nullptr) GTEST_SKIP();
    app.midiPorts.cycleMidiInput(true);
    if (app.midiPorts.midiReady) {
        EXPECT_TRUE(app.status.text == "NO MIDI INPUTS // CHECK USB OR BLUETOOTH" ||
                    app.status.text.rfind("MIDI CONNECTED // ", 0) == 0);
    } else {
        EXPECT_EQ(app.status.text, "MIDI UNAVAILABLE // RECONNECT AND PRESS MIDI");
        EXPECT_EQ(app.midiPorts.selectedMidiInput, -1);
    }
}

}  // namespace
