// A JACK MIDI client of the tests' own, run as a process of its own (jack_midi_peer): a sender
// connected to a port of the program's, a sender that offers a port for the program to connect
// to, or a listener that notes what arrives and when. It talks to the JACK server the test
// process names in JACK_DEFAULT_SERVER.
#pragma once

#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {

class JackMidiPeer {
public:
    enum class Role { SendTo, Offer, Listen };
    struct Heard {
        unsigned char status;
        double seconds;  // the monotonic clock's (std::chrono::steady_clock's)
    };

    JackMidiPeer(Role role, const std::string& client, const std::string& port);
    ~JackMidiPeer();
    JackMidiPeer(const JackMidiPeer&) = delete;
    JackMidiPeer& operator=(const JackMidiPeer&) = delete;

    // Whether its port was open within the time.
    bool ready(double timeoutSeconds = 10.0);
    // A sender sends one message.
    void send(const std::vector<unsigned char>& bytes);
    // What a listener heard so far, in order.
    std::vector<Heard> heard() const;
    std::string log() const;

private:
    std::string folder;
    std::string logPath;
    int messages = -1;  // the sender's descriptor 3, written here
    Process process;
};

}  // namespace e2e
