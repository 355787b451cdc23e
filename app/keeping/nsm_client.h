// The client side of the session manager protocol (NSM, API 1.2). When the program is started by
// a session manager (NSM_URL in its environment), it announces itself, then the manager tells it
// which folder holds its state, when to save and when to show or hide the window.
//
// The client talks to the manager alone: its socket is connected to the address and port of
// NSM_URL, so it listens only on the interface that reaches the manager and hears nobody else.
// The main loop polls it without blocking and with a bound on the work of one poll; messages
// become a short queue of requests, which the application works through and answers
// (replyOpen, replySave). Every open and every save is kept and answered; repeated saves become
// one, answered as many times as they came, and show or hide only the last one counts.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/keeping/udp_peer.h"

namespace app {

class NsmClient {
public:
    static constexpr const char* kApplicationName = "Kelo VA";
    static constexpr const char* kCapabilities = ":switch:optional-gui:";
    // While a manager is attached, the main loop looks for its messages at least this often.
    static constexpr std::uint32_t kPollMs = 50;
    // Longer folder paths are refused: no real session needs them.
    static constexpr std::size_t kMaxPathBytes = 4096;
    // The most datagrams one poll reads: a manager that floods the client costs the main loop at
    // most this much in a frame, and the rest wait in the socket for the next poll.
    static constexpr int kDatagramsPerPoll = 64;
    // Requests (opens, runs of saves) not yet taken; while it is full, messages wait unread.
    static constexpr std::size_t kQueueLength = 32;
    // The largest OSC message taken; UDP carries none longer.
    static constexpr std::size_t kMaxDatagramBytes = 65536;

    enum class RequestKind { Open, Save, ShowGui, HideGui };
    struct Request {
        RequestKind kind = RequestKind::Save;
        std::filesystem::path folder;  // Open: where the performance lives
        int count = 1;                 // Save: how many saves this one write answers
    };

    NsmClient() = default;
    NsmClient(const NsmClient&) = delete;
    NsmClient& operator=(const NsmClient&) = delete;

    // Announces the program to the manager at url (the value of NSM_URL, osc.udp://host:port/).
    // False, and inactive, when url is null or empty, not a UDP address, or names a manager that
    // cannot be reached. guiShown is the window's state, reported once the manager has answered.
    bool start(const char* url, const std::string& executable, bool guiShown);
    bool active() const { return peer.open(); }
    // Whether the manager accepted the announce; its name once it did.
    bool announced() const { return accepted; }
    const std::string& managerName() const { return manager; }
    // The local port the client listens on, 0 when inactive.
    int port() const { return peer.localPort(); }

    // Takes the messages waiting, without blocking, at most kDatagramsPerPoll of them.
    void poll();
    // The oldest request not yet taken; false when there is none. A show or hide comes after the
    // rest, once a poll has read every message waiting.
    bool nextRequest(Request& request);
    // A wait in milliseconds no longer than the polling interval while a manager is attached.
    std::uint32_t capWait(std::uint32_t milliseconds) const;

    void replyOpen(bool ok, const std::string& message);
    void replySave(bool ok, const std::string& message);
    void reportGui(bool shown);

private:
    enum class GuiWish { None, Show, Hide };

    void take(unsigned char* data, std::size_t size);
    void takeOpen(const char* types, int count, void* const* arguments);
    void push(const Request& request);
    void reply(const char* request, bool ok, const std::string& message);
    // Sends an OSC message (an lo_message) to the manager.
    void send(const char* path, void* message);

    UdpPeer peer;
    bool accepted = false;
    bool initialGuiShown = true;
    std::string manager;
    std::vector<unsigned char> inbox;
    std::vector<unsigned char> outbox;
    std::array<Request, kQueueLength> queue{};
    std::size_t queueStart = 0;
    std::size_t queueCount = 0;
    GuiWish guiWish = GuiWish::None;
    bool drained = false;  // the last poll read every message waiting
};

}  // namespace app
