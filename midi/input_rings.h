// One source of input (the program's own port, or the connected device) and the rings its
// callback fills. Incoming messages cross from the MIDI system's thread (a real-time thread under
// JACK) to the UI thread, and clock messages to the audio thread, through lock-free rings, so the
// callback never allocates, locks or waits. Each source has rings of its own: the two clients
// call back on threads of their own, and a ring has one producer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "midi/arrival_stamp.h"
#include "midi/event_ring.h"
#include "midi/midi_messages.h"
#include "midi/sysex_pool.h"
#include "rt/spsc_ring.h"

namespace midi {

class InputRings {
public:
    InputRings();
    InputRings(const InputRings&) = delete;
    InputRings& operator=(const InputRings&) = delete;

    // MIDI thread: system-exclusive data to the pool, clock and transport messages to the clock
    // ring, channel messages to the event ring, each stamped with its arrival.
    void receive(const unsigned char* bytes, std::size_t count, double secondsSincePrevious,
                 std::int64_t now) noexcept;

    // UI thread.
    bool nextEvent(StampedEvent& out) { return events.pop(out); }
    bool nextSystemExclusive(std::vector<unsigned char>& out) { return sysex.take(out); }
    // Audio thread.
    bool nextClock(MidiClockMessage& out) noexcept { return clock.pop(out); }

private:
    EventRing events;
    // At 300 BPM, 120 ticks a second: the ring holds seconds of them should the audio stall.
    static constexpr std::size_t kClockCapacity = 1024;
    rt::SpscRing<MidiClockMessage> clock;
    SysexPool sysex;
    ArrivalStamp arrival;
};

}  // namespace midi
