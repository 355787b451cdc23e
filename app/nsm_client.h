// The client side of the session manager protocol (NSM, API 1.2). When the program is started by
// a session manager (NSM_URL in its environment), it announces itself, then the manager tells it
// which folder holds its state, when to save and when to show or hide the window.
//
// The class owns a non-blocking OSC server that the main loop polls: messages are taken into a
// small queue of requests, which the application works through and answers (replyOpen,
// replySave). Nothing here blocks or runs on another thread.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace app {

struct NsmHandlers;

class NsmClient {
public:
    static constexpr const char* kApplicationName = "Kelo VA";
    static constexpr const char* kCapabilities = ":switch:optional-gui:";
    // While a manager is attached, the main loop looks for its messages at least this often.
    static constexpr std::uint32_t kPollMs = 50;
    // Longer folder paths are refused: no real session needs them.
    static constexpr std::size_t kMaxPathBytes = 4096;
    // Requests beyond this many, not yet taken, are dropped.
    static constexpr std::size_t kQueueLength = 16;

    enum class RequestKind { Open, Save, ShowGui, HideGui };
    struct Request {
        RequestKind kind = RequestKind::Save;
        std::filesystem::path folder;  // Open: where the performance lives
    };

    NsmClient() = default;
    ~NsmClient();
    NsmClient(const NsmClient&) = delete;
    NsmClient& operator=(const NsmClient&) = delete;

    // Announces the program to the manager at url (the value of NSM_URL). False, and inactive,
    // when url is null or empty or no OSC server could be made for it. guiShown is the window's
    // state, reported once the manager has answered.
    bool start(const char* url, const std::string& executable, bool guiShown);
    bool active() const { return server != nullptr; }
    // Whether the manager accepted the announce; its name once it did.
    bool announced() const { return accepted; }
    const std::string& managerName() const { return manager; }
    // The folder of the last open request; empty until one came.
    const std::filesystem::path& folder() const { return sessionFolder; }

    // Takes every message waiting, without blocking.
    void poll();
    // The oldest request not yet taken; false when there is none.
    bool nextRequest(Request& request);
    // A wait in milliseconds no longer than the polling interval while a manager is attached.
    std::uint32_t capWait(std::uint32_t milliseconds) const;

    void replyOpen(bool ok, const std::string& message);
    void replySave(bool ok, const std::string& message);
    void reportGui(bool shown);

private:
    friend struct NsmHandlers;  // the OSC callbacks, beside the implementation

    void push(const Request& request);
    void reply(const char* request, bool ok, const std::string& message);

    void* server = nullptr;          // lo_server
    void* managerAddress = nullptr;  // lo_address
    bool accepted = false;
    bool initialGuiShown = true;
    std::string manager;
    std::filesystem::path sessionFolder;
    std::array<Request, kQueueLength> queue{};
    std::size_t queueStart = 0;
    std::size_t queueCount = 0;
};

}  // namespace app
