// The program's MIDI inputs: the service with its own port, the input connected at start-up (the
// first hardware input), moving on to the next input on request, devices noticed as they are
// plugged in or out while the program runs, and what the player is told of it. Listing, opening
// and closing ports happen with the main loop's hold on the app mutex let go.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/status_line.h"
#include "midi/midi_service.h"

namespace app {

class MidiPorts {
public:
    MidiPorts(StatusLine& status, std::unique_lock<std::mutex>*& appLock)
        : status(status), appLock(appLock) {}

    // Opens the service and connects the first hardware input; the error when there is no MIDI.
    std::string start();
    // Connect, or move on to the next input.
    void cycleMidiInput(bool advance);
    // Hot plug, once a second from the main loop: the inputs as listed without the lock are
    // compared with those known; a new device is connected when none is, else offered to F1.
    bool midiDeviceCheckDue();
    void noticeMidiInputs(const std::vector<std::string>& names);
    // The selection as the service has it (another part chose a port meanwhile).
    void takeServiceSelection();
    // The service's clients are gone with their server: closed, to be opened again.
    void release();
    // Whether the service's clients are JACK's, and so go with the JACK server.
    bool throughJack() const;
    // Opens the service again after release (without the app mutex: opening JACK clients waits
    // for the server); markReady under the mutex then lets the main loop use it.
    bool reopenService();
    void markReady() { midiReady = true; }

    midi::MidiService midi;
    bool midiReady = false;
    std::int32_t selectedMidiInput = -1;

private:
    StatusLine& status;
    std::unique_lock<std::mutex>*& appLock;
    // The inputs seen at the last check, when the next check is due, and a new device that F1
    // moves to next.
    std::vector<std::string> knownMidiInputs;
    std::uint32_t nextMidiDeviceCheck = 0;
    std::string offeredMidiInput;
};

}  // namespace app
