// The MIDI device service: a MIDI input port of the program's own that anything can be connected
// to, lists input and output devices, connects one input device and opens one output, decodes
// incoming channel messages into a bounded event queue, keeps system-exclusive data in a bounded
// queue of its own, passes clock and transport messages on with their arrival times, and sends
// messages. Independent of the user interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// The input port every instance opens, seen by other programs as client "Kelo VA", port
// "MIDI In".
inline constexpr const char* kClientName = "Kelo VA";
inline constexpr const char* kOwnPortName = "MIDI In";

inline constexpr std::size_t kMaxQueuedEvents = 4096;
inline constexpr std::size_t kMaxQueuedSystemExclusive = 64;
inline constexpr std::size_t kSystemExclusiveEntryBytes = 65536;

// Decodes one channel message (status byte, then up to two data bytes; missing data bytes count
// as 0). False for anything that is not a channel message that gives an event: data without
// status, system messages, program change, an empty message.
bool decodeChannelMessage(const unsigned char* bytes, std::size_t count, MidiInputEvent& out);

// Decodes a clock tick, start, continue, stop or song position pointer (missing data bytes count
// as 0); false for anything else. The arrival time is left alone.
bool decodeClockMessage(const unsigned char* bytes, std::size_t count, MidiClockMessage& out);

// What a listed port is, judged from its name as the ALSA sequencer ("Keys:Keys MIDI 1 20:0"),
// JACK ("system:midi_capture_1"), its ALSA bridge ("a2j:Keys [20] (capture): Keys MIDI 1") or
// PipeWire ("Midi-Bridge:Keys 1:(capture_0) Keys MIDI 1") write it.
enum class PortKind { Hardware, Software, Through };
PortKind classifyPort(const std::string& name);
// A port of this program (or of another instance of it): a client named "Kelo VA", or "Kelo VA-N"
// as JACK renames a second client of the same name.
bool isOwnPort(const std::string& name);
// The input to connect by itself: the first hardware port, else −1. "Midi Through" and software
// ports are never chosen; they are connected by hand (F1) or to the program's own port.
int preferredInput(const std::vector<std::string>& names);

// The index a selection moves to after the list changed: the first entry named exactly as
// before, else 0 while the list is not empty, else −1.
int refindByName(const std::vector<std::string>& names, const std::string& remembered);

class MidiService {
public:
    MidiService();
    ~MidiService();
    MidiService(const MidiService&) = delete;
    MidiService& operator=(const MidiService&) = delete;

    // Opens the platform's MIDI system (the ALSA sequencer, else a running JACK server), opens
    // the program's own input port and lists the devices. False, with the library's error text,
    // when neither can be opened.
    bool initialize(std::string& error);
    void refreshDevices();
    // The input devices as they are now, without changing the lists or the selection (the
    // program's own ports left out); empty before initialize.
    std::vector<std::string> currentInputNames();
    // The program's own input port is open.
    bool ownPortOpen() const;
    bool available() const;
    // The MIDI system in use: "ALSA sequencer", "JACK", or "none" before a successful initialize.
    const char* systemName() const;

    const std::vector<std::string>& inputNames() const;
    const std::vector<std::string>& outputNames() const;
    int selectedInput() const;
    int selectedOutput() const;
    bool inputEnabled() const;
    bool outputEnabled() const;

    bool selectInput(int index);
    bool selectOutput(int index);
    bool setInputEnabled(bool enable);
    void setOutputEnabled(bool enable);

    // Takes the oldest event of the two sources, the own port and the connected device.
    bool pollInput(MidiInputEvent& out);
    // The oldest clock or transport message of the two sources. Real-time safe; to be called from
    // one thread only (the audio thread).
    bool pollClock(MidiClockMessage& out) noexcept;
    bool pollSystemExclusive(std::vector<unsigned char>& out);

    void sendNoteOn(int channel, int note, int velocity);
    void sendNoteOff(int channel, int note, int velocity);
    void sendControlChange(int channel, int controller, int value);
    void sendProgramChange(int channel, int program);
    void sendSystemExclusive(const std::vector<unsigned char>& bytes);
    void allNotesOff();
    // A one-byte real-time message (clock, start, continue, stop) to the open output. Safe from
    // a thread other than the UI thread; never call it from a real-time thread (it may wait for
    // the UI thread's use of the output).
    void sendRealTime(unsigned char status);

    // What the input callback does with one message from the device, on the MIDI system's thread
    // and without allocating or locking: a channel message becomes an event, system-exclusive
    // data an entry (split every 65536 bytes), a clock or transport message a clock message
    // stamped with its arrival. Polling keeps the newest 4096 events and 64 entries of each
    // source; a burst beyond what the rings hold loses its newest messages, but never the
    // note-off of a note that sounds. Each source has rings of its own, so the own port and the
    // device may call back on different threads.
    void receiveMessage(const unsigned char* bytes, std::size_t count) noexcept;
    // The same for the program's own port. secondsSincePrevious is the MIDI system's time since
    // the source's previous message (0 for the first, negative when unknown); nanoseconds the
    // steady clock now.
    void receiveOnOwnPort(const unsigned char* bytes, std::size_t count) noexcept;
    void receiveMessage(const unsigned char* bytes, std::size_t count, bool ownPort,
                        double secondsSincePrevious, std::int64_t nanoseconds) noexcept;

    struct State;

private:
    std::unique_ptr<State> state;
};

}  // namespace midi
