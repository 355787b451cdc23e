// The one line a musician reads when no audio output opens: what was tried, what went wrong and
// what to do about it.
#pragma once

#include <string>

namespace app {

// driver: the audio driver that was tried (empty when none could even start); error: the audio
// library's own words; chosen: whether the driver was named by the user (SDL_AUDIODRIVER).
std::string audioStartFailure(const std::string& driver, const std::string& error, bool chosen);

// JACK was asked for (--audio jack) and no server answered; server: the name it was asked by
// (JACK_DEFAULT_SERVER), empty for the default one.
std::string jackStartFailure(const std::string& server);

}  // namespace app
