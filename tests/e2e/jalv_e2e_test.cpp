// The plugin in a real host: jalv on a JACK server on its dummy driver, a note from a JACK MIDI
// sender (RtMidi's JACK API), and the plugin's audio captured by a JACK client of this test and
// measured. jalv finds the bundle in the build folder through LV2_PATH.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <rtmidi/RtMidi.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/audio_probe.h"
#include "tests/e2e/harness.h"

namespace {

constexpr const char* kHostName = "kelo-va-host";
constexpr double kRate = 48000.0;  // the JACK server's

// jalv reads commands from its standard input and ends when it closes, so it gets a pipe that
// stays open until the test is done with it.
class JalvRun {
public:
    JalvRun(const std::vector<std::string>& controls, const std::string& logPath) {
        std::vector<std::string> args = {"jalv", "-x", "-n", kHostName};
        for (const std::string& control : controls) {
            args.push_back("-c");
            args.push_back(control);
        }
        args.push_back("urn:kelo:va");
        std::vector<std::string> overrides = {"LV2_PATH=" KELO_LV2_PATH};
        // A plugin built with the address sanitizer needs its runtime loaded first in a host
        // built without; the host's own leaks are not this test's.
        if (std::string(KELO_PLUGIN_PRELOAD).size() > 0) {
            overrides.push_back("LD_PRELOAD=" KELO_PLUGIN_PRELOAD);
            overrides.push_back("ASAN_OPTIONS=detect_leaks=0");
        }
        std::vector<std::string> environment = e2e::environmentWith(overrides);
        int ends[2];
        if (::pipe(ends) != 0) return;
        commands = ends[1];
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
        posix_spawn_file_actions_addclose(&actions, ends[1]);
        posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawnp(&pid, "jalv", &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[0]);
    }

    ~JalvRun() { stop(); }

    // A line for jalv's console ("presets", "preset URI", "controls").
    bool command(const std::string& line) {
        const std::string text = line + "\n";
        return commands >= 0 && ::write(commands, text.data(), text.size()) == ssize_t(text.size());
    }

    // Closing its input ends jalv as a user's end of input would; a stuck one is killed.
    int stop() {
        if (commands >= 0) ::close(commands);
        commands = -1;
        if (pid <= 0) return -1;
        int status = 0;
        for (int tries = 0; tries < 250; ++tries) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            e2e::sleepSeconds(0.02);
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
        return -1;
    }

private:
    pid_t pid = -1;
    int commands = -1;
};

// A JACK client with two inputs that keeps what arrives in memory reserved beforehand.
class Recorder {
public:
    static constexpr std::size_t kCapacity = std::size_t(kRate * 20);

