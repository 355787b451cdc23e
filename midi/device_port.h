// One side of the service, input or output, on its RtMidi client: the devices the client lists
// (the program's own ports left out) with the port number beside each, the chosen one, and
// whether its port is open.
#pragma once

#include <string>
#include <vector>

class RtMidi;

namespace midi {

class DevicePort {
public:
    // portName: what the client's port is called while it is connected to a device.
    explicit DevicePort(const char* portName) : portName(portName) {}

    // The client the side lists and opens its devices with; null before the MIDI system opened.
    void attach(RtMidi* newClient) { client = newClient; }
    // The ports a client lists now, leaving out the program's own.
    static std::vector<std::string> listNames(RtMidi* client);

    // Lists anew and re-finds the selection by name; an open port stays open.
    void relist();
    const std::vector<std::string>& names() const { return deviceNames; }
    int selected() const { return selection; }
    bool enabled() const { return open; }

    // Chooses a device; reopens it when this side is enabled.
    bool select(int index);
    // Opens the selected device, or closes it; false when opening failed.
    bool setEnabled(bool enable);
    void close();

private:
    bool openSelected();

    RtMidi* client = nullptr;
    const char* portName;
    std::vector<std::string> deviceNames;
    std::vector<unsigned int> portNumbers;  // beside each name, the number it was listed under
    int selection = -1;
    bool open = false;
};

}  // namespace midi
