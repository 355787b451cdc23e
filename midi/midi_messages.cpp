// Decoding raw MIDI bytes into the service's channel events and clock messages.
#include "midi/midi_messages.h"

#include <chrono>

namespace midi {

namespace {

// Masking off the top bit keeps every data value within 0 to 127, and the index check keeps a
// truncated message from being read past its end.
int dataByte(const unsigned char* bytes, std::size_t count, std::size_t index) {
    return index < count ? (bytes[index] & 0x7F) : 0;
}

}  // namespace

std::int64_t steadyNanoseconds() noexcept {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool decodeChannelMessage(const unsigned char* bytes, std::size_t count, MidiInputEvent& out) {
    if (bytes == nullptr || count == 0) return false;
    const int status = bytes[0];
    // Data bytes without status, and every system message (exclusive, common, real time).
    if (status < 0x80 || status >= 0xF0) return false;
    const int d1 = dataByte(bytes, count, 1);
    const int d2 = dataByte(bytes, count, 2);
    // Built in a local and copied out only at the end, so a rejected message leaves the caller's
    // event as it was.
    MidiInputEvent event;
    event.channel = status & 0x0F;
    switch (status & 0xF0) {
        case 0x80:
            event.note = d1;
            event.velocity = d2;
            break;
        case 0x90:
            event.noteOn = d2 != 0;
            event.note = d1;
            event.velocity = d2;
            break;
        case 0xA0:
            event.aftertouch = true;
            event.polyAftertouch = true;
            event.note = d1;
            event.pressure = d2;
            break;
        case 0xB0:
            event.controlChange = true;
            event.controller = d1;
            event.value = d2;
            break;
        case 0xC0:
            return false;  // program change
        // Channel pressure has a single data byte and no note: polyAftertouch stays false, which
        // tells it apart from the per-note kind above.
        case 0xD0:
            event.aftertouch = true;
            event.pressure = d1;
            break;
        case 0xE0:
            event.pitchBend = true;
            // The low seven bits come first, giving 0 to 16383. The centred wheel sends 0 and 64,
            // so 0 + 128 * 64 = 8192.
            event.pitchBendValue = d1 + 128 * d2;
            break;
    }
    out = event;
    return true;
}

bool decodeClockMessage(const unsigned char* bytes, std::size_t count, MidiClockMessage& out) {
    if (bytes == nullptr || count == 0) return false;
    using Kind = MidiClockMessage::Kind;
    // Only the first byte decides the kind. songPosition is written for a song position alone;
    // other kinds leave the caller's value in place.
    switch (bytes[0]) {
        case 0xF8:
            out.kind = Kind::Tick;
            return true;
        case 0xFA:
            out.kind = Kind::Start;
            return true;
        case 0xFB:
            out.kind = Kind::Continue;
            return true;
        case 0xFC:
            out.kind = Kind::Stop;
            return true;
        case 0xF2:
            out.kind = Kind::SongPosition;
            // Low seven bits first again: data bytes 16 and 2 give 16 + 256 = 272 sixteenths, 17
            // bars of 4/4.
            out.songPosition = dataByte(bytes, count, 1) + 128 * dataByte(bytes, count, 2);
            return true;
        default:
            return false;
    }
}

// A note-off has no flag of its own, so it is recognised by the absence of the others. A
// default-constructed event therefore counts as one, and a new kind of message needs its flag
// tested here.
bool isNoteOff(const MidiInputEvent& event) {
    return !event.noteOn && !event.aftertouch && !event.controlChange && !event.pitchBend;
}

bool isChannelModeMessage(const MidiInputEvent& event) {
    // No upper bound is needed for decoded events, whose controller never exceeds 127.
    return event.controlChange && event.controller >= 120;
}

}  // namespace midi
