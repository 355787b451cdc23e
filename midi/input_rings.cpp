// Sorting one source's incoming messages into its rings on the MIDI thread.
#include "midi/input_rings.h"

namespace midi {

InputRings::InputRings() : clock(kClockCapacity) {}

void InputRings::receive(const unsigned char* bytes, std::size_t count, double secondsSincePrevious,
                         std::int64_t now) noexcept {
    if (bytes == nullptr || count == 0) return;
    const std::int64_t at = arrival.next(secondsSincePrevious, now);
    if (bytes[0] == 0xF0) {
        sysex.store(bytes, count);
        return;
    }
    MidiClockMessage clockMessage;
    if (decodeClockMessage(bytes, count, clockMessage)) {
        clockMessage.nanoseconds = at;
        clock.push(clockMessage);  // dropped when the audio thread has stalled for seconds
        return;
    }
    StampedEvent stamped{{}, at};
    if (decodeChannelMessage(bytes, count, stamped.event)) events.push(stamped);
}

}  // namespace midi
