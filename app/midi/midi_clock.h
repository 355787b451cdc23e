// The MIDI clock in the program: on the audio thread, clock and transport messages from either
// input drive the sequencer, and the clock sender learns when the next step will be heard; on
// the UI thread, F9 chooses the output the clock goes to.
#pragma once

#include <cstdint>
#include <mutex>

#include "app/core/status_line.h"
#include "app/midi/midi_clock_follower.h"
#include "app/midi/midi_clock_sender.h"
#include "app/midi/midi_ports.h"
#include "audio/virtual_analog_synth.h"

namespace app {

class MidiClock {
public:
    // synth: the engine as the audio thread renders it.
    MidiClock(MidiPorts& ports, audio::VirtualAnalogSynth& synth, StatusLine& status,
              std::unique_lock<std::mutex>*& appLock)
        : ports(ports), synth(synth), status(status), appLock(appLock) {}

    // The audio thread's work around a render: following an outside clock, and telling the
    // clock sender what the sequencer will do.
    void beforeRender(std::uint64_t frames);
    void afterRender(std::uint64_t frames) { clockFollower.afterRender(frames); }
    // Clock output: off, then each output in turn, then off again.
    void cycleClockOutput();
    // No clock goes out any more (the service is about to close).
    void stopOutput();

    MidiClockFollower clockFollower;  // used by the audio thread
    std::int32_t clockOutput = -1;    // index into the outputs, −1 when no clock is sent

private:
    MidiPorts& ports;
    audio::VirtualAnalogSynth& synth;
    StatusLine& status;
    std::unique_lock<std::mutex>*& appLock;
    MidiClockSender clockSender;  // stops before the service goes
};

}  // namespace app
