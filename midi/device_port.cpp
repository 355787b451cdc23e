// Listing, choosing, opening and closing one side's devices through RtMidi.
#include "midi/device_port.h"

#include <rtmidi/RtMidi.h>

#include "midi/port_names.h"

namespace midi {

namespace {

// Fills the two lists in step: each accepted port adds one name and its number, so index i in
// names matches index i in ports. Skipped ports make the two diverge from the client's own
// numbering: with port 0 left out, port 1 lands at index 0. If the library throws midway, the
// entries gathered so far stay.
void listPorts(RtMidi* client, std::vector<std::string>& names, std::vector<unsigned int>* ports) {
    names.clear();
    if (ports != nullptr) ports->clear();
    if (client == nullptr) return;
    try {
        const unsigned int count = client->getPortCount();
        for (unsigned int port = 0; port < count; ++port) {
            const std::string name = client->getPortName(port);
            // Unnamed: the device could not be asked its name. Own: connecting the program's
            // output to its own input would loop.
            if (name.empty() || isOwnPort(name)) continue;
            names.push_back(name);
            if (ports != nullptr) ports->push_back(port);
        }
    } catch (const RtMidiError&) {
    }
}

}  // namespace

std::vector<std::string> DevicePort::listNames(RtMidi* client) {
    std::vector<std::string> names;
    listPorts(client, names, nullptr);
    return names;
}

void DevicePort::relist() {
    // Copied before the lists are rebuilt, because listPorts clears deviceNames and the old index
    // may mean another device afterwards.
    const std::string remembered =
        selection >= 0 && selection < static_cast<int>(deviceNames.size()) ? deviceNames[selection]
                                                                           : "";
    listPorts(client, deviceNames, &portNumbers);
    selection = refindByName(deviceNames, remembered);
}

bool DevicePort::select(int index) {
    if (index < 0 || index >= static_cast<int>(deviceNames.size())) return false;
    if (!open) {
        selection = index;
        return true;
    }
    // The client holds one connection at a time, so the old one goes first. If the new device
    // fails to open, the selection still moves and the side ends up disabled.
    close();
    selection = index;
    return openSelected();
}

bool DevicePort::setEnabled(bool enable) {
    close();
    if (!enable) return true;
    return openSelected();
}

void DevicePort::close() {
    open = false;
    if (client != nullptr && client->isPortOpen()) client->closePort();
}

bool DevicePort::openSelected() {
    open = false;
    if (client == nullptr || selection < 0 || selection >= static_cast<int>(portNumbers.size())) {
        return false;
    }
    try {
        client->openPort(portNumbers[selection], portName);
    } catch (const RtMidiError&) {
    }
    // Asks the client instead of relying on the catch: with an error callback set, RtMidi reports
    // errors there and does not throw.
    open = client->isPortOpen();
    return open;
}

}  // namespace midi
