#include "app/jack/jack_recovery.h"

namespace app {

namespace {

constexpr std::uint32_t kReturnedMs = 2500;

}  // namespace

void JackRecovery::follow(JackAudioOutput::Change change, std::uint32_t retryWaitMs) {
    using Change = JackAudioOutput::Change;
    if (change == Change::None) return;
    if (change == Change::Stopped && ports.throughJack()) {
        // The clients died with the server. They are closed now: the JACK library cannot close
        // them once a client of a new server has opened in this process.
        clock.stopOutput();
        const std::lock_guard<std::mutex> lock(appMutex);
        ports.release();
        reopenMidi = true;
    }
    if (change == Change::Back) {
        // The audio thread only polls the MIDI rings, which stay in place. The own port opens
        // first; the main loop's device check connects an input again.
        const bool midiBack = reopenMidi && ports.reopenService();
        reopenMidi = false;
        const std::lock_guard<std::mutex> lock(appMutex);
        if (midiBack) ports.markReady();
        status.post("JACK BACK // AUDIO ON", kReturnedMs);
        return;
    }
    // Posted again at every attempt, so that it shows until the server returns.
    const std::lock_guard<std::mutex> lock(appMutex);
    status.post("JACK STOPPED // AUDIO OFF", retryWaitMs + 500);
}

}  // namespace app
