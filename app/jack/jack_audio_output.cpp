// Opening, serving and closing the JACK client; the process callback.
#include "app/jack/jack_audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>

namespace app {

namespace {

constexpr const char* kPortNames[2] = {"out_left", "out_right"};

}  // namespace

JackAudioOutput::JackAudioOutput(audio::VirtualAnalogSynth& synth, EngineLink& engine,
                                 JackAudioHooks hooks)
    : synth(synth),
      engine(engine),
      hooks(hooks),
      interleaved(std::make_unique<float[]>(2 * kMaxFrames)) {}

JackAudioOutput::~JackAudioOutput() {
    close();
}

bool JackAudioOutput::start(bool connectOutputs) {
    connect = connectOutputs;
    chosen = open();
    return chosen;
}

void JackAudioOutput::stop() {
    close();
    chosen = false;
}

bool JackAudioOutput::open() {
    client = jack_client_open(kClientName, JackNoStartServer, nullptr);
    if (client == nullptr) return false;
    stopped.store(false, std::memory_order_release);
    for (int side = 0; side < 2; ++side) {
        outputs[side] = jack_port_register(client, kPortNames[side], JACK_DEFAULT_AUDIO_TYPE,
                                           JackPortIsOutput | JackPortIsTerminal, 0);
    }
    if (outputs[0] == nullptr || outputs[1] == nullptr ||
        jack_set_process_callback(client, &JackAudioOutput::process, this) != 0 ||
        jack_set_buffer_size_callback(client, &JackAudioOutput::bufferSizeChanged, this) != 0 ||
        jack_set_sample_rate_callback(client, &JackAudioOutput::sampleRateChanged, this) != 0) {
        close();
        return false;
    }
    jack_on_info_shutdown(client, &JackAudioOutput::serverStopped, this);
    bufferFrames.store(jack_get_buffer_size(client), std::memory_order_relaxed);
    serverRate.store(jack_get_sample_rate(client), std::memory_order_relaxed);
    applySampleRate(jack_get_sample_rate(client));
    // From here on the engine is the process callback's.
    engine.setLive(true);
    if (jack_activate(client) != 0) {
        close();
        return false;
    }
    active = true;
    if (connect) connectOutputs();
    return true;
}

void JackAudioOutput::close() {
    if (client == nullptr) return;
    // Closing deactivates first: the process callback has returned for good when this returns,
    // and the engine is the UI thread's again.
    jack_client_close(client);
    client = nullptr;
    outputs[0] = outputs[1] = nullptr;
    active = false;
    engine.setLive(false);
}

// While no cycle renders, so that none renders half at the old rate and half at the new: an
// active client is deactivated around the change (which drops its connections: they are made
// again as at the start).
void JackAudioOutput::applySampleRate(std::uint32_t rate) {
    if (rate == 0 || rate == appliedRate) return;
    const bool wasActive = active;
    if (wasActive) {
        jack_deactivate(client);
        active = false;
        engine.setLive(false);
    }
    appliedRate = rate;
    hooks.adoptRate(hooks.context, static_cast<std::int32_t>(rate));
    transport = JackTransportLead(static_cast<double>(rate));
    if (wasActive) {
        engine.setLive(true);
        active = jack_activate(client) == 0;
        if (!active) engine.setLive(false);
        if (active && connect) connectOutputs();
    }
}

// The first two physical playback ports; a server with one plays both sides on it.
void JackAudioOutput::connectOutputs() {
    const char** playback = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                           JackPortIsPhysical | JackPortIsInput);
    if (playback == nullptr) return;
    for (int side = 0; side < 2 && playback[0] != nullptr; ++side) {
        const char* target = playback[side == 1 && playback[1] != nullptr ? 1 : 0];
        const int result = jack_connect(client, jack_port_name(outputs[side]), target);
        if (result != 0 && result != EEXIST) {
            SDL_Log("Kelo VA: could not connect %s to %s", jack_port_name(outputs[side]), target);
        }
    }
    jack_free(playback);
}

JackAudioOutput::Change JackAudioOutput::service() {
    if (!chosen) return Change::None;
    const std::uint32_t now = SDL_GetTicks();
    if (client != nullptr && !stopped.load(std::memory_order_acquire)) {
        applySampleRate(serverRate.load(std::memory_order_relaxed));
        const std::uint32_t frames = bufferFrames.load(std::memory_order_relaxed);
        if (frames != loggedBufferFrames) {
            loggedBufferFrames = frames;
            SDL_LogDebug(SDL_LOG_CATEGORY_APPLICATION, "Kelo VA: JACK buffer of %u frames",
                         static_cast<unsigned>(frames));
        }
        return Change::None;
    }
    if (client != nullptr) {
        close();
        SDL_Log("Kelo VA: the JACK server stopped; audio is off until it answers again");
        failedAttempts = 0;
        retryWait = kRetryMs;
        nextAttempt = now + retryWait;
        return Change::Stopped;
    }
    if (static_cast<std::int32_t>(now - nextAttempt) < 0) return Change::None;
    if (open()) {
        failedAttempts = 0;
        SDL_Log("Kelo VA: audio jack at %d Hz again", static_cast<int>(appliedRate));
        return Change::Back;
    }
    failedAttempts = std::min(failedAttempts + 1, kQuickAttempts);
    retryWait = failedAttempts < kQuickAttempts ? kRetryMs : kSlowRetryMs;
    nextAttempt = now + retryWait;
    return Change::StillAway;
}

// The engine is this thread's while the client is active: the UI's changes arrive as commands, so
// nothing here waits for the UI thread; nothing below allocates, locks, logs or does I/O.
int JackAudioOutput::process(jack_nframes_t frames, void* self) {
    auto& output = *static_cast<JackAudioOutput*>(self);
    auto* left = static_cast<float*>(jack_port_get_buffer(output.outputs[0], frames));
    auto* right = static_cast<float*>(jack_port_get_buffer(output.outputs[1], frames));
    jack_position_t position;
    const jack_transport_state_t state = jack_transport_query(output.client, &position);
    float* interleaved = output.interleaved.get();
    output.transport.take(state, position, output.synth);
    for (jack_nframes_t done = 0; done < frames;) {
        const jack_nframes_t count = std::min<jack_nframes_t>(frames - done, kMaxFrames);
        output.hooks.render(output.hooks.context, interleaved, count, output.transport.leader());
        for (jack_nframes_t i = 0; i < count; ++i) {
            left[done + i] = interleaved[2 * i];
            right[done + i] = interleaved[2 * i + 1];
        }
        done += count;
    }
    return 0;
}

int JackAudioOutput::bufferSizeChanged(jack_nframes_t frames, void* self) {
    static_cast<JackAudioOutput*>(self)->bufferFrames.store(frames, std::memory_order_relaxed);
    return 0;
}

int JackAudioOutput::sampleRateChanged(jack_nframes_t rate, void* self) {
    static_cast<JackAudioOutput*>(self)->serverRate.store(rate, std::memory_order_relaxed);
    return 0;
}

void JackAudioOutput::serverStopped(jack_status_t, const char*, void* self) {
    static_cast<JackAudioOutput*>(self)->stopped.store(true, std::memory_order_release);
}

}  // namespace app
