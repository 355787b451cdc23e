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

#include "midi/input_limits.h"
#include "midi/midi_messages.h"
#include "midi/port_names.h"

namespace midi {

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
    // Closes the device input, the output and the MIDI system's clients (a JACK server that
    // stopped leaves them dead); initialize opens them again.
    void release();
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
    // note-off of a note that sounds, nor the channel-mode messages (all notes off, all sound
    // off) that arrive after it. Each source has rings of its own, so the own port and the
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
