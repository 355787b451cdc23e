// The output side: the output client, its device list and selection, and sending. The output may
// be used by a clock-sending thread beside the UI thread, so the client is used under a mutex.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "midi/device_port.h"

class RtMidiOut;

namespace midi {

class MidiOutput {
public:
    MidiOutput();
    ~MidiOutput();
    MidiOutput(const MidiOutput&) = delete;
    MidiOutput& operator=(const MidiOutput&) = delete;

    // Takes over the output client once the MIDI system is open.
    void attach(std::unique_ptr<RtMidiOut> newClient);
    bool attached() const;
    // Closes the port and lets the client go.
    void release();

    void relist();
    const std::vector<std::string>& names() const { return port.names(); }
    int selected() const { return port.selected(); }
    bool enabled() const { return port.enabled(); }
    bool select(int index);
    void setEnabled(bool enable);

    // A message to the open output; nothing when none is open. Never from a real-time thread:
    // it may wait for another thread's use of the output.
    void send(const std::vector<unsigned char>& message);
    // kind | channel, then the data bytes, each cut to its valid bits.
    void sendChannelMessage(int kind, int channel, int first, int second);
    void sendProgramChange(int channel, int program);

private:
    mutable std::mutex mutex;
    std::unique_ptr<RtMidiOut> client;
    DevicePort port;
};

}  // namespace midi
