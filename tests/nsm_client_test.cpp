// The session manager client against a manager in the same process: what it announces, the
// requests it takes from the manager's messages, its answers, and the messages it refuses.
#include "app/nsm_client.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/nsm_fake_manager.h"

namespace {

using testing_nsm::FakeManager;
using testing_nsm::Message;
using Kind = app::NsmClient::RequestKind;

// A client announced to the manager and accepted.
class NsmClientTest : public testing::Test {
protected:
    void SetUp() override {
        // The manager runs this on every round of expect, so the client gets polled on the same
        // thread while the manager waits for its messages. It has to be set before the first
        // expect.
        manager.between = [this] { client.poll(); };
        ASSERT_TRUE(client.start(manager.url().c_str(), "kelo-va", false));
        ASSERT_TRUE(manager.expect("/nsm/server/announce", &announce));
        // The manager learns the client's address from the first message it receives, so nothing
        // can be sent to the client before the announcement has been taken in.
        manager.send("/reply", {"/nsm/server/announce", "hello", "Test manager", ":optional-gui:"});
        // Test bodies read announced() and managerName() without polling first, so set-up must not
        // end before the client has handled the reply.
        ASSERT_TRUE(manager.expect("/nsm/client/gui_is_hidden"));
    }
    // The requests the client has taken once a message sent after the given ones has arrived.
    std::vector<app::NsmClient::Request> requestsAfterSending() {
        // This message is an end marker. A refused message leaves no request to wait for, but once
        // ShowGui is the last request taken, the messages sent before it have been dealt with. A
        // test using this helper must therefore not send show_optional_gui itself.
        manager.send("/nsm/client/show_optional_gui");
        std::vector<app::NsmClient::Request> taken;
        // Two hundred rounds with 5 ms of sleep bound the wait to about a second.
        for (int round = 0; round < 200; ++round) {
            client.poll();
            app::NsmClient::Request request;
            while (client.nextRequest(request))
                taken.push_back(request);
            if (!taken.empty() && taken.back().kind == Kind::ShowGui) break;
            usleep(5000);
        }
        if (!taken.empty()) taken.pop_back();
        return taken;
    }

    // Members are destroyed in reverse order, so the client goes while the manager's server still
    // exists.
    FakeManager manager;
    app::NsmClient client;
    Message announce;
};

TEST(NsmClientStart, StaysInactiveWithoutAManager) {
    // The cast gives the list one element type, as a bare nullptr beside string literals would not
    // compile. The failure text replaces null because streaming a null char pointer is undefined.
    for (const char* url : {static_cast<const char*>(nullptr), "", "not a url"}) {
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

TEST_F(NsmClientTest, TakesTheManagersRequestsInOrder) {
    manager.send("/nsm/client/open", {"/tmp/studio/Kelo VA.nKELO", "Kelo VA", "nKELO"});
    manager.send("/nsm/client/save");
    manager.send("/nsm/client/hide_optional_gui");
    const std::vector<app::NsmClient::Request> taken = requestsAfterSending();
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].kind, Kind::Open);
    // The path comes back twice, in the request and from folder(), and the two must agree.
    EXPECT_EQ(taken[0].folder, "/tmp/studio/Kelo VA.nKELO");
    EXPECT_EQ(client.folder(), "/tmp/studio/Kelo VA.nKELO");
    EXPECT_EQ(taken[1].kind, Kind::Save);
    EXPECT_EQ(taken[2].kind, Kind::HideGui);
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
    // One byte over the limit is the shortest length that has to be refused.
    const std::string tooLong(app::NsmClient::kMaxPathBytes + 1, 'a');
    for (const std::string& path : {std::string(), tooLong}) {
        manager.send("/nsm/client/open", {path, "Kelo VA", "nKELO"});
        Message refusal;
        // The refusal comes from polling alone, without a call to replyOpen, so the program never
        // hears of such an open.
        ASSERT_TRUE(manager.expect("/error", &refusal)) << path.size();
        EXPECT_EQ(refusal.strings.at(0), "/nsm/client/open");
        EXPECT_EQ(refusal.integers, std::vector<int>{-10});
        EXPECT_TRUE(requestsAfterSending().empty());
        EXPECT_TRUE(client.folder().empty());
    }
    // Without arguments, or with a number for the path, it is no open at all.
    manager.send("/nsm/client/open");
    EXPECT_TRUE(requestsAfterSending().empty());
}

TEST_F(NsmClientTest, AFloodOfRequestsKeepsTheOldestAndLosesNoMemory) {
    for (int index = 0; index < 100; ++index)
        manager.send("/nsm/client/save");
    // Drained only after all arrived: the queue keeps the first of them.
    usleep(100000);
    client.poll();
    int taken = 0;
    app::NsmClient::Request request;
    while (client.nextRequest(request))
        ++taken;
    // This holds only while kQueueLength is at most 100, the number sent, and it needs the single
    // poll above to read enough waiting messages to fill the queue.
    EXPECT_EQ(taken, int(app::NsmClient::kQueueLength));
    EXPECT_EQ(requestsAfterSending().size(), 0u) << "and it goes on taking requests after";
}

}  // namespace
