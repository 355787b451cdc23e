/*
 * Runs a MIDI client as a child process: messages go to it through a pipe as lines of hex, and its
 * output comes back through a log file in a temporary folder. Readiness and heard messages are
 * both read afresh from that log on each call. A listener gets no pipe, so sending to one does
 * nothing.
 */
#include "tests/e2e/midi_peer.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace e2e {

JackMidiPeer::JackMidiPeer(Role role, const std::string& client, const std::string& port)
    : folder(makeTemporaryDirectory()), logPath(folder + "/peer.log") {
    std::signal(SIGPIPE, SIG_IGN);  // a peer that died fails its writes instead
    const char* mode = role == Role::SendTo ? "send" : role == Role::Offer ? "offer" : "listen";
    int pipe[2] = {-1, -1};
    // Close-on-exec keeps the write end out of the child, which would otherwise hold its own input
    // open and never see its end.
    if (role != Role::Listen && ::pipe2(pipe, O_CLOEXEC) != 0) return;
    process =
        Process({KELO_JACK_MIDI_PEER, mode, client, port}, environmentWith({}), logPath, pipe[0]);
    if (pipe[0] >= 0) ::close(pipe[0]);
    messages = pipe[1];
}

JackMidiPeer::~JackMidiPeer() {
    if (messages >= 0) ::close(messages);  // a sender ends at the end of its messages
    process.signal(SIGTERM);
    process.wait(5.0);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

bool JackMidiPeer::ready(double timeoutSeconds) {
    return eventually([this] { return log().find("ready\n") != std::string::npos; },
                      timeoutSeconds);
}

void JackMidiPeer::send(const std::vector<unsigned char>& bytes) {
    std::string line;
    char hex[4];
    for (const unsigned char byte : bytes) {
        // {0x90, 69, 100} becomes "90 45 64 "; the four characters are two digits, a space and the
        // terminator.
        std::snprintf(hex, sizeof hex, "%02x ", byte);
        line += hex;
    }
    line += '\n';
    if (messages >= 0) (void)::write(messages, line.data(), line.size());
}

std::vector<JackMidiPeer::Heard> JackMidiPeer::heard() const {
    std::vector<Heard> all;
    std::istringstream lines(log());
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        double seconds = 0.0;
        unsigned int status = 0;
        // "ready" fails to parse as a number and is skipped; "12.5 90 45 64" gives status 0x90 at
        // 12.5, its data bytes dropped.
        if (fields >> seconds >> std::hex >> status)
            all.push_back({static_cast<unsigned char>(status), seconds});
    }
    return all;
}

std::string JackMidiPeer::log() const {
    return fileText(logPath);
}

}  // namespace e2e
