// Notes from the computer keyboard (a two-row piano by physical key position) and from MIDI, with
// step recording; MIDI controllers (all sound off and all notes off, then learned ones), the
// sustain pedal, pitch bend and pressure.
#include <algorithm>
#include <string>

#include "app/core/panel_names.h"
#include "app/shell/va_app.h"
#include "instrument/midi_rules.h"

namespace app {

using audio::VaParameter;

namespace {

struct KeyNote {
    SDL_Scancode key;
    int note;
};

// Lower row C3..D4, upper row C4..B4; the rows overlap on C4..D4.
constexpr KeyNote kKeyboardMap[] = {
    {SDL_SCANCODE_Z, 48},     {SDL_SCANCODE_S, 49}, {SDL_SCANCODE_X, 50},      {SDL_SCANCODE_D, 51},
    {SDL_SCANCODE_C, 52},     {SDL_SCANCODE_V, 53}, {SDL_SCANCODE_G, 54},      {SDL_SCANCODE_B, 55},
    {SDL_SCANCODE_H, 56},     {SDL_SCANCODE_N, 57}, {SDL_SCANCODE_J, 58},      {SDL_SCANCODE_M, 59},
    {SDL_SCANCODE_COMMA, 60}, {SDL_SCANCODE_L, 61}, {SDL_SCANCODE_PERIOD, 62}, {SDL_SCANCODE_Q, 60},
    {SDL_SCANCODE_2, 61},     {SDL_SCANCODE_W, 62}, {SDL_SCANCODE_3, 63},      {SDL_SCANCODE_E, 64},
    {SDL_SCANCODE_R, 65},     {SDL_SCANCODE_5, 66}, {SDL_SCANCODE_T, 67},      {SDL_SCANCODE_6, 68},
    {SDL_SCANCODE_Y, 69},     {SDL_SCANCODE_7, 70}, {SDL_SCANCODE_U, 71},
};

// The instrument's MIDI rule (instrument/midi_rules.h) played on the program: notes record into
// the sequence while it records, controllers go through the controllers' part.
struct ProgramMidiPlayer {
    VaApp& app;
    void noteOn(int note, int velocity) { app.noteOn(note, velocity); }
    void noteOff(int note) { app.noteOff(note); }
    void silenceAll() { app.controllers.silenceAll(); }
    void releaseAll() { app.controllers.releaseAll(); }
    void sustain(bool down) { app.controllers.sustain(down); }
    void pitchBend(float semitones) { app.engineLink.pitchBend(semitones); }
    void pressure(float level) { app.engineLink.pressure(level); }
    bool learned(int controller, int value) { return app.controllers.learned(controller, value); }
    void turn(VaParameter parameter, float value) { app.controllers.turn(parameter, value); }
};

}  // namespace

int VaApp::noteForKey(SDL_Scancode scancode) const {
    for (const KeyNote& entry : kKeyboardMap) {
        if (entry.key == scancode) return entry.note;
    }
    return -1;
}

void VaApp::lightInput(panel::InputLight arrived) {
    constexpr std::uint32_t kInputLightMs = 150;
    const std::uint32_t now = SDL_GetTicks();
    const bool noteLit = inputLightFor == panel::InputLight::Note && now < inputLightUntil;
    if (arrived == panel::InputLight::Note || !noteLit) inputLightFor = arrived;
    inputLightUntil = now + kInputLightMs;
}

void VaApp::noteOn(int note, int velocity) {
    lightInput(panel::InputLight::Note);
    const int n = std::clamp(note, 0, 127);
    sequencer.recordPlayedNote(n, velocity);
    engineLink.noteOn(n, velocity);
}

void VaApp::noteOff(int note) {
    engineLink.noteOff(std::clamp(note, 0, 127));
}

void VaApp::allNotesOff() {
    std::fill(std::begin(keyboardNotes), std::end(keyboardNotes), -1);
    engineLink.allNotesOff();
}

void VaApp::handleKeyUp(const SDL_KeyboardEvent& event) {
    const int key = event.keysym.scancode;
    if (key < 0 || key >= kKeyboardScancodes) return;
    if (keyboardNotes[key] >= 0) noteOff(keyboardNotes[key]);
    keyboardNotes[key] = -1;
}

void VaApp::reconcileKeyboardNotes() {
    int count = 0;
    const Uint8* down = SDL_GetKeyboardState(&count);
    if (down == nullptr) return;
    for (int key = 0; key < kKeyboardScancodes; ++key) {
        const bool isDown = key < count && down[key] != 0;
        if (keyboardNotes[key] >= 0 && !isDown) {
            noteOff(keyboardNotes[key]);
            keyboardNotes[key] = -1;
        }
    }
}

void VaApp::pollMidi() {
    if (!midiPorts.midiReady) return;
    midi::MidiInputEvent event;
    ProgramMidiPlayer player{*this};
    while (midiPorts.midi.pollInput(event)) {
        sequencer.screen.clearArmed = false;
        lightInput(panel::InputLight::Midi);
        instrument::playChannelMessage(event, player);
    }
    controllers.expireTouches(SDL_GetTicks());
}

}  // namespace app
