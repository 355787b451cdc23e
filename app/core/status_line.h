// The status screen's message line: a text and until when it shows. Every part of the program
// that tells the player something posts here; the panel reads it when it draws.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "panel/screen_text.h"

namespace app {

class StatusLine {
public:
    // Shows text for durationMs from now, or for as long as a message wider than the screen
    // takes to scroll to its end.
    void post(const std::string& message, std::uint32_t durationMs) {
        text = message;
        since = SDL_GetTicks();
        until = since + std::max(durationMs, panel::messageReadingMs(message));
    }
    // Shows text until the given tick; 0 leaves it to the page on the screen (it shows at once
    // where a page reads it, and never as a time-limited message).
    void hold(const std::string& message, std::uint32_t untilTick) {
        text = message;
        since = SDL_GetTicks();
        until = untilTick;
    }

    std::string text = "READY";
    std::uint32_t since = 0;  // when it was posted: a wide message scrolls from then on
    std::uint32_t until = 0;
};

}  // namespace app
