// A JACK MIDI client in a process of its own, for the tests that play MIDI into the program or
// listen to what it sends. It is built without the sanitizers, so that under the race detector
// only the program carries the detector's cost and the JACK graph keeps its pace.
//   jack_midi_peer send CLIENT PORT       sends to PORT, an existing port, once connected
//   jack_midi_peer offer CLIENT PORT      sends from a port of its own named PORT
//   jack_midi_peer listen CLIENT PORT     prints what arrives at a port of its own named PORT
// It prints "ready" once its port is open. Senders read messages from descriptor 3, one a line,
// as hexadecimal bytes ("90 45 64"), and end at its end; a listener prints each message as
// "SECONDS HEX..." with the monotonic clock's seconds, and ends at SIGTERM.
#include <rtmidi/RtMidi.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ext/stdio_filebuf.h>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

volatile std::sig_atomic_t gStop = 0;

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void heard(double, std::vector<unsigned char>* message, void*) {
    if (message == nullptr || message->empty()) return;
    std::string line = std::to_string(monotonicSeconds());
    char hex[4];
    for (const unsigned char byte : *message) {
        std::snprintf(hex, sizeof hex, " %02x", byte);
        line += hex;
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

int listen(const std::string& client, const std::string& port) {
    RtMidiIn input(RtMidi::UNIX_JACK, client);
    input.ignoreTypes(false, false, false);
    input.setCallback(heard, nullptr);
    input.openVirtualPort(port);
    std::signal(SIGTERM, [](int) { gStop = 1; });
    std::printf("ready\n");
    std::fflush(stdout);
    while (gStop == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
}

int send(const std::string& mode, const std::string& client, const std::string& port) {
    RtMidiOut output(RtMidi::UNIX_JACK, client);
    if (mode == "offer") {
        output.openVirtualPort(port);
    } else {
        bool found = false;
        for (unsigned int index = 0; index < output.getPortCount() && !found; ++index) {
            if (output.getPortName(index) == port) {
                output.openPort(index, "out");
                found = true;
            }
        }
        if (!found) {
            std::fprintf(stderr, "jack_midi_peer: no port %s\n", port.c_str());
            return 1;
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    __gnu_cxx::stdio_filebuf<char> buffer(3, std::ios::in);
    std::istream messages(&buffer);
    std::string line;
    while (std::getline(messages, line)) {
        std::istringstream bytes(line);
        std::vector<unsigned char> message;
        unsigned int byte = 0;
        while (bytes >> std::hex >> byte)
            message.push_back(static_cast<unsigned char>(byte));
        if (!message.empty()) output.sendMessage(&message);
    }
    // What was sent last leaves in the next JACK cycle, not at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: jack_midi_peer send|offer|listen CLIENT PORT\n");
        return 2;
    }
    const std::string mode = argv[1];
    try {
        if (mode == "listen") return listen(argv[2], argv[3]);
        if (mode == "send" || mode == "offer") return send(mode, argv[2], argv[3]);
    } catch (const RtMidiError& error) {
        std::fprintf(stderr, "jack_midi_peer: %s\n", error.what());
        return 1;
    }
    return 2;
}
