// The MIDI device service: lists input and output devices, opens one input and one output,
// decodes incoming channel messages into a bounded event queue, keeps system-exclusive data in a
// bounded queue of its own, and sends messages. Independent of the user interface.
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

inline constexpr std::size_t kMaxQueuedEvents = 4096;
inline constexpr std::size_t kMaxQueuedSystemExclusive = 64;
inline constexpr std::size_t kSystemExclusiveEntryBytes = 65536;

// Decodes one channel message (status byte, then up to two data bytes; missing data bytes count
// as 0). False for anything that is not a channel message that gives an event: data without
// status, system messages, program change, an empty message.
bool decodeChannelMessage(const unsigned char* bytes, std::size_t count, MidiInputEvent& out);

// The index a selection moves to after the list changed: the first entry named exactly as
// before, else 0 while the list is not empty, else −1.
int refindByName(const std::vector<std::string>& names, const std::string& remembered);

class MidiService {
public:
    MidiService();
    ~MidiService();
    MidiService(const MidiService&) = delete;
    MidiService& operator=(const MidiService&) = delete;

    // Opens the platform's MIDI system (the ALSA sequencer, else a running JACK server) and lists
    // the devices. False, with the library's error text, when neither can be opened.
    bool initialize(std::string& error);
    void refreshDevices();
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

    bool pollInput(MidiInputEvent& out);
    bool pollSystemExclusive(std::vector<unsigned char>& out);

    void sendNoteOn(int channel, int note, int velocity);
    void sendNoteOff(int channel, int note, int velocity);
    void sendControlChange(int channel, int controller, int value);
    void sendProgramChange(int channel, int program);
    void sendSystemExclusive(const std::vector<unsigned char>& bytes);
    void allNotesOff();

    // What the input callback does with one message from the device, on the MIDI system's thread
    // and without allocating or locking: a channel message becomes an event, system-exclusive
    // data an entry (split every 65536 bytes). Polling keeps the newest 4096 events and 64
    // entries; a burst beyond what the rings hold loses its newest messages, but never the
    // note-off of a note that sounds.
    void receiveMessage(const unsigned char* bytes, std::size_t count) noexcept;

    struct State;

private:
    std::unique_ptr<State> state;
};

}  // namespace midi
