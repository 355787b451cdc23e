// What the audio thread goes through while the UI thread loads the largest patch a slot can hold,
// saves one, and moves to the next MIDI input (F1). The audio callback takes no lock: the UI's
// changes reach it as commands applied at the start of a block. A stand-in audio thread renders
// 256 frames as the callback does and asks again at once; its longest block (the commands applied
// and the frames rendered) is the figure, beside a quiet block's and each operation's whole
// duration on the UI thread.
//
// Run: build/release/bench/audio_blocks [repetitions]. With jackd installed, F1 is measured against
// a JACK server on its dummy driver that this program starts and stops.
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/va_app.h"
#include "formats/patch_file.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using audio::VaParameter;

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The longest block of a thread that renders a device buffer as the callback does, and asks again.
class AudioStandIn {
public:
    explicit AudioStandIn(app::VaApp& app) : app(app), thread([this] { loop(); }) {
        // As a device's audio thread does, it runs before everything else, so a busy machine
        // cannot hide a hold by leaving it unscheduled; it keeps asking for the lock meanwhile.
        sched_param priority{};
        priority.sched_priority = 10;
        realTime = pthread_setschedparam(thread.native_handle(), SCHED_FIFO, &priority) == 0;
    }
    bool realTimePriority() const { return realTime; }
    ~AudioStandIn() {
        stop = true;
        thread.join();
    }
    void reset() { longest = Clock::duration::zero(); }
    Clock::duration longestBlock() const { return longest; }

private:
    void loop() {
        std::vector<float> buffer(2 * 256);
        while (!stop) {
            const auto started = Clock::now();
            app.renderAudio(buffer.data(), 256);
            longest = std::max(longest.load(), Clock::now() - started);
            std::this_thread::yield();
        }
    }
    app::VaApp& app;
    std::atomic<bool> stop{false};
    bool realTime = false;
    std::atomic<Clock::duration> longest{Clock::duration::zero()};
    std::thread thread;
};

// Runs a handler as the main loop does: under the lock, with the hold handed to the handler.
template <typename Handler>
Clock::duration asTheMainLoop(app::VaApp& app, Handler handler) {
    const auto start = Clock::now();
    std::unique_lock<std::mutex> lock(app.appMutex);
    app.appLock = &lock;
    handler();
    app.appLock = nullptr;
    lock.unlock();
    return Clock::now() - start;
}

// The largest performance a slot can hold: every lane that takes motion recorded at 64 steps,
// a note and a lock for every parameter on every step.
void fillLargestPerformance(audio::VirtualAnalogSynth& synth) {
    synth.setSequenceLength(64);
    for (int step = 0; step < audio::kSequenceStepCount; ++step) {
        synth.setSequenceStepNote(step, 40 + step % 30, 100);
        for (int id = 0; id < audio::kParameterCount; ++id)
            synth.setSequenceStepParameter(step, VaParameter(id), 0.01f * float((step + id) % 97));
    }
    for (int id = 0; id < audio::kParameterCount; ++id) {
        for (int point = 0; point < audio::VirtualAnalogSynth::kMotionLaneLength; ++point)
            synth.setMotionPoint(VaParameter(id), point, 0.5f + 0.4f * float(point % 64) / 64.0f);
    }
}

pid_t startJack(const std::string& name) {
    if (std::system("command -v jackd >/dev/null 2>&1") != 0) return -1;
    std::vector<std::string> arguments = {"jackd", "--no-realtime", "-n", name, "-d", "dummy",
                                          "-r",    "48000",         "-p", "256"};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "jackd", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return pid;
}

// Per repetition: the audio thread's longest block and the whole operation.
struct Figures {
    std::vector<double> blocks;
    std::vector<double> operations;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void report(const char* what, const Figures& figures) {
    std::printf("%-36s longest block: median %7.3f ms, max %7.3f ms   operation: median %8.3f ms\n",
                what, median(figures.blocks),
                *std::max_element(figures.blocks.begin(), figures.blocks.end()),
                median(figures.operations));
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    char pattern[] = "/tmp/kelo-audio-blocks-XXXXXX";
    const fs::path home = ::mkdtemp(pattern);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    const std::string jackName = "kelo-audio-blocks-" + std::to_string(::getpid());
    ::setenv("JACK_DEFAULT_SERVER", jackName.c_str(), 1);
    const pid_t jack = startJack(jackName);

    auto app = std::make_unique<app::VaApp>();
    fillLargestPerformance(app->synth);
    app->patches.pages.patchName = "LARGEST";
    {
        auto contents = std::make_unique<formats::PatchContents>();
        formats::capturePatch(app->synth, app->patches.pages.patchName, *contents);
        formats::writePatchFile(app->patches.patchPath(0), *contents);
    }
    std::printf("largest patch: %ju bytes\n",
                std::uintmax_t(fs::file_size(app->patches.patchPath(0))));
    app->engineLink.setLive(true);
    auto audio = std::make_unique<AudioStandIn>(*app);
    if (!audio->realTimePriority()) {
        std::printf("(no real-time priority for the stand-in: blocks may be overestimated)\n");
    }

    Figures load, save, midi;
    auto measure = [&](Figures& figures, auto handler) {
        for (int i = 0; i < repetitions; ++i) {
            audio->reset();
            const auto whole = asTheMainLoop(*app, handler);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            figures.blocks.push_back(milliseconds(audio->longestBlock()));
            figures.operations.push_back(milliseconds(whole));
        }
    };
    using Action = app::VaApp::PendingAction;
    measure(load, [&] {
        app->armPatchAction(Action::Load);
        app->armPatchAction(Action::Load);
    });
    measure(save, [&] {
        app->armPatchAction(Action::Save);
        app->armPatchAction(Action::Save);
    });
    measure(midi, [&] { app->midiPorts.cycleMidiInput(true); });

    Figures quiet;
    measure(quiet, [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    report("nothing (20 ms)", quiet);
    report("load the largest patch (F6 F6)", load);
    report("save it (F5 F5)", save);
    report(jack > 0 ? "next MIDI input (F1, JACK)" : "next MIDI input (F1, no MIDI system)", midi);

    audio.reset();
    app->engineLink.setLive(false);
    if (jack > 0) {
        ::kill(jack, SIGTERM);
        ::waitpid(jack, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return 0;
}
