// What the program does when its JACK server goes and comes back, beside the audio client's own
// reconnection: MIDI through JACK is closed with the server and opened again with it, and the
// status screen says what happened.
#pragma once

#include <cstdint>
#include <mutex>

#include "app/core/status_line.h"
#include "app/jack/jack_audio_output.h"
#include "app/midi/midi_clock.h"
#include "app/midi/midi_ports.h"

namespace app {

class JackRecovery {
public:
    JackRecovery(MidiPorts& ports, MidiClock& clock, StatusLine& status, std::mutex& appMutex)
        : ports(ports), clock(clock), status(status), appMutex(appMutex) {}

    // UI thread, without the app mutex, after each JackAudioOutput::service.
    void follow(JackAudioOutput::Change change, std::uint32_t retryWaitMs);

private:
    MidiPorts& ports;
    MidiClock& clock;
    StatusLine& status;
    std::mutex& appMutex;
    bool reopenMidi = false;  // the MIDI service's JACK clients went with the server
};

}  // namespace app
