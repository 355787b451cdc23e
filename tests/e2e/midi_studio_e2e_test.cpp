// MIDI in a Linux studio, through a JACK server on its dummy driver: the program's own port as
// other programs see it, a sender connected to it playing, the sustain pedal, a recorded pattern
// following MIDI clock, and a learned controller that still turns its knob after a restart.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

#include "tests/e2e/harness.h"
#include "tests/e2e/midi_peer.h"

namespace {

namespace fs = std::filesystem;
constexpr double kRate = 48000.0;
constexpr const char* kOwnPort = "Kelo VA:MIDI In";

// Whether a JACK port has a connection, as jack_lsp lists it: the port's line, then each
// connection on a line of its own, indented.
bool portConnected(const std::string& port) {
    std::string listing;
    if (e2e::runCommand({"jack_lsp", "-c", port}, &listing) != 0) return false;
    return listing.rfind(port + "\n", 0) == 0 && listing.find("\n   ") != std::string::npos;
}

class MidiStudioTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.ready()) << "no virtual display";
        if (::access("/dev/snd/seq", F_OK) == 0) {
            GTEST_SKIP() << "an ALSA sequencer is present; the program talks MIDI through it";
        }
        jack = std::make_unique<e2e::JackServer>("kelo-studio-" + std::to_string(::getpid()));
        ASSERT_TRUE(jack->ready()) << "the JACK server did not start";
    }

    std::vector<std::string> environment(const std::string& config = {}) const {
        std::vector<std::string> extra = {"JACK_DEFAULT_SERVER=" +
                                          std::string(std::getenv("JACK_DEFAULT_SERVER"))};
        if (!config.empty()) extra.push_back("XDG_CONFIG_HOME=" + config);
        return extra;
    }

    // Starts the program and waits for its window, its audio and its own port.
    void start(e2e::AppRun& app) {
        window = app.waitForWindow(20.0);
        ASSERT_FALSE(window.empty()) << app.log();
        app.focus(window);
        app.waitForFrames(long(0.3 * kRate), 10.0);
        bool listed = false;
        for (int tries = 0; tries < 100 && !listed; ++tries) {
            std::string ports;
            listed = e2e::runCommand({"jack_lsp"}, &ports) == 0 &&
                     ports.find(std::string(kOwnPort) + "\n") != std::string::npos;
            if (!listed) e2e::sleepSeconds(0.1);
        }
        ASSERT_TRUE(listed) << "jack_lsp does not list " << kOwnPort;
        std::string ports;
        e2e::runCommand({"jack_lsp"}, &ports);
        RecordProperty("jackPorts", ports);
    }

    // A JACK MIDI sender connected to the program's own port, as a patchbay would connect it.
    void connectSender() {
        sender = std::make_unique<e2e::JackMidiPeer>(e2e::JackMidiPeer::Role::SendTo,
                                                     "kelo-test-sender", kOwnPort);
        ASSERT_TRUE(sender->ready())
            << "the sender does not see " << kOwnPort << ": " << sender->log();
        e2e::sleepSeconds(0.2);
    }
    void send(std::vector<unsigned char> bytes) { sender->send(bytes); }
    void keys(std::initializer_list<std::string> names) {
        for (const std::string& name : names) {
            ASSERT_EQ(e2e::runCommand({"xdotool", "key", "--delay", "60", name}), 0);
            e2e::sleepSeconds(0.08);
        }
    }
    void stop(e2e::AppRun& app) {
        if (sender) sender.reset();
        app.signal(SIGTERM);
        EXPECT_EQ(app.wait(10.0), 0) << app.log();
    }

    e2e::VirtualDisplay display;
    std::unique_ptr<e2e::JackServer> jack;
    std::unique_ptr<e2e::JackMidiPeer> sender;
    std::string window;
};

