// The program under a session manager: a small manager written here on liblo answers the program's
// announce, names a session folder, asks for saves and hides and shows the window, as a real
// session manager would.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "tests/e2e/harness.h"
#include "tests/nsm_fake_manager.h"

namespace {

namespace fs = std::filesystem;
using testing_nsm::FakeManager;
using testing_nsm::Message;
using testing_nsm::Stranger;

// The text after label up to the end of its line, or an empty string.
std::string lineAfter(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    if (at == std::string::npos) return "";
    const std::size_t from = at + label.size();
    return text.substr(from, text.find('\n', from) - from);
}

std::string mapState(const std::string& window) {
    std::string text;
    if (e2e::runCommand({"xwininfo", "-id", window}, &text) != 0) return "";
    return lineAfter(text, "Map State: ");
}

std::string nameLine(const std::string& file) {
    const std::string name = lineAfter(e2e::fileText(file), "\nNAME ");
    return name.empty() ? "" : "NAME " + name;
}

// What a window manager sends when the user closes a window.
bool askToClose(const std::string& display, const std::string& window) {
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = std::stoul(window);
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(connection, event.xclient.window, False, NoEventMask, &event) != 0;
    XCloseDisplay(connection);
    return sent;
}

// Announced and accepted, then told to open that folder: true when the program said it did.
bool announceAndOpen(FakeManager& manager, e2e::AppRun& app, const fs::path& folder) {
    Message announce;
    if (!manager.expect("/nsm/server/announce", &announce)) return false;
    manager.send("/reply", {"/nsm/server/announce", "welcome", "Fake manager", ":server-control:"});
    if (!manager.expect("/nsm/client/gui_is_shown")) return false;
    manager.send("/nsm/client/open", {folder.string(), "Kelo VA", "nKELO"});
    Message reply;
    return manager.expect("/reply", &reply, "/nsm/client/open") &&
           app.log().find("session folder") != std::string::npos;
}

class SessionManagerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.ready()) << "no virtual display";
        scratch = e2e::makeTemporaryDirectory();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }

    e2e::VirtualDisplay display;
    fs::path scratch;
};

TEST_F(SessionManagerTest, AnnouncesKeepsItsPerformanceInTheFolderAndShowsOrHidesTheWindow) {
    const fs::path first = scratch / "studio" / "Kelo VA.nKELO";
    const fs::path second = scratch / "other" / "Kelo VA.nKELO";
    {
        FakeManager manager;
        e2e::AppRun app(display.name(), {"NSM_URL=" + manager.url()});
        Message announce;
        ASSERT_TRUE(manager.expect("/nsm/server/announce", &announce, "", 30.0)) << app.log();
        EXPECT_EQ(announce.types, "sssiii");
        EXPECT_EQ(announce.strings,
                  (std::vector<std::string>{"Kelo VA", ":switch:optional-gui:", "kelo-va"}));
        EXPECT_EQ(announce.integers, (std::vector<int>{1, 2, int(app.processId())}));
        manager.send("/reply",
                     {"/nsm/server/announce", "welcome", "Fake manager", ":server-control:"});
        ASSERT_TRUE(manager.expect("/nsm/client/gui_is_shown")) << app.log();

        manager.send("/nsm/client/open", {first.string(), "Kelo VA", "nKELO"});
        ASSERT_TRUE(manager.expect("/reply", nullptr, "/nsm/client/open")) << app.log();
        EXPECT_TRUE(fs::is_directory(first));
        manager.send("/nsm/client/save");
        ASSERT_TRUE(manager.expect("/reply", nullptr, "/nsm/client/save")) << app.log();
        const fs::path saved = first / "session.kva";
        ASSERT_TRUE(fs::exists(saved));
        EXPECT_TRUE(fs::exists(first / "midi-learn.txt"));
        EXPECT_EQ(nameLine(saved.string()), "NAME \"INIT VA\"");
        EXPECT_EQ(e2e::findFile(app.directory(), "session.kva"), "")
            << "the user's own session was written";

        const std::string window = app.waitForWindow(10.0);
        ASSERT_FALSE(window.empty()) << app.log();
        EXPECT_EQ(mapState(window), "IsViewable");
        manager.send("/nsm/client/hide_optional_gui");
        ASSERT_TRUE(manager.expect("/nsm/client/gui_is_hidden")) << app.log();
        EXPECT_TRUE(e2e::eventually([&] { return mapState(window) == "IsUnMapped"; }, 5.0));
        manager.send("/nsm/client/show_optional_gui");
        ASSERT_TRUE(manager.expect("/nsm/client/gui_is_shown")) << app.log();
        EXPECT_TRUE(e2e::eventually([&] { return mapState(window) == "IsViewable"; }, 5.0));
        // Closed by the user, the window hides and the program goes on for the manager.
        ASSERT_TRUE(askToClose(display.name(), window));
        ASSERT_TRUE(manager.expect("/nsm/client/gui_is_hidden")) << app.log();
        EXPECT_TRUE(e2e::eventually([&] { return mapState(window) == "IsUnMapped"; }, 5.0));
        manager.send("/nsm/client/show_optional_gui");
        ASSERT_TRUE(manager.expect("/nsm/client/gui_is_shown")) << app.log();

        // Another folder, opened while running, whose performance has another name: the save
        // that follows writes what the program switched to.
        std::string text = e2e::fileText(saved.string());
        text.replace(text.find("NAME \"INIT VA\""), 14, "NAME \"STUDIO PAD\"");
        fs::create_directories(second);
        { std::ofstream(second / "session.kva", std::ios::binary) << text; }
        manager.send("/nsm/client/open", {second.string(), "Kelo VA", "nKELO"});
        ASSERT_TRUE(manager.expect("/reply", nullptr, "/nsm/client/open")) << app.log();
        manager.send("/nsm/client/save");
        ASSERT_TRUE(manager.expect("/reply", nullptr, "/nsm/client/save")) << app.log();
        EXPECT_EQ(nameLine((second / "session.kva").string()), "NAME \"STUDIO PAD\"");
        EXPECT_EQ(nameLine(saved.string()), "NAME \"INIT VA\"") << "the first folder was changed";
        app.signal(SIGTERM);
        EXPECT_EQ(app.wait(10.0), 0) << app.log();
    }
    // A second start in the same folder restores its performance: the quit wrote it, and the
    // save after the open writes what the program restored.
    {
        std::string text = e2e::fileText((second / "session.kva").string());
        text.replace(text.find("NAME \"STUDIO PAD\""), 17, "NAME \"NIGHT BASS\"");
        std::ofstream(second / "session.kva", std::ios::binary | std::ios::trunc) << text;
    }
    FakeManager manager;
    e2e::AppRun app(display.name(), {"NSM_URL=" + manager.url()});
    ASSERT_TRUE(announceAndOpen(manager, app, second)) << app.log();
    manager.send("/nsm/client/save");
    ASSERT_TRUE(manager.expect("/reply", nullptr, "/nsm/client/save")) << app.log();
    EXPECT_EQ(nameLine((second / "session.kva").string()), "NAME \"NIGHT BASS\"");
}

