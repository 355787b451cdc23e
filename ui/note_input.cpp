// Notes from the computer keyboard (a two-row piano by physical key position) and from MIDI, with
// step recording; MIDI controllers (all sound off and all notes off, then learned ones), the
// sustain pedal, pitch bend and pressure.
#include <algorithm>
#include <string>

#include "ui/panel_names.h"
#include "ui/va_app.h"

namespace ui {

using audio::VaParameter;

namespace {

// A stream of controller messages is one touch until this long without a message.
constexpr std::uint32_t kControllerTouchTimeoutMs = 120;
constexpr std::uint32_t kStepRecordMessageMs = 900;
// The sustain pedal holds released notes while its controller is at 64 or above.
constexpr int kSustainController = 64;
constexpr int kSustainDownValue = 64;
// Channel mode messages: silence at once, or every note to its release, pedal or not.
constexpr int kAllSoundOffController = 120;
constexpr int kAllNotesOffController = 123;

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

}  // namespace

int VaApp::noteForKey(SDL_Scancode scancode) const {
    for (const KeyNote& entry : kKeyboardMap) {
        if (entry.key == scancode) return entry.note;
    }
    return -1;
}

void VaApp::noteOn(int note, int velocity) {
    const int n = std::clamp(note, 0, 127);
    const host::EngineSnapshot& shown = engine.view();
    if (shown.recording) {
        // The note goes into the selected step and the selection moves on, as recording a step
        // does in the engine.
        const int length = shown.sequenceLength;
        const int previous = selectedStep;
        const int index = std::clamp(previous, 0, length - 1);
        engine.setStepNote(index, n, velocity);
        selectedStep = (index + 1) % length;
        sequencePage = selectedStep / 16;
        postStatus("STEP " + std::to_string(previous + 1) + " // " + noteName(n) + " // NEXT " +
                       std::to_string(selectedStep + 1),
                   kStepRecordMessageMs);
    }
    engine.noteOn(n, velocity);
}

void VaApp::noteOff(int note) {
    engine.noteOff(std::clamp(note, 0, 127));
}

void VaApp::allNotesOff() {
    std::fill(std::begin(keyboardNotes), std::end(keyboardNotes), -1);
    engine.allNotesOff();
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
    if (!midiReady) return;
    midi::MidiInputEvent event;
    while (midi.pollInput(event)) {
        clearArmed = false;
        if (event.controlChange) {
            if (event.controller == kAllSoundOffController) {
                engine.allNotesOff();
                continue;
            }
            if (event.controller == kAllNotesOffController) {
                engine.sustain(false);  // held notes go too
                for (int note = 0; note < 128; ++note)
                    engine.noteOff(note);
                continue;
            }
            if (handleLearnedController(event.controller, event.value)) continue;
            if (event.controller == kSustainController) {
                engine.sustain(event.value >= kSustainDownValue);
                continue;
            }
            VaParameter parameter = VaParameter::Count;
            std::uint32_t* touchTick = nullptr;
            if (event.controller == 1 || event.controller == 74) {
                parameter = VaParameter::FilterCutoff;
                touchTick = &midiCutoffTouchTick;
            } else if (event.controller == 11) {
                parameter = VaParameter::MasterLevel;
                touchTick = &midiLevelTouchTick;
            }
            if (touchTick == nullptr) continue;
            const std::uint32_t now = SDL_GetTicks();
            if (*touchTick != 0 && now - *touchTick > kControllerTouchTimeoutMs) {
                engine.release(parameter);
            }
            engine.touch(parameter);
            const float value = static_cast<float>(event.value) / 127.0f;
            engine.setParameter(parameter, value);
            recordSelectedParameterLock(parameter, value);
            *touchTick = now;
        } else if (event.pitchBend) {
            engine.pitchBend((static_cast<float>(event.pitchBendValue) - 8192.0f) / 8192.0f * 2.0f);
        } else if (event.aftertouch) {
            engine.pressure(static_cast<float>(event.pressure) / 127.0f);
        } else if (event.noteOn) {
            noteOn(event.note, event.velocity);
        } else {
            noteOff(event.note);
        }
    }
    const std::uint32_t now = SDL_GetTicks();
    if (midiCutoffTouchTick != 0 && now - midiCutoffTouchTick > kControllerTouchTimeoutMs) {
        engine.release(VaParameter::FilterCutoff);
        midiCutoffTouchTick = 0;
    }
    if (midiLevelTouchTick != 0 && now - midiLevelTouchTick > kControllerTouchTimeoutMs) {
        engine.release(VaParameter::MasterLevel);
        midiLevelTouchTick = 0;
    }
    expireLearnedTouches(now);
}

}  // namespace ui
