// The messages the service passes on: a decoded channel message, a clock or transport message
// with its arrival time, the decoders that make them from raw bytes and the steady clock the
// arrival times are given on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace midi {

// One received channel message. A note-off and a note-on with velocity 0 both give an event with
// noteOn false and no kind flag set.
struct MidiInputEvent {
    bool noteOn = false;
    std::int32_t channel = 0;
    std::int32_t note = 0;
    std::int32_t velocity = 0;
    bool aftertouch = false;
    bool polyAftertouch = false;
    std::int32_t pressure = 0;
    bool controlChange = false;
    std::int32_t controller = 0;
    std::int32_t value = 0;
    bool pitchBend = false;
    std::int32_t pitchBendValue = 0;
};

// A clock or transport message (MIDI real time, song position) with the time it arrived.
struct MidiClockMessage {
    enum class Kind : std::int32_t { Tick, Start, Continue, Stop, SongPosition };
    Kind kind = Kind::Tick;
    std::int32_t songPosition = 0;  // in sixteenth notes, for SongPosition
    std::int64_t nanoseconds = 0;   // arrival on the steady clock (steadyNanoseconds)
};

// The steady clock that arrival times are given on, in nanoseconds.
std::int64_t steadyNanoseconds() noexcept;

// Decodes one channel message (status byte, then up to two data bytes; missing data bytes count
// as 0). False for anything that is not a channel message that gives an event: data without
// status, system messages, program change, an empty message.
bool decodeChannelMessage(const unsigned char* bytes, std::size_t count, MidiInputEvent& out);

// Decodes a clock tick, start, continue, stop or song position pointer (missing data bytes count
// as 0); false for anything else. The arrival time is left alone.
bool decodeClockMessage(const unsigned char* bytes, std::size_t count, MidiClockMessage& out);

// A note-off, or a note-on at velocity 0: what ends a sounding note.
bool isNoteOff(const MidiInputEvent& event);
// Controllers 120 to 127: all sound off, reset, local control, all notes off and the mode
// changes that also end every note of the channel.
bool isChannelModeMessage(const MidiInputEvent& event);

}  // namespace midi