// Someone else on the machine who found the program's port can neither move its session, nor
// hide its window, nor drown the manager's saves in a flood.
TEST_F(SessionManagerTest, OnlyTheManagerIsHeard) {
    const fs::path real = scratch / "studio" / "Kelo VA.nKELO";
    const fs::path planted = scratch / "planted";
    FakeManager manager;
    e2e::AppRun app(display.name(), {"NSM_URL=" + manager.url()});
    ASSERT_TRUE(announceAndOpen(manager, app, real)) << app.log();
    const std::string window = app.waitForWindow(10.0);
    ASSERT_FALSE(window.empty()) << app.log();

    Stranger stranger(manager.clientUrl());
    ASSERT_TRUE(stranger.ready());
    for (int burst = 0; burst < 12; ++burst) {
        for (int packet = 0; packet < 2000; ++packet) {
            stranger.send("/nsm/client/open", {planted.string(), "Kelo VA", "nKELO"});
            stranger.send("/nsm/client/hide_optional_gui");
        }
        manager.send("/nsm/client/save");
    }
    for (int save = 0; save < 12; ++save)
        ASSERT_TRUE(manager.expect("/reply", nullptr, "/nsm/client/save")) << save << app.log();
    EXPECT_FALSE(fs::exists(planted)) << "a stranger's open was honoured";
    EXPECT_EQ(mapState(window), "IsViewable") << "a stranger hid the window";
    EXPECT_TRUE(fs::exists(real / "session.kva"));
}

// Opens in a burst, each answered and each played from its own folder: leaving a folder writes
// its performance there.
TEST_F(SessionManagerTest, EveryOpenOfABurstOpensItsOwnFolder) {
    FakeManager manager;
    e2e::AppRun app(display.name(), {"NSM_URL=" + manager.url()});
    ASSERT_TRUE(announceAndOpen(manager, app, scratch / "first")) << app.log();
    constexpr int kOpens = 20;
    const auto folder = [&](int index) { return scratch / ("burst-" + std::to_string(index)); };
    for (int index = 0; index < kOpens; ++index)
        manager.send("/nsm/client/open", {folder(index).string(), "Kelo VA", "nKELO"});
    for (int index = 0; index < kOpens; ++index)
        ASSERT_TRUE(manager.expect("/reply", nullptr, "/nsm/client/open")) << index << app.log();
    manager.send("/nsm/client/save");
    ASSERT_TRUE(manager.expect("/reply", nullptr, "/nsm/client/save")) << app.log();
    for (int index = 0; index < kOpens; ++index)
        EXPECT_TRUE(fs::exists(folder(index) / "session.kva")) << folder(index);
    // A folder that is not an absolute path is refused, and the session stays where it was.
    manager.send("/nsm/client/open", {"relative/Kelo VA.nKELO", "Kelo VA", "nKELO"});
    Message refusal;
    ASSERT_TRUE(manager.expect("/error", &refusal, "/nsm/client/open")) << app.log();
    EXPECT_EQ(refusal.integers, std::vector<int>{-10});
    fs::remove(folder(kOpens - 1) / "session.kva");
    manager.send("/nsm/client/save");
    ASSERT_TRUE(manager.expect("/reply", nullptr, "/nsm/client/save")) << app.log();
    EXPECT_TRUE(fs::exists(folder(kOpens - 1) / "session.kva"));
}

}  // namespace
