// The program as a JACK client, on a JACK server of the test's own (dummy driver): a capture
// client of the test's records what the program's outputs play. A note from the computer
// keyboard, the pattern started and stopped by the JACK transport, a server that stops and comes
// back, and a start that asks for JACK where no server runs.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

constexpr double kRate = 48000.0;  // the test's JACK server's
constexpr const char* kLeft = "Kelo VA Audio:out_left";
constexpr const char* kRight = "Kelo VA Audio:out_right";

// A JACK client with two inputs that keeps what arrives in memory reserved beforehand; it can
// also start and stop the transport, as a musician's JACK transport control would.
class Capture {
public:
    static constexpr std::size_t kCapacity = std::size_t(kRate * 40);

    Capture() : left(kCapacity), right(kCapacity) {
        client = jack_client_open("kelo-capture", JackNoStartServer, nullptr);
        if (client == nullptr) return;
        inputs[0] =
            jack_port_register(client, "in_left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        inputs[1] =
            jack_port_register(client, "in_right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client, process, this);
        active = jack_activate(client) == 0;
    }
    ~Capture() {
        if (client == nullptr) return;
        if (active) jack_deactivate(client);
        jack_client_close(client);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    bool ready() const { return active; }
    jack_client_t* jack() const { return client; }
    long frames() const { return long(count.load(std::memory_order_acquire)); }
    // Connects the program's outputs to this client's inputs, once the program's ports exist.
    bool listen(double seconds) const {
        const std::string into[2] = {std::string(jack_get_client_name(client)) + ":in_left",
                                     std::string(jack_get_client_name(client)) + ":in_right"};
        const char* from[2] = {kLeft, kRight};
        for (int side = 0; side < 2; ++side) {
            bool connected = false;
            for (int tries = 0; tries < int(seconds / 0.05) && !connected; ++tries) {
                const int result = jack_connect(client, from[side], into[side].c_str());
                connected = result == 0 || result == EEXIST;
                if (!connected) e2e::sleepSeconds(0.05);
            }
            if (!connected) return false;
        }
        return true;
    }
    bool waitForFrames(long target, double seconds) const {
        return e2e::eventually([&] { return frames() >= target; }, seconds);
    }
    // The ports the program's output is connected to, in alphabetical order.
    std::vector<std::string> connections(const char* port) const {
        std::vector<std::string> names;
        jack_port_t* own = jack_port_by_name(client, port);
        if (own == nullptr) return names;
        if (const char** all = jack_port_get_all_connections(client, own)) {
            for (int i = 0; all[i] != nullptr; ++i)
                names.push_back(all[i]);
            jack_free(all);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Whether the port's connections become exactly these within the time (a new connection
    // shows from the next cycle on). The connections last seen are printed when they do not.
    bool connectedAs(const char* port, const std::vector<std::string>& expected,
                     double seconds) const {
        std::vector<std::string> seen;
        const bool same = e2e::eventually(
            [&] {
                seen = connections(port);
                return seen == expected;
            },
            seconds);
        if (!same) {
            std::string list;
            for (const std::string& name : seen)
                list += " " + name;
            ADD_FAILURE() << port << " is connected to:" << list;
        }
        return same;
    }
    std::vector<float> leftChannel() const { return {left.begin(), left.begin() + frames()}; }
    std::vector<float> rightChannel() const { return {right.begin(), right.begin() + frames()}; }

private:
    static int process(jack_nframes_t frames, void* self) {
        auto& capture = *static_cast<Capture*>(self);
        const auto* l = static_cast<const float*>(jack_port_get_buffer(capture.inputs[0], frames));
        const auto* r = static_cast<const float*>(jack_port_get_buffer(capture.inputs[1], frames));
        std::size_t at = capture.count.load(std::memory_order_relaxed);
        for (jack_nframes_t i = 0; i < frames && at < kCapacity; ++i, ++at) {
            capture.left[at] = l[i];
            capture.right[at] = r[i];
        }
        capture.count.store(at, std::memory_order_release);
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* inputs[2] = {};
    bool active = false;
    std::vector<float> left;
    std::vector<float> right;
    std::atomic<std::size_t> count{0};
};

class JackAudioTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.ready()) << "no virtual display";
        server = std::make_unique<e2e::JackServer>(serverName);
        ASSERT_TRUE(server->ready()) << "the JACK server did not start";
    }

    // Waits for the window (focused, for the keys) and for the program's JACK client.
    void start(e2e::AppRun& app) {
        window = app.waitForWindow(20.0);
        ASSERT_FALSE(window.empty()) << app.log();
        app.focus(window);
        ASSERT_TRUE(e2e::eventually(
            [&] { return app.log().find("Kelo VA: audio jack at 48000 Hz") != std::string::npos; },
            20.0))
            << app.log();
    }

    // The note the Q key plays while held for 1.2 s (a busy machine may take a while to deliver
    // the key): its level and pitch as the capture heard it.
    void expectMiddleC(Capture& capture, const std::string& when) {
        SCOPED_TRACE(when);
        const long pressed = capture.frames();
        ASSERT_TRUE(e2e::holdKey("q", 1.2));
        const long released = capture.frames();
        ASSERT_TRUE(capture.waitForFrames(released + long(0.2 * kRate), 10.0));
        const std::vector<float> left = capture.leftChannel();
        const std::vector<float> right = capture.rightChannel();
        long onset = pressed;
        while (onset < released && std::fabs(left[onset]) < 1e-4f)
            ++onset;
        ASSERT_LT(onset, released - long(0.45 * kRate)) << "no note while the key was down";
        const long from = onset + long(0.1 * kRate);
        const long length = long(0.3 * kRate);
        EXPECT_GT(e2e::rms(left, from, length), 0.02);
        EXPECT_GT(e2e::rms(right, from, length), 0.02);
        // Middle C, not its neighbours (247 and 277 Hz): a cycle the capture missed on a busy
        // machine joins the signal with a jump, which moves the peak by a hertz or two.
        EXPECT_NEAR(e2e::peakFrequency(left, from, length, 200.0, 330.0, kRate), 261.63, 4.0);
    }

    // The server's ports and their connections, for a failure's message.
    static std::string jackPorts() {
        std::string listing;
        e2e::runCommand({"jack_lsp", "-c"}, &listing);
        return listing;
    }

    void stop(e2e::AppRun& app) {
        app.signal(SIGTERM);
        EXPECT_EQ(app.wait(10.0), 0) << app.log();
    }

    std::string serverName = "kelo-jack-" + std::to_string(::getpid());
    e2e::VirtualDisplay display;
    std::unique_ptr<e2e::JackServer> server;
    std::string window;
};

// With a JACK server running and no SDL output named, the program plays through JACK, its
// outputs connected to the system's playback ports; a server that stops leaves it running and
// says so, and the sound returns with the server.
TEST_F(JackAudioTest, AKeyPlaysThroughJackAndTheSoundSurvivesTheServer) {
    e2e::AppRun app(display.name(), {"JACK_DEFAULT_SERVER=" + serverName, "SDL_AUDIODRIVER="});
    start(app);
    {
        Capture capture;
        ASSERT_TRUE(capture.ready());
        ASSERT_TRUE(capture.listen(10.0));
        EXPECT_TRUE(capture.connectedAs(kLeft, {"kelo-capture:in_left", "system:playback_1"}, 5.0));
        EXPECT_TRUE(
            capture.connectedAs(kRight, {"kelo-capture:in_right", "system:playback_2"}, 5.0));
        ASSERT_TRUE(capture.waitForFrames(long(0.3 * kRate), 10.0));
        EXPECT_LT(e2e::rms(capture.leftChannel(), 0, capture.frames()), 1e-6) << "before a key";
        expectMiddleC(capture, "first server");
        // A larger period while playing: the program renders whatever the cycle asks for.
        ASSERT_EQ(e2e::runCommand({"jack_bufsize", "2048"}), 0);
        ASSERT_TRUE(capture.waitForFrames(capture.frames() + long(0.3 * kRate), 10.0));
        expectMiddleC(capture, "2048 frames a cycle");
    }

    server.reset();  // the server ends
    ASSERT_TRUE(e2e::eventually(
        [&] { return app.log().find("the JACK server stopped") != std::string::npos; }, 10.0))
        << app.log();
    e2e::sleepSeconds(3.0);  // a reconnection attempt or more finds nobody
    ASSERT_EQ(::kill(app.processId(), 0), 0) << "the program ended with the server";
    e2e::Screenshot shot;
    if (e2e::captureWindow(display.name(), window, shot)) {
        e2e::savePng(shot, std::string(KELO_TEST_ARTIFACTS) + "/jack-stopped.png");
    }

    server = std::make_unique<e2e::JackServer>(serverName);
    ASSERT_TRUE(server->ready());
    ASSERT_TRUE(e2e::eventually(
        [&] { return app.log().find("audio jack at 48000 Hz again") != std::string::npos; }, 15.0))
        << app.log();
    Capture capture;
    ASSERT_TRUE(capture.ready());
    ASSERT_TRUE(capture.listen(10.0)) << app.log() << "ports:\n" << jackPorts();
    ASSERT_TRUE(capture.waitForFrames(long(0.3 * kRate), 10.0));
    // MIDI through JACK came back with the server too.
    EXPECT_TRUE(e2e::eventually(
        [&] { return jack_port_by_name(capture.jack(), "Kelo VA:MIDI In") != nullptr; }, 5.0));
    app.focus(window);
    expectMiddleC(capture, "the server back");
    stop(app);
}

// The rolling transport starts the pattern without RUN, and stops it when it stops; then RUN on
// the panel runs it again.
TEST_F(JackAudioTest, TheRollingTransportPlaysThePatternAndRunWorksWhenItStands) {
    e2e::AppRun app(display.name(), {"JACK_DEFAULT_SERVER=" + serverName},
                    e2e::UserFolders::FirstStart, {"--audio", "jack", "--no-connect"});
    start(app);
    Capture capture;
    ASSERT_TRUE(capture.ready());
    ASSERT_TRUE(capture.listen(10.0));
    EXPECT_TRUE(capture.connectedAs(kLeft, {"kelo-capture:in_left"}, 5.0));
    ASSERT_TRUE(capture.waitForFrames(long(1.0 * kRate), 10.0));
    const std::vector<float> before = capture.leftChannel();
    EXPECT_LT(e2e::rms(before, 0, long(before.size())), 1e-6) << "sound before the transport";

    jack_transport_start(capture.jack());
    const long started = capture.frames();
    ASSERT_TRUE(capture.waitForFrames(started + long(3.0 * kRate), 20.0));
    EXPECT_GT(e2e::rms(capture.leftChannel(), started, long(3.0 * kRate)), 0.01)
        << "no pattern while the transport rolls";

    jack_transport_stop(capture.jack());
    e2e::sleepSeconds(0.2);
    // The pattern stops: after its last notes' release and echoes, silence.
    const long stopped = capture.frames();
    ASSERT_TRUE(capture.waitForFrames(stopped + long(8.0 * kRate), 20.0));
    const std::vector<float> after = capture.leftChannel();
    EXPECT_LT(e2e::rms(after, long(after.size()) - long(1.0 * kRate), long(1.0 * kRate)), 1e-4)
        << "the pattern went on after the transport stopped";

    app.focus(window);
    ASSERT_TRUE(e2e::pressKeys({"space"}));  // RUN
    const long run = capture.frames();
    ASSERT_TRUE(capture.waitForFrames(run + long(3.0 * kRate), 20.0));
    EXPECT_GT(e2e::rms(capture.leftChannel(), run, long(3.0 * kRate)), 0.01)
        << "RUN does not start the pattern while the transport stands";
    stop(app);
}

// Asked for JACK where no server answers, the program ends at once with one line that says so
// (and, started without a terminal, the same line in a message box, closed here).
TEST_F(JackAudioTest, JackAskedForWithoutAServerEndsWithOneLine) {
    e2e::AppRun app(display.name(), {"JACK_DEFAULT_SERVER=kelo-nobody-" + serverName},
                    e2e::UserFolders::Returning, {"--audio", "jack"});
    const std::string box = app.waitForMessageBox(20.0);
    ASSERT_FALSE(box.empty()) << "no message box\n" << app.log();
    ASSERT_TRUE(e2e::AppRun::closeMessageBox(box));
    EXPECT_EQ(app.wait(20.0), 1) << app.log();
    const std::string log = app.log();
    EXPECT_NE(log.find("Kelo VA initialization failed: no JACK server is running"),
              std::string::npos)
        << log;
}

}  // namespace