TEST_F(MidiStudioTest, TheOwnPortIsListedAndWhatIsConnectedToItPlays) {
    e2e::AppRun app(display.name(), environment());
    start(app);
    connectSender();
    send({0x95, 69, 100});  // any channel
    const long sent = app.framesWritten();
    e2e::sleepSeconds(0.8);
    send({0x85, 69, 0});
    app.waitForFrames(app.framesWritten() + long(0.2 * kRate), 10.0);
    stop(app);
    const std::vector<float> left = app.leftChannel();
    ASSERT_GT(long(left.size()), sent + long(0.7 * kRate));
    const long from = sent + long(0.3 * kRate);
    const long length = long(0.3 * kRate);
    EXPECT_GT(e2e::rms(left, from, length), 0.02) << "the note was not heard";
    EXPECT_NEAR(e2e::peakFrequency(left, from, length, 380.0, 540.0, kRate), 440.0, 2.0);
}

TEST_F(MidiStudioTest, ThePedalHoldsAReleasedNoteUntilItGoesUp) {
    e2e::AppRun app(display.name(), environment());
    start(app);
    connectSender();
    send({0x90, 60, 100});
    send({0xB0, 64, 127});
    e2e::sleepSeconds(0.3);
    send({0x80, 60, 0});
    const long released = app.framesWritten();
    e2e::sleepSeconds(1.2);
    send({0xB0, 64, 0});
    const long lifted = app.framesWritten();
    app.waitForFrames(lifted + long(1.5 * kRate), 20.0);
    stop(app);
    const std::vector<float> left = app.leftChannel();
    ASSERT_GT(long(left.size()), lifted + long(1.4 * kRate));
    const long length = long(0.3 * kRate);
    // Without the pedal the note would have died out within 0.4 s of its release (its release
    // and the delay's echoes).
    const long held = released + long(0.6 * kRate);
    EXPECT_GT(e2e::rms(left, held, length), 0.02) << "the pedal did not hold the note";
    EXPECT_NEAR(e2e::peakFrequency(left, held, length, 200.0, 330.0, kRate), 261.63, 1.5);
    // Once the pedal is up the note ends: the recording closes in silence. (Where exactly is up
    // to how soon a busy machine's main loop takes the message.)
    long last = long(left.size()) - 1;
    while (last > 0 && std::fabs(left[last]) < 1e-3f)
        --last;
    EXPECT_GT(last, held + length);
    EXPECT_LT(last, long(left.size()) - long(0.3 * kRate)) << "the note went on after the pedal";
}

