// Admission to the event ring: ordinary messages up to the admit limit, note-offs of sounding
// notes and channel-mode messages into the reserve.
#include "midi/event_ring.h"

namespace midi {

EventRing::EventRing() : events(kCapacity) {}

// The fill plus the note-offs still owed never exceeds the capacity: note-ons and ordinary
// messages enter only below the admit limit, a note-off takes the room its note-on set aside,
// and a channel-mode message only room that no sounding note needs.
bool EventRing::push(const StampedEvent& stamped) noexcept {
    const MidiInputEvent& event = stamped.event;
    const bool noteMessage = !event.aftertouch && !event.controlChange && !event.pitchBend;
    const std::size_t key = static_cast<std::size_t>(event.channel * 128 + event.note) % kNotes;
    if (noteMessage && !event.noteOn && sounding[key]) {
        sounding[key] = false;
        --soundingCount;
        return events.push(stamped);  // always fits: its room was set aside
    }
    if (isChannelModeMessage(event)) {
        if (events.size() + soundingCount >= kCapacity) return false;
        return events.push(stamped);
    }
    if (events.size() >= kAdmitLimit || !events.push(stamped)) return false;
    if (noteMessage && event.noteOn && !sounding[key]) {
        sounding[key] = true;
        ++soundingCount;
    }
    return true;
}

bool EventRing::pop(StampedEvent& out) {
    while (events.size() > kMaxQueuedEvents) {
        if (!events.pop(out)) return false;
        if (isNoteOff(out.event)) return true;
    }
    return events.pop(out);
}

}  // namespace midi
