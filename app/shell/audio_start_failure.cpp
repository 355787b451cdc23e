// Advice for a start without sound: the library's message alone names no way out.
#include "app/shell/audio_start_failure.h"

namespace app {

// Driver "alsa" with error "busy" gives "no audio output could be opened (tried alsa: busy). " and
// then the advice. An empty error leaves out the colon as well.
std::string audioStartFailure(const std::string& driver, const std::string& error, bool chosen) {
    std::string line = "no audio output could be opened (";
    line += driver.empty() ? std::string("no audio driver started") : "tried " + driver;
    if (!error.empty()) line += ": " + error;
    line += "). ";
    // Someone who named a driver is told to check or unset it; anyone else is told how to get one.
    if (chosen) {
        line +=
            "Check the output chosen with SDL_AUDIODRIVER and AUDIODEV, or unset them to use "
            "the desktop's sound server.";
    } else {
        line +=
            "Start a sound server (PipeWire or PulseAudio), or choose an ALSA device with "
            "SDL_AUDIODRIVER=alsa AUDIODEV=hw:0 (aplay -l lists them).";
    }
    return line;
}

// The parentheses around the conditional matter, since + binds tighter than ?:.
std::string jackStartFailure(const std::string& server) {
    return "no JACK server is running (asked for with --audio jack; server \"" +
           (server.empty() ? std::string("default") : server) +
           "\"). Start the JACK server first (jackd -d alsa), or leave out '--audio jack' to "
           "play through the desktop's sound output.";
}

}  // namespace app
