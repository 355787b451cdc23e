// A session manager's side of the NSM protocol, small enough for tests: it receives what a client
// sends and answers to where the first message came from. A Stranger is anyone else on the
// machine who knows where the client listens.
#pragma once

#include <lo/lo.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace testing_nsm {

struct Message {
    std::string path;
    std::string types;
    std::vector<std::string> strings;  // the string arguments, in order
    std::vector<int> integers;         // the 32-bit integer arguments, in order
};

class FakeManager {
public:
    FakeManager() : server(lo_server_new(nullptr, nullptr)) {
        lo_server_add_method(server, nullptr, nullptr, &FakeManager::take, this);
    }
    ~FakeManager() {
        if (client != nullptr) lo_address_free(client);
        lo_server_free(server);
    }
    FakeManager(const FakeManager&) = delete;
    FakeManager& operator=(const FakeManager&) = delete;

    std::string url() const {
        char* text = lo_server_get_url(server);
        std::string url = text;
        free(text);
        return url;
    }
    // Where the client listens, known once its first message came; empty before.
    std::string clientUrl() const {
        if (client == nullptr) return "";
        char* text = lo_address_get_url(client);
        std::string url = text;
        free(text);
        return url;
    }
    // Waits for a message with that path (whose first string, when given, is first); false when
    // none came in time. Messages before it are dropped. between, when set, runs on every round
    // (a client in the same process polls there).
    std::function<void()> between;
    bool expect(const std::string& path, Message* found = nullptr, const std::string& first = "",
                double seconds = 10.0) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (between) between();
            while (lo_server_recv_noblock(server, 10) > 0) {
            }
            while (!received.empty()) {
                const Message message = received.front();
                received.erase(received.begin());
                const bool matches =
                    message.path == path &&
                    (first.empty() || (!message.strings.empty() && message.strings[0] == first));
                if (!matches) continue;
                if (found != nullptr) *found = message;
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline) return false;
        }
    }
    void send(const std::string& path) {
        lo_send_from(client, server, LO_TT_IMMEDIATE, path.c_str(), "");
    }
    void send(const std::string& path, const std::vector<std::string>& strings) {
        lo_message message = lo_message_new();
        for (const std::string& text : strings)
            lo_message_add_string(message, text.c_str());
        lo_send_message_from(client, server, path.c_str(), message);
        lo_message_free(message);
    }

private:
    static int take(const char* path, const char* types, lo_arg** argv, int argc,
                    lo_message message, void* data) {
        auto* self = static_cast<FakeManager*>(data);
        Message taken{path, types, {}, {}};
        for (int index = 0; index < argc; ++index) {
            // liblo aligns arguments to 4 bytes, not to the union's 8: read them as bytes.
            const char* bytes = reinterpret_cast<const char*>(argv[index]);
            if (types[index] == LO_STRING) taken.strings.push_back(bytes);
            if (types[index] == LO_INT32) {
                std::int32_t value = 0;
                std::memcpy(&value, bytes, sizeof value);
                taken.integers.push_back(value);
            }
        }
        if (self->client == nullptr) {
            const char* url = lo_address_get_url(lo_message_get_source(message));
            self->client = lo_address_new_from_url(url);
            free(const_cast<char*>(url));
        }
        self->received.push_back(taken);
        return 0;
    }

    lo_server server;
    lo_address client = nullptr;
    std::vector<Message> received;
};

// Sends OSC messages from a socket of its own (another port than the manager's) to a client.
class Stranger {
public:
    explicit Stranger(const std::string& clientUrl)
        : server(lo_server_new(nullptr, nullptr)),
          client(lo_address_new_from_url(clientUrl.c_str())) {}
    ~Stranger() {
        if (client != nullptr) lo_address_free(client);
        lo_server_free(server);
    }
    Stranger(const Stranger&) = delete;
    Stranger& operator=(const Stranger&) = delete;

    bool ready() const { return server != nullptr && client != nullptr; }
    void send(const std::string& path, const std::vector<std::string>& strings = {}) {
        lo_message message = lo_message_new();
        for (const std::string& text : strings)
            lo_message_add_string(message, text.c_str());
        lo_send_message_from(client, server, path.c_str(), message);
        lo_message_free(message);
    }

private:
    lo_server server;
    lo_address client;
};

}  // namespace testing_nsm
