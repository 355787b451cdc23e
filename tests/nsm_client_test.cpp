// The session manager client against a manager in the same process: what it announces, the
// requests it takes from the manager's messages, its answers, the messages it refuses, and that
// nobody but the manager is heard.
#include "app/keeping/nsm_client.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/nsm_fake_manager.h"

namespace {

using testing_nsm::FakeManager;
using testing_nsm::Message;
using testing_nsm::Stranger;
using Kind = app::NsmClient::RequestKind;
using Request = app::NsmClient::Request;

constexpr const char* kMarker = "/marker";

// A client announced to the manager and accepted.
class NsmClientTest : public testing::Test {
protected:
    void SetUp() override {
        manager.between = [this] { client.poll(); };
        ASSERT_TRUE(client.start(manager.url().c_str(), "kelo-va", false));
        ASSERT_TRUE(manager.expect("/nsm/server/announce", &announce));
        manager.send("/reply", {"/nsm/server/announce", "hello", "Test manager", ":optional-gui:"});
        ASSERT_TRUE(manager.expect("/nsm/client/gui_is_hidden"));
    }
    // Everything the client takes until an open of kMarker, which the manager sends after the
    // messages sent before this call; the marker itself is left out.
    std::vector<Request> requestsAfterSending() {
        manager.send("/nsm/client/open", {kMarker, "Kelo VA", "nKELO"});
        std::vector<Request> taken;
        bool marked = false;
        for (int round = 0; round < 400 && !marked; ++round) {
            client.poll();
            Request request;
            while (client.nextRequest(request)) {
                if (request.kind == Kind::Open && request.folder == kMarker) {
                    marked = true;
                } else {
                    taken.push_back(request);
                }
            }
            if (!marked) usleep(5000);
        }
        EXPECT_TRUE(marked) << "the manager's last message never came";
        return taken;
    }

    // Members are destroyed in reverse order, so the client goes while the manager's server still
    // exists.
    FakeManager manager;
    app::NsmClient client;
    Message announce;
};

TEST(NsmClientStart, StaysInactiveWithoutAManager) {
    for (const char* url : {static_cast<const char*>(nullptr), "", "not a url",
                            "osc.tcp://localhost:7770/", "osc.udp://no-such-host.invalid:7770/"}) {
        app::NsmClient client;
        EXPECT_FALSE(client.start(url, "kelo-va", true)) << (url ? url : "null");
        EXPECT_FALSE(client.active());
        EXPECT_EQ(client.capWait(1000), 1000u) << "the main loop sleeps as long as it likes";
    }
}

TEST_F(NsmClientTest, AnnouncesItselfAndIsAccepted) {
    // The fake manager sorts arguments into strings and integers, so the type string is what pins
    // their order in the message.
    EXPECT_EQ(announce.types, "sssiii");
    EXPECT_EQ(announce.strings,
              (std::vector<std::string>{"Kelo VA", ":switch:optional-gui:", "kelo-va"}));
    EXPECT_EQ(announce.integers, (std::vector<int>{1, 2, int(getpid())}));
    EXPECT_TRUE(client.announced());
    EXPECT_EQ(client.managerName(), "Test manager");
    // The wait is only ever shortened: 1000 is cut to kPollMs so that the main loop comes back to
    // poll, while 10 is already short enough and stays.
    EXPECT_EQ(client.capWait(1000), app::NsmClient::kPollMs);
    EXPECT_EQ(client.capWait(10), 10u);
}

TEST_F(NsmClientTest, TakesTheManagersRequestsInOrderEachOpenWithItsOwnFolder) {
    manager.send("/nsm/client/open", {"/tmp/studio/Kelo VA.nKELO", "Kelo VA", "nKELO"});
    manager.send("/nsm/client/save");
    manager.send("/nsm/client/save");
    manager.send("/nsm/client/open", {"/tmp/other/Kelo VA.nKELO", "Kelo VA", "nKELO"});
    manager.send("/nsm/client/save");
    manager.send("/nsm/client/hide_optional_gui");
    const std::vector<Request> taken = requestsAfterSending();
    ASSERT_EQ(taken.size(), 5u);
    EXPECT_EQ(taken[0].kind, Kind::Open);
    EXPECT_EQ(taken[0].folder, "/tmp/studio/Kelo VA.nKELO");
    EXPECT_EQ(taken[1].kind, Kind::Save);
    EXPECT_EQ(taken[1].count, 2) << "two saves in a row are one write, answered twice";
    EXPECT_EQ(taken[2].kind, Kind::Open);
    EXPECT_EQ(taken[2].folder, "/tmp/other/Kelo VA.nKELO");
    EXPECT_EQ(taken[3].kind, Kind::Save);
    EXPECT_EQ(taken[3].count, 1);
    EXPECT_EQ(taken[4].kind, Kind::HideGui);
}

TEST_F(NsmClientTest, AnswersOpenAndSaveAsTheProtocolSays) {
    // No open was requested here: the client sends the answer it is told to send, without checking
    // for a pending request.
    client.replyOpen(true, "performance open");
    Message reply;
    ASSERT_TRUE(manager.expect("/reply", &reply));
    EXPECT_EQ(reply.strings, (std::vector<std::string>{"/nsm/client/open", "performance open"}));
    client.replySave(false, "disk full");
    ASSERT_TRUE(manager.expect("/error", &reply));
    EXPECT_EQ(reply.types, "sis");
    EXPECT_EQ(reply.strings, (std::vector<std::string>{"/nsm/client/save", "disk full"}));
    EXPECT_EQ(reply.integers, std::vector<int>{-1});
    client.reportGui(true);
    EXPECT_TRUE(manager.expect("/nsm/client/gui_is_shown"));
}

TEST_F(NsmClientTest, RefusesAnOpenWithoutAUsablePath) {
    const std::string tooLong(app::NsmClient::kMaxPathBytes + 1, 'a');
    for (const std::string& path : {std::string(), tooLong}) {
        manager.send("/nsm/client/open", {path, "Kelo VA", "nKELO"});
        Message refusal;
        ASSERT_TRUE(manager.expect("/error", &refusal)) << path.size();
        EXPECT_EQ(refusal.strings.at(0), "/nsm/client/open");
        EXPECT_EQ(refusal.integers, std::vector<int>{-10});
        EXPECT_TRUE(requestsAfterSending().empty());
    }
    // Without arguments, or with a number for the path, it is no open at all; a save or a show
    // with arguments is no such request either.
    manager.send("/nsm/client/open");
    manager.send("/nsm/client/save", {"extra"});
    manager.send("/nsm/client/show_optional_gui", {"extra"});
    EXPECT_TRUE(requestsAfterSending().empty());
}

// The client's socket as the kernel lists it: its local and remote address, in /proc's hex.
struct SocketEntry {
    std::string local;
    std::string remote;
};
bool findUdpSocket(int port, SocketEntry& entry) {
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the heading
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote;
            fields >> slot >> local >> remote;
            const std::size_t colon = local.rfind(':');
            if (colon == std::string::npos) continue;
            if (std::stoi(local.substr(colon + 1), nullptr, 16) != port) continue;
            entry = {local.substr(0, colon), remote};
            return true;
        }
    }
    return false;
}

