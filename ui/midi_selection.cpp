// Choosing the MIDI input: connect at first, move on to the next input on request, and tell the
// user what happened.
#include <cctype>

#include "ui/app_lock_release.h"
#include "ui/va_app.h"

namespace ui {

namespace {

constexpr std::uint32_t kUnavailableMessageMs = 2600;
constexpr std::uint32_t kConnectionMessageMs = 2200;

std::string upperCase(std::string text) {
    for (char& byte : text)
        byte = static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
    return text;
}

}  // namespace

// Listing, opening and closing ports can take tens of milliseconds; none of it touches the
// engine, so the audio keeps running meanwhile.
void VaApp::cycleMidiInput(bool advance) {
    const AppLockRelease release(appLock);
    if (!midiReady) {
        std::string error;
        midiReady = midi.initialize(error);
        if (!midiReady) {
            selectedMidiInput = -1;
            postStatus("MIDI UNAVAILABLE // RECONNECT AND PRESS MIDI", kUnavailableMessageMs);
            return;
        }
    }
    midi.refreshDevices();
    const int count = static_cast<int>(midi.inputNames().size());
    if (count == 0) {
        selectedMidiInput = -1;
        postStatus("NO MIDI INPUTS // CHECK USB OR BLUETOOTH", kUnavailableMessageMs);
        return;
    }
    if (selectedMidiInput < 0 || selectedMidiInput >= count) {
        selectedMidiInput = 0;
    } else if (advance) {
        selectedMidiInput = (selectedMidiInput + 1) % count;
    }
    const bool selected = midi.selectInput(selectedMidiInput);
    const bool enabled = midi.setInputEnabled(true);
    if (selected && enabled) {
        postStatus("MIDI CONNECTED // " + upperCase(midi.inputNames()[selectedMidiInput]),
                   kConnectionMessageMs);
    } else {
        postStatus("MIDI CONNECTION FAILED // TRY AGAIN", kConnectionMessageMs);
    }
}

}  // namespace ui
