// The program's clients on the platform's MIDI system through RtMidi: the ALSA sequencer where it
// can be opened, else a running JACK server. Two input clients: one holds the program's own port,
// the other connects the chosen device; the output client is handed to the output side.
#pragma once

#include <rtmidi/RtMidi.h>

#include <memory>
#include <string>

namespace midi {

class InputRings;
class MidiOutput;

class MidiSystem {
public:
    MidiSystem();
    ~MidiSystem();
    MidiSystem(const MidiSystem&) = delete;
    MidiSystem& operator=(const MidiSystem&) = delete;

    // Opens the clients, on the ALSA sequencer or else on JACK. The own port's messages go to
    // ownPortRings, the connected device's to deviceRings, which must outlive the clients. False,
    // with both systems' error texts, when neither can be opened.
    bool open(InputRings& ownPortRings, InputRings& deviceRings, MidiOutput& output,
              std::string& error);
    bool isOpen() const { return ownPort != nullptr && input != nullptr; }
    // The client whose port connects the chosen device; null before open.
    RtMidiIn* deviceClient() const { return input.get(); }
    // "ALSA sequencer", "JACK", or "none" before open.
    const char* name() const;
    // Lets the input clients go; their callbacks stop before this returns.
    void release();

private:
    bool openOn(RtMidi::Api api, InputRings& ownPortRings, InputRings& deviceRings,
                MidiOutput& output);

    std::unique_ptr<RtMidiIn> ownPort;  // the client holding the program's own input port
    std::unique_ptr<RtMidiIn> input;    // the client; its open port is the connected device
    std::string lastError;              // the library's latest error or warning text
};

}  // namespace midi