TEST_F(NsmClientTest, ListensOnTheManagersInterfaceAndHearsNobodyElse) {
    SocketEntry entry;
    ASSERT_TRUE(findUdpSocket(client.port(), entry)) << client.port();
    EXPECT_NE(entry.local.find_first_not_of('0'), std::string::npos)
        << "the client listens on every interface";
    const std::string managerPort = manager.url().substr(manager.url().rfind(':') + 1);
    const int managerPortNumber = std::stoi(managerPort);
    const std::size_t colon = entry.remote.rfind(':');
    ASSERT_NE(colon, std::string::npos);
    EXPECT_EQ(std::stoi(entry.remote.substr(colon + 1), nullptr, 16), managerPortNumber)
        << "the socket is not bound to the manager";

    // Someone else on the machine who found the port: none of it is taken, not even under a
    // flood, and the manager's own messages still are.
    Stranger stranger(manager.clientUrl());
    ASSERT_TRUE(stranger.ready());
    int saves = 0;
    for (int burst = 0; burst < 12; ++burst) {
        for (int packet = 0; packet < 1000; ++packet) {
            stranger.send("/nsm/client/open", {"/tmp/planted", "Kelo VA", "nKELO"});
            stranger.send("/nsm/client/hide_optional_gui");
            stranger.send("/nsm/client/save");
        }
        manager.send("/nsm/client/save");
        for (const Request& request : requestsAfterSending()) {
            EXPECT_EQ(request.kind, Kind::Save) << "a stranger's request was taken";
            if (request.kind == Kind::Save) saves += request.count;
        }
    }
    EXPECT_EQ(saves, 12) << "every save of the manager's is kept";
    stranger.send("/reply", {"/nsm/server/announce", "hello", "Impostor", ""});
    requestsAfterSending();
    EXPECT_EQ(client.managerName(), "Test manager");
}

TEST_F(NsmClientTest, AFloodFromTheManagerIsReadABoundedAmountAtATimeAndNothingIsLost) {
    // One poll reads a bounded number of datagrams; the rest wait in the socket.
    constexpr int kSaves = 200;
    for (int index = 0; index < kSaves; ++index)
        manager.send("/nsm/client/save");
    usleep(100000);
    client.poll();
    Request request;
    ASSERT_TRUE(client.nextRequest(request));
    EXPECT_EQ(request.kind, Kind::Save);
    EXPECT_EQ(request.count, app::NsmClient::kDatagramsPerPoll);
    EXPECT_FALSE(client.nextRequest(request));
    int saves = request.count;
    for (const Request& later : requestsAfterSending())
        saves += later.count;
    EXPECT_EQ(saves, kSaves);

    // More opens than the queue holds: none is lost, each keeps its folder and its place.
    constexpr int kOpens = int(app::NsmClient::kQueueLength) + 8;
    for (int index = 0; index < kOpens; ++index)
        manager.send("/nsm/client/open", {"/tmp/session-" + std::to_string(index), "Kelo VA", "n"});
    usleep(100000);
    const std::vector<Request> opens = requestsAfterSending();
    ASSERT_EQ(opens.size(), std::size_t(kOpens));
    for (int index = 0; index < kOpens; ++index)
        EXPECT_EQ(opens[index].folder, "/tmp/session-" + std::to_string(index));

    // Show and hide a hundred times, more than one poll reads: only the last wish is worked on.
    for (int index = 0; index < 100; ++index) {
        manager.send("/nsm/client/show_optional_gui");
        manager.send("/nsm/client/hide_optional_gui");
    }
    int shown = 0;
    int hidden = 0;
    for (int round = 0; round < 100 && hidden + shown == 0; ++round) {
        usleep(20000);
        for (const Request& wish : requestsAfterSending()) {
            shown += wish.kind == Kind::ShowGui;
            hidden += wish.kind == Kind::HideGui;
        }
    }
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(shown, 0);
}

}  // namespace