    Recorder() : left(kCapacity), right(kCapacity) {
        client = jack_client_open("kelo-recorder", JackNoStartServer, nullptr);
        if (client == nullptr) return;
        inputs[0] = jack_port_register(client, "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        inputs[1] =
            jack_port_register(client, "right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client, process, this);
        active = jack_activate(client) == 0;
    }
    ~Recorder() {
        if (client == nullptr) return;
        if (active) jack_deactivate(client);
        jack_client_close(client);
    }

    bool ready() const { return active; }
    jack_client_t* jack() const { return client; }
    std::size_t frames() const { return count.load(std::memory_order_acquire); }
    // A client's ports exist before it is active, and only an active client's ports connect.
    bool connectWithin(const std::string& from, const std::string& to, double seconds) const {
        for (int tries = 0; tries < int(seconds / 0.05); ++tries) {
            const int result = jack_connect(client, from.c_str(), to.c_str());
            if (result == 0 || result == EEXIST) return true;
            e2e::sleepSeconds(0.05);
        }
        return false;
    }
    bool waitForFrames(std::size_t target, double seconds) const {
        for (int tries = 0; tries < int(seconds / 0.02) && frames() < target; ++tries)
            e2e::sleepSeconds(0.02);
        return frames() >= target;
    }
    // The first frame from `from` on whose sample exceeds the threshold, once recorded; -1 when
    // none comes within the time.
    long waitForSound(std::size_t from, double seconds) const {
        for (int tries = 0; tries < int(seconds / 0.02); ++tries) {
            const std::size_t recorded = frames();
            for (std::size_t i = from; i < recorded; ++i) {
                if (std::fabs(left[i]) > 1e-4f) return long(i);
            }
            from = std::max(from, recorded);
            e2e::sleepSeconds(0.02);
        }
        return -1;
    }
    // Whether the recording ends in the given stretch of exact silence within the time.
    bool waitForSilence(std::size_t frames, double seconds) const {
        for (int tries = 0; tries < int(seconds / 0.02); ++tries) {
            const std::size_t recorded = this->frames();
            std::size_t quiet = 0;
            while (quiet < recorded && quiet < frames && left[recorded - 1 - quiet] == 0.0f)
                ++quiet;
            if (quiet >= frames) return true;
            e2e::sleepSeconds(0.02);
        }
        return false;
    }
    std::vector<float> leftChannel() const { return {left.begin(), left.begin() + long(frames())}; }
    std::vector<float> rightChannel() const {
        return {right.begin(), right.begin() + long(frames())};
    }

private:
    static int process(jack_nframes_t frames, void* self) {
        auto& recorder = *static_cast<Recorder*>(self);
        const auto* l = static_cast<const float*>(jack_port_get_buffer(recorder.inputs[0], frames));
        const auto* r = static_cast<const float*>(jack_port_get_buffer(recorder.inputs[1], frames));
        std::size_t at = recorder.count.load(std::memory_order_relaxed);
        for (jack_nframes_t i = 0; i < frames && at < kCapacity; ++i, ++at) {
            recorder.left[at] = l[i];
            recorder.right[at] = r[i];
        }
        recorder.count.store(at, std::memory_order_release);
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* inputs[2] = {};
    bool active = false;
    std::vector<float> left;
    std::vector<float> right;
    std::atomic<std::size_t> count{0};
};

// A JACK server of this test's own on its dummy driver, and a folder for jalv's log that goes
// with the test.
struct JackStage {
    JackStage()
        : jack("kelo-lv2-" + std::to_string(::getpid())),
          folder(e2e::makeTemporaryDirectory()),
          log(folder + "/jalv.log") {}
    ~JackStage() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    e2e::JackServer jack;
    std::string folder;
    std::string log;
};

TEST(PluginInJalv, ANoteFromAJackMidiSenderSoundsAtItsPitch) {
#ifdef KELO_TSAN_BUILD
    // jalv is not built with the race detector, and with its runtime preloaded the host misses
    // JACK's deadlines on a shared machine; the lilv test host checks the plugin's threads.
    GTEST_SKIP() << "the plugin in jalv is tested in the optimised and address-sanitizer builds";
#endif
    const JackStage stage;
    ASSERT_TRUE(stage.jack.ready()) << "the JACK server did not start";
    const std::string log = stage.log;
    JalvRun jalv({"osc1_shape=0.6", "osc2_level=0", "noise_level=0", "drive=0", "cutoff=1",
                  "filter_env_amount=0.5", "amp_attack=0", "amp_sustain=1", "amp_release=0",
                  "delay_mix=0", "master_level=0.5"},
                 log);
    Recorder recorder;
    ASSERT_TRUE(recorder.ready()) << "no JACK client for the recording";
    const std::string host = kHostName;
    ASSERT_TRUE(recorder.connectWithin(host + ":out_left", "kelo-recorder:left", 20.0))
        << e2e::fileText(log);
    ASSERT_TRUE(recorder.connectWithin(host + ":out_right", "kelo-recorder:right", 5.0));
    auto sender = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "kelo-lv2-sender");
    sender->openVirtualPort("keys");
    ASSERT_TRUE(recorder.connectWithin("kelo-lv2-sender:keys", host + ":events", 10.0));
    ASSERT_TRUE(recorder.waitForFrames(recorder.frames() + std::size_t(0.3 * kRate), 10.0));

    // A loaded machine may delay a JACK cycle: the test waits for what it hears rather than for
    // a time, and measures pitch with a spectrum, which a lost cycle hardly moves.
    std::vector<unsigned char> noteOn = {0x90, 69, 100};
    const std::size_t sent = recorder.frames();
    sender->sendMessage(&noteOn);
    const long onset = recorder.waitForSound(sent, 10.0);
    ASSERT_GE(onset, 0) << "the note was not heard\n" << e2e::fileText(log);
    ASSERT_TRUE(recorder.waitForFrames(std::size_t(onset) + std::size_t(0.8 * kRate), 10.0));
    std::vector<unsigned char> noteOff = {0x80, 69, 0};
    sender->sendMessage(&noteOff);
    EXPECT_TRUE(recorder.waitForSilence(std::size_t(0.3 * kRate), 10.0)) << "the note went on";
    EXPECT_EQ(jalv.stop(), 0) << e2e::fileText(log);

    const std::vector<float> left = recorder.leftChannel();
    const std::vector<float> right = recorder.rightChannel();
    EXPECT_EQ(probe::peak(
                  std::vector<float>(left.begin() + long(sent - 9600), left.begin() + long(sent))),
              0.0)
        << "sound before the note";
    const long held = onset + long(0.1 * kRate);
    const long length = long(0.5 * kRate);
    EXPECT_GT(e2e::rms(left, held, length), 0.05);
    EXPECT_NEAR(e2e::peakFrequency(left, held, length, 400.0, 480.0, kRate), 440.0, 1.0);
    EXPECT_NEAR(e2e::peakFrequency(right, held, length, 400.0, 480.0, kRate), 440.0, 1.0);
}

// A factory preset chosen in the host: jalv lists all sixteen, and choosing one loads the whole
// performance, its pattern too (running free from the run switch, as JACK's transport stands
// still), and sets the host's controls to the performance's values.
TEST(PluginInJalv, APresetChosenInTheHostPlaysItsPatternAndShowsItsControls) {
#ifdef KELO_TSAN_BUILD
    GTEST_SKIP() << "the plugin in jalv is tested in the optimised and address-sanitizer builds";
#endif
    const JackStage stage;
    ASSERT_TRUE(stage.jack.ready()) << "the JACK server did not start";
    const std::string log = stage.log;
    JalvRun jalv({"pattern=1", "sequencer_run=1"}, log);
    Recorder recorder;
    ASSERT_TRUE(recorder.ready()) << "no JACK client for the recording";
    const std::string host = kHostName;
    ASSERT_TRUE(recorder.connectWithin(host + ":out_left", "kelo-recorder:left", 20.0))
        << e2e::fileText(log);
    ASSERT_TRUE(recorder.waitForFrames(recorder.frames() + std::size_t(0.5 * kRate), 10.0));
    EXPECT_EQ(probe::peak(recorder.leftChannel()), 0.0) << "a new instance has no pattern";

    ASSERT_TRUE(jalv.command("presets"));
    const std::size_t chosen = recorder.frames();
    ASSERT_TRUE(jalv.command("preset urn:kelo:va:preset:acid-run"));
    const long onset = recorder.waitForSound(chosen, 10.0);
    ASSERT_GE(onset, 0) << "the preset's pattern was not heard\n" << e2e::fileText(log);
    ASSERT_TRUE(recorder.waitForFrames(std::size_t(onset) + std::size_t(0.5 * kRate), 10.0));
    ASSERT_TRUE(jalv.command("controls"));
    e2e::sleepSeconds(0.5);
    EXPECT_EQ(jalv.stop(), 0) << e2e::fileText(log);

    const std::string text = e2e::fileText(log);
    // jalv lists a preset as "URI (label)" on a line of its own.
    std::size_t listed = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("urn:kelo:va:preset:") != std::string::npos &&
            line.find(" (") != std::string::npos) {
            ++listed;
        }
    }
    EXPECT_NE(text.find("urn:kelo:va:preset:acid-run (Acid Run)"), std::string::npos) << text;
    EXPECT_EQ(listed, 16u) << text;
    // The performance's cutoff (0.154487714) and second oscillator shape, as jalv prints them.
    EXPECT_NE(text.rfind("cutoff = 0.154488"), std::string::npos) << text;
    EXPECT_NE(text.rfind("osc2_shape = 0.200000"), std::string::npos) << text;
    const std::vector<float> left = recorder.leftChannel();
    EXPECT_GT(e2e::rms(left, onset, long(0.4 * kRate)), 0.01);
}

}  // namespace
