/*
 * Keeps one MIDI input selected while devices come and go, and posts status lines about it. After
 * start has opened the service, a periodic check compares a fresh list of names with
 * knownMidiInputs, and a key press moves on through the inputs. The two meet in offeredMidiInput,
 * which the check sets and the next press uses up. selectedMidiInput is an index into the
 * service's own list, so it can outlive the list it was chosen from.
 */
#include "app/midi/midi_ports.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "app/core/app_lock_release.h"
#include "app/core/library_messages.h"
#include "app/core/status_words.h"

namespace app {

namespace {

constexpr std::uint32_t kUnavailableMessageMs = 2600;
constexpr std::uint32_t kConnectionMessageMs = 2200;
constexpr std::uint32_t kOfferMessageMs = 4000;
constexpr std::uint32_t kDeviceCheckIntervalMs = 1000;

}  // namespace

// Having no input to connect is not an error: midiReady stays true and a device plugged in later
// can still be connected. The names listed here become the known ones, so devices already present
// are not taken for new arrivals.
std::string MidiPorts::start() {
    std::string error;
    midiReady = midi.initialize(error);
    if (!midiReady) return error;
    knownMidiInputs = midi.inputNames();
    const int preferred = midi::preferredInput(midi.inputNames());
    if (preferred >= 0) {
        selectedMidiInput = preferred;
        midi.selectInput(preferred);
        midi.setInputEnabled(true);
    }
    return error;
}

// With no input enabled in the service, the previous index is kept.
void MidiPorts::takeServiceSelection() {
    if (midi.inputEnabled()) selectedMidiInput = midi.selectedInput();
}

// Emptying the known names makes hardware listed at the next check count as newly arrived, which
// is how an input gets connected again after the service is reopened.
void MidiPorts::release() {
    midiReady = false;
    midi.release();
    selectedMidiInput = -1;
    knownMidiInputs.clear();
}

bool MidiPorts::throughJack() const {
    return midiReady && std::string(midi.systemName()) == "JACK";
}

// The result is returned rather than stored in midiReady, because this runs without the app mutex.
bool MidiPorts::reopenService() {
    std::string error;
    const StandardErrorToLog quiet("RtMidi");
    return midi.initialize(error);
}

// Listing, opening and closing ports can take tens of milliseconds; none of it touches the
// engine, so the audio keeps running meanwhile.
void MidiPorts::cycleMidiInput(bool advance) {
    const AppLockRelease release(appLock);
    if (!midiReady) {
        std::string error;
        midiReady = midi.initialize(error);
        if (!midiReady) {
            selectedMidiInput = -1;
            status.post("MIDI UNAVAILABLE // RECONNECT AND PRESS MIDI", kUnavailableMessageMs);
            return;
        }
    }
    midi.refreshDevices();
    const int count = static_cast<int>(midi.inputNames().size());
    if (count == 0) {
        selectedMidiInput = -1;
        status.post("NO MIDI INPUTS // CHECK USB OR BLUETOOTH", kUnavailableMessageMs);
        return;
    }
    // A device offered since it was plugged in is the one the next press moves to.
    const auto& names = midi.inputNames();
    // Looked up by name, since a device's index can change when the list is refreshed.
    const auto offered = std::find(names.begin(), names.end(), offeredMidiInput);
    if (advance && offered != names.end()) {
        selectedMidiInput = static_cast<int>(offered - names.begin());
    } else if (selectedMidiInput < 0 || selectedMidiInput >= count) {
        selectedMidiInput = 0;
    } else if (advance) {
        // Wraps at the end: with three inputs and index 2 selected, (2 + 1) % 3 gives 0. Without
        // advance a valid index stays, and the same input is opened again.
        selectedMidiInput = (selectedMidiInput + 1) % count;
    }
    // An offer lasts for one press, whether or not that press took it.
    offeredMidiInput.clear();
    const bool selected = midi.selectInput(selectedMidiInput);
    const bool enabled = midi.setInputEnabled(true);
    if (selected && enabled) {
        status.post("MIDI CONNECTED // " + upperCase(midi.inputNames()[selectedMidiInput]),
                    kConnectionMessageMs);
    } else {
        status.post("MIDI CONNECTION FAILED // TRY AGAIN", kConnectionMessageMs);
    }
}

bool MidiPorts::midiDeviceCheckDue() {
    const std::uint32_t now = SDL_GetTicks();
    // The signed difference stays right when the tick counter wraps: with the check due at
    // 0xFFFFFF00 and now at 0x10, it is 272, so the check is due.
    if (!midiReady || static_cast<std::int32_t>(now - nextMidiDeviceCheck) < 0) return false;
    nextMidiDeviceCheck = now + kDeviceCheckIntervalMs;
    return true;
}

void MidiPorts::noticeMidiInputs(const std::vector<std::string>& names) {
    auto listed = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    std::string arrived;
    for (const std::string& name : names) {
        if (!listed(knownMidiInputs, name) &&
            midi::classifyPort(name) == midi::PortKind::Hardware) {
            arrived = name;
            break;
        }
    }
    const std::vector<std::string>& inputs = midi.inputNames();
    const bool selectionValid = selectedMidiInput >= 0 && selectedMidiInput < int(inputs.size());
    // A copy, because the service's list may change below while the message still needs the name.
    const std::string connected =
        midi.inputEnabled() && selectionValid ? inputs[selectedMidiInput] : std::string();
    const bool gone = !connected.empty() && !listed(names, connected);
    // Stored before the early returns, so a device is reported as new once and not at every check.
    knownMidiInputs = names;
    if (gone) {
        const AppLockRelease release(appLock);
        midi.setInputEnabled(false);
    }
    if (arrived.empty()) {
        if (gone) status.post("MIDI INPUT GONE // " + upperCase(connected), kConnectionMessageMs);
        return;
    }
    // A working connection is left alone; the new device is only offered.
    if (!connected.empty() && !gone) {
        offeredMidiInput = arrived;
        status.post("NEW MIDI INPUT // " + upperCase(arrived) + " // F1", kOfferMessageMs);
        return;
    }
    // Nothing is connected: the first hardware input is.
    bool opened = false;
    {
        const AppLockRelease release(appLock);
        midi.refreshDevices();
        const int preferred = midi::preferredInput(midi.inputNames());
        if (preferred >= 0) {
            selectedMidiInput = preferred;
            opened = midi.selectInput(preferred) && midi.setInputEnabled(true);
        }
    }
    if (opened) {
        status.post("MIDI CONNECTED // " + upperCase(midi.inputNames()[selectedMidiInput]),
                    kConnectionMessageMs);
    }
}

}  // namespace app