// Four notes recorded on steps 1, 5, 9 and 13, played by a 150 BPM clock: a note every 400 ms of
// the clock's time, until Stop.
TEST_F(MidiStudioTest, ARecordedPatternFollowsMidiClockAndStopsOnStop) {
    e2e::AppRun app(display.name(), environment());
    start(app);
    connectSender();
    keys({"F2", "q", "Right", "Right", "Right", "q", "Right", "Right", "Right", "q", "Right",
          "Right", "Right", "q", "F2"});
    e2e::sleepSeconds(0.5);

    using Clock = std::chrono::steady_clock;
    const auto tick = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(60.0 / (150.0 * 24.0)));
    send({0xFA});
    auto next = Clock::now() + std::chrono::milliseconds(20);
    const long firstFrames = app.framesWritten();
    const auto firstTime = next;
    // Where the audio was when each tick of a recorded note went out.
    std::vector<long> sentAt;
    for (int k = 0; k < 24 * 10; ++k) {  // 40 steps: 4 s
        std::this_thread::sleep_until(next);
        send({0xF8});
        if (k % 24 == 0) sentAt.push_back(app.framesWritten());
        next += tick;
    }
    std::this_thread::sleep_until(next);
    send({0xFC});
    const long stopFrames = app.framesWritten();
    const double stopSeconds = std::chrono::duration<double>(Clock::now() - firstTime).count();
    // The clock goes on while stopped: nothing plays. Meanwhile F5 twice saves the patch, which
    // keeps the tempo the clock set (pressed while the clock still ticks, so a slow key press on
    // a busy machine does not outlast the two seconds after which the own clock takes over).
    bool saved = false;
    std::thread saving([&saved] { saved = e2e::pressKeys({"F5", "F5"}); });
    for (int k = 0; k < 24 * 2; ++k) {
        std::this_thread::sleep_until(next);
        send({0xF8});
        next += tick;
    }
    saving.join();
    ASSERT_TRUE(saved);
    for (int k = 0; k < 24 && !e2e::findFile(app.directory(), "patch-01.kva").size(); ++k) {
        std::this_thread::sleep_until(next);
        send({0xF8});
        next += tick;
    }
    app.waitForFrames(app.framesWritten() + long(0.3 * kRate), 10.0);
    stop(app);

    const std::vector<float> left = app.leftChannel();
    ASSERT_GT(long(left.size()), stopFrames + long(0.9 * kRate));
    // Note starts: where the level (in 2 ms windows) rises above 0.15 after 30 ms below 0.1 (the
    // delay's echoes of the previous note stay below that), to the first loud sample.
    const long window = long(0.002 * kRate);
    const long from = firstFrames - long(0.1 * kRate);  // silent before the clock started
    std::vector<double> level;
    for (long at = from; at + window <= long(left.size()); at += window)
        level.push_back(e2e::rms(left, at, window));
    std::vector<long> onsets;
    int quietWindows = 0;
    bool armed = false;
    for (std::size_t w = 0; w < level.size(); ++w) {
        quietWindows = level[w] < 0.1 ? quietWindows + 1 : 0;
        if (quietWindows >= 15) armed = true;
        if (!armed || level[w] < 0.15) continue;
        armed = false;
        long first = from + (long(w) - 1) * window;
        while (std::fabs(left[first]) < 0.05f)
            ++first;
        onsets.push_back(first);
    }
    std::string seen;
    for (long onset : onsets)
        seen += " " + std::to_string(double(onset - firstFrames) / kRate);
    ASSERT_EQ(onsets.size(), 10u) << "steps 1, 5, 9, 13 for 40 steps; onsets at" << seen
                                  << " s, stop at " << double(stopFrames - firstFrames) / kRate;
    EXPECT_LT(onsets.back(), stopFrames + long(0.1 * kRate));
    // Each note against where the audio was when its tick went out, kept for the record: the
    // spread of these latencies is the timing accuracy as this machine delivers it, which a JACK
    // server without real-time scheduling on a busy machine dominates (it can fall behind and
    // deliver the rest of the clock later). The placement itself is measured to the frame by the
    // unit tests.
    std::string all;
    for (std::size_t k = 0; k < onsets.size(); ++k)
        all += " " + std::to_string(double(onsets[k] - sentAt[k]) / kRate * 1000.0);
    RecordProperty("stepLatenciesMs", all);
    // And overall, a note every 400 ms of the clock's time.
    const double framesPerSecond = double(stopFrames - firstFrames) / stopSeconds;
    const double spacing = double(onsets.back() - onsets.front()) / double(onsets.size() - 1);
    EXPECT_NEAR(spacing / framesPerSecond, 0.4, 0.4 * 0.05);

    const std::string patch = e2e::fileText(e2e::findFile(app.directory(), "patch-01.kva"));
    const std::size_t at = patch.find("\nTEMPO ");
    ASSERT_NE(at, std::string::npos) << patch.substr(0, 200);
    EXPECT_NEAR(std::stod(patch.substr(at + 7, 12)), 150.0, 3.0);
}

