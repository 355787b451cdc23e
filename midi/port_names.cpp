// Port classification from the names each MIDI system gives its ports.
#include "midi/port_names.h"

#include <algorithm>
#include <cctype>

namespace midi {

namespace {

std::string lowerCase(std::string text) {
    for (char& byte : text)
        byte = static_cast<char>(std::tolower(static_cast<unsigned char>(byte)));
    return text;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The number after the last space of "Client:Port 20:0" (the ALSA sequencer's naming), or
// inside the brackets of "a2j:Client [20] (capture): Port" (its JACK bridge); −1 when absent.
int alsaClientNumber(const std::string& name) {
    const std::size_t open = name.find(" [");
    if (startsWith(name, "a2j:") && open != std::string::npos) {
        const std::size_t close = name.find(']', open);
        if (close == std::string::npos || close == open + 2) return -1;
        const std::string digits = name.substr(open + 2, close - open - 2);
        if (digits.size() > 4 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return -1;
        return std::stoi(digits);
    }
    const std::size_t space = name.rfind(' ');
    const std::size_t colon = name.rfind(':');
    if (space == std::string::npos || colon == std::string::npos || colon < space) return -1;
    const std::string client = name.substr(space + 1, colon - space - 1);
    const std::string port = name.substr(colon + 1);
    auto numeric = [](const std::string& digits) {
        return !digits.empty() && digits.size() <= 4 &&
               std::all_of(digits.begin(), digits.end(),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!numeric(client) || !numeric(port)) return -1;
    return std::stoi(client);
}

}  // namespace

PortKind classifyPort(const std::string& name) {
    const std::string lower = lowerCase(name);
    if (lower.find("midi through") != std::string::npos) return PortKind::Through;
    // JACK's own ALSA MIDI ports and PipeWire's bridge carry the devices of the machine.
    if (startsWith(lower, "system:midi_capture") || startsWith(lower, "system:midi_playback") ||
        startsWith(lower, "midi-bridge:")) {
        return PortKind::Hardware;
    }
    // ALSA sequencer clients below 128 belong to the kernel: 0 is the system's announcements,
    // 14 the through port, the rest are the cards' ports. Programs get 128 and up.
    const int client = alsaClientNumber(name);
    if (client == 0 || client == 14) return PortKind::Through;
    if (client > 0 && client < 128) return PortKind::Hardware;
    return PortKind::Software;
}

bool isOwnPort(const std::string& name) {
    const std::string client = std::string(kClientName);
    if (!startsWith(name, client)) return false;
    const std::size_t at = client.size();
    if (at < name.size() && name[at] == ':') return true;
    // "Kelo VA-01:...", as JACK names a second client of the same name.
    if (at < name.size() && name[at] == '-') {
        std::size_t digit = at + 1;
        while (digit < name.size() && name[digit] >= '0' && name[digit] <= '9')
            ++digit;
        return digit > at + 1 && digit < name.size() && name[digit] == ':';
    }
    return false;
}

int preferredInput(const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!isOwnPort(names[i]) && classifyPort(names[i]) == PortKind::Hardware) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int refindByName(const std::vector<std::string>& names, const std::string& remembered) {
    const auto found = std::find(names.begin(), names.end(), remembered);
    if (found != names.end()) return static_cast<int>(found - names.begin());
    return names.empty() ? -1 : 0;
}

}  // namespace midi
