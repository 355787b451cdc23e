// The program as a JACK client: "Kelo VA Audio" with the outputs out_left and out_right,
// connected to the system's playback ports unless asked not to. Its process callback renders as the
// SDL callback does, without a lock, with the pattern following the JACK transport while it
// rolls. A new sample rate reaches the engine from the UI thread; a server that stops is noticed
// there too, and the client opens again when a server answers. What the rest of the program does
// about a server that went or came back is the caller's (see JackRecovery).
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "app/core/engine_link.h"
#include "app/jack/jack_transport.h"
#include "audio/transport_follower.h"

namespace app {

// Where the sound goes, as the command line asks: Auto takes JACK when a server answers and
// SDL_AUDIODRIVER names no output of SDL's, else SDL's output.
enum class AudioBackend { Auto, Jack, Sdl };
struct AudioChoice {
    AudioBackend backend = AudioBackend::Auto;
    bool connect = true;  // JACK: the outputs go to the system's playback ports
};

// What the client asks of the program, as plain functions with their context: the sound of a
// cycle (audio thread, no lock, no allocation) and a new sample rate taken by the engine and
// whatever else runs at it (UI thread, while no cycle runs).
struct JackAudioHooks {
    void* context = nullptr;
    void (*render)(void* context, float* interleaved, std::uint32_t frames,
                   audio::TransportFollower* transport) = nullptr;
    void (*adoptRate)(void* context, std::int32_t rate) = nullptr;
};

class JackAudioOutput {
public:
    // What service noticed: the server went, is still away (a retry failed), or answers again.
    enum class Change { None, Stopped, StillAway, Back };

    // Beside "Kelo VA", the client the MIDI service opens with its own port "MIDI In".
    static constexpr const char* kClientName = "Kelo VA Audio";
    // The longest piece rendered in one go (JACK's largest period); longer cycles render in
    // pieces, so no buffer size needs a new allocation.
    static constexpr std::uint32_t kMaxFrames = 8192;
    // How often a server that stopped is looked for again: often at first (a restart), then
    // less often, as each failed attempt costs the JACK library a little memory.
    static constexpr std::uint32_t kRetryMs = 2000;
    static constexpr std::uint32_t kSlowRetryMs = 10000;
    static constexpr int kQuickAttempts = 15;

    // The synth is the one the engine link steers; the process callback owns it while active.
    JackAudioOutput(audio::VirtualAnalogSynth& synth, EngineLink& engine, JackAudioHooks hooks);
    ~JackAudioOutput();
    JackAudioOutput(const JackAudioOutput&) = delete;
    JackAudioOutput& operator=(const JackAudioOutput&) = delete;

    // UI thread, at start-up: opens the client on a running server (never starting one), sets
    // the engine to the server's rate and starts playing. False when no server answers.
    bool start(bool connectOutputs);
    // JACK is the program's output, also while its server is away.
    bool inUse() const { return chosen; }
    // UI thread, once per main-loop pass, without the app mutex: applies a new sample rate,
    // notices a server that stopped and opens the client again when one answers.
    Change service();
    // After Stopped or StillAway: how long until the next attempt.
    std::uint32_t retryWaitMs() const { return retryWait; }
    // UI thread: closes the client; no callback runs afterwards.
    void stop();

private:
    bool open();
    void close();
    void applySampleRate(std::uint32_t rate);
    void connectOutputs();
    static int process(jack_nframes_t frames, void* self);
    static int bufferSizeChanged(jack_nframes_t frames, void* self);
    static int sampleRateChanged(jack_nframes_t rate, void* self);
    static void serverStopped(jack_status_t code, const char* reason, void* self);

    audio::VirtualAnalogSynth& synth;
    EngineLink& engine;
    JackAudioHooks hooks;
    jack_client_t* client = nullptr;
    jack_port_t* outputs[2] = {};
    bool chosen = false;
    bool connect = true;
    std::unique_ptr<float[]> interleaved;  // kMaxFrames stereo frames
    JackTransportLead transport{48000.0};  // the process callback's while the client is active
    bool active = false;                   // the process callback may run
    std::uint32_t appliedRate = 0;
    std::uint32_t nextAttempt = 0;  // SDL ticks
    int failedAttempts = 0;
    std::uint32_t retryWait = kRetryMs;
    std::uint32_t loggedBufferFrames = 0;
    // From JACK's threads to the UI thread.
    std::atomic<bool> stopped{false};
    std::atomic<std::uint32_t> serverRate{0};
    std::atomic<std::uint32_t> bufferFrames{0};
};

}  // namespace app