TEST_F(MidiStudioTest, ALearnedControllerTurnsTheCutoffAlsoAfterARestart) {
    const std::string config = e2e::makeTemporaryDirectory();
    auto brightnessAt = [](e2e::AppRun& app, auto&& change) {
        const long before = app.framesWritten();
        change();
        e2e::sleepSeconds(1.0);  // the change has long reached the sound, even on a busy machine
        return std::pair<long, long>(before, app.framesWritten() - long(0.35 * kRate));
    };
    {
        e2e::AppRun app(display.name(), environment(config));
        start(app);
        connectSender();
        keys({"F8"});
        ASSERT_EQ(e2e::runCommand(
                      {"xdotool", "mousemove", "--window", window, "947", "272", "click", "1"}),
                  0);
        e2e::sleepSeconds(0.2);
        send({0xB0, 20, 40});  // learned, and the cutoff goes low
        e2e::sleepSeconds(0.2);
        send({0x90, 48, 100});
        e2e::sleepSeconds(1.0);
        const auto [dullFrom, brightFrom] = brightnessAt(app, [&] { send({0xB0, 20, 127}); });
        send({0x80, 48, 0});
        e2e::sleepSeconds(0.2);
        stop(app);
        const std::vector<float> left = app.leftChannel();
        ASSERT_GT(long(left.size()), brightFrom + long(0.3 * kRate));
        const double dull = e2e::brightness(left, dullFrom - long(0.3 * kRate), long(0.3 * kRate));
        const double bright = e2e::brightness(left, brightFrom, long(0.3 * kRate));
        EXPECT_GT(bright, 1.5 * dull) << dull << " -> " << bright;
    }
    EXPECT_NE(e2e::fileText(config + "/kelo-va/midi-learn.txt").find("CC 20 FILTER 0 0\n"),
              std::string::npos);
    {
        e2e::AppRun app(display.name(), environment(config));
        start(app);
        connectSender();
        send({0xB0, 20, 40});
        send({0x90, 48, 100});
        e2e::sleepSeconds(1.0);
        const auto [dullFrom, brightFrom] = brightnessAt(app, [&] { send({0xB0, 20, 127}); });
        send({0x80, 48, 0});
        e2e::sleepSeconds(0.2);
        stop(app);
        const std::vector<float> left = app.leftChannel();
        ASSERT_GT(long(left.size()), brightFrom + long(0.3 * kRate));
        const double dull = e2e::brightness(left, dullFrom - long(0.3 * kRate), long(0.3 * kRate));
        const double bright = e2e::brightness(left, brightFrom, long(0.3 * kRate));
        EXPECT_GT(bright, 1.5 * dull) << "after the restart: " << dull << " -> " << bright;
    }
    std::error_code ignored;
    fs::remove_all(config, ignored);
}

// F9 sends clock to an output: a drum machine listening gets Start, 24 ticks per quarter note at
// the sequencer's tempo while it runs, and Stop.
TEST_F(MidiStudioTest, F9SendsClockWhileTheSequencerRuns) {
#ifdef KELO_TSAN_BUILD
    // Under the race detector the program's Start, sent a few milliseconds after the key, reaches
    // no JACK client (the ticks after it do); the clock's timing is checked in the other builds.
    GTEST_SKIP() << "the clock's Start is checked in the optimised build";
#endif
    using Heard = e2e::JackMidiPeer::Heard;
    e2e::JackMidiPeer listener(e2e::JackMidiPeer::Role::Listen, "kelo-test-listener", "clock-in");
    ASSERT_TRUE(listener.ready()) << listener.log();

    e2e::AppRun app(display.name(), environment());
    start(app);
    keys({"F9"});  // the only output: the listener
    // Messages sent before the connection is made are lost: the pattern starts once it is.
    ASSERT_TRUE(e2e::eventually([] { return portConnected("kelo-test-listener:clock-in"); }, 10.0))
        << "F9 did not connect the clock output to the listener";
    keys({"space"});
    // The disk audio driver paces its buffers with whole milliseconds, so the program's audio
    // second is not quite a second on the wall: the ticks follow the audio, and so does the
    // expected interval.
    const auto wallNow = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    e2e::sleepSeconds(0.5);
    const double paceFrom = wallNow();
    const long framesFrom = app.framesWritten();
    e2e::sleepSeconds(2.5);
    const double audioPerWall =
        double(app.framesWritten() - framesFrom) / kRate / (wallNow() - paceFrom);
    keys({"space"});
    e2e::sleepSeconds(0.5);
    keys({"F9"});  // off again
    stop(app);

    const std::vector<Heard> heard = listener.heard();
    std::vector<double> ticks;
    int starts = 0;
    int stops = 0;
    for (const Heard& message : heard) {
        if (message.status == 0xFA) ++starts;
        if (message.status == 0xFC) ++stops;
        if (message.status == 0xF8 && starts == 1 && stops == 0) ticks.push_back(message.seconds);
    }
    ASSERT_FALSE(heard.empty()) << "nothing arrived";
    EXPECT_EQ(heard.front().status, 0xFA);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
    // 120 BPM: 48 ticks a second, for about three seconds.
    ASSERT_GT(ticks.size(), 100u);
    const double interval = (ticks.back() - ticks.front()) / double(ticks.size() - 1);
    const double expected = 60.0 / (120.0 * 24.0) / audioPerWall;
    EXPECT_NEAR(interval, expected, 0.03 * expected) << "audio ran at " << audioPerWall;
}

}  // namespace
