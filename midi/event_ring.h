// Channel events from one input source on their way from the MIDI thread to the reader. Past a
// fill level ordinary messages are dropped, but the ring keeps a reserve for what must never be
// lost in a burst: the note-off of every sounding note, and channel-mode messages (all notes off,
// all sound off and the other controllers from 120) while the note-offs keep their room.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>

#include "midi/input_limits.h"
#include "midi/midi_messages.h"
#include "rt/spsc_ring.h"

namespace midi {

struct StampedEvent {
    MidiInputEvent event;
    std::int64_t nanoseconds;  // arrival on the steady clock
};

class EventRing {
public:
    EventRing();
    EventRing(const EventRing&) = delete;
    EventRing& operator=(const EventRing&) = delete;

    // MIDI thread; never allocates, locks or waits. False when the event was dropped.
    bool push(const StampedEvent& stamped) noexcept;
    // Reader thread. Over kMaxQueuedEvents the oldest events go, except note-offs.
    bool pop(StampedEvent& out);

private:
    static constexpr std::size_t kNotes = 16 * 128;
    // Every channel's eight channel-mode controllers once.
    static constexpr std::size_t kModeReserve = 16 * 8;
    // Room for the kept events and, beyond a fill of kAdmitLimit, for one note-off of every note
    // that can sound and at least kModeReserve channel-mode messages.
    static constexpr std::size_t kCapacity = 8192;
    static constexpr std::size_t kAdmitLimit = kCapacity - kNotes - kModeReserve;
    static_assert(kAdmitLimit > kMaxQueuedEvents, "a burst the reader keeps is admitted whole");
    rt::SpscRing<StampedEvent> events;
    // The notes sounding as this side has passed them on; only the MIDI thread touches them.
    std::bitset<kNotes> sounding;
    std::size_t soundingCount = 0;
};

}  // namespace midi
