// The status screen's message line: a text and until when it shows. Every part of the program
// that tells the player something posts here; the panel reads it when it draws.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace app {

class StatusLine {
public:
    // Shows text for durationMs from now.
    void post(const std::string& message, std::uint32_t durationMs) {
        text = message;
        until = SDL_GetTicks() + durationMs;
    }
    // Shows text until the given tick; 0 leaves it to the page on the screen (it shows at once
    // where a page reads it, and never as a time-limited message).
    void hold(const std::string& message, std::uint32_t untilTick) {
        text = message;
        until = untilTick;
    }

    std::string text = "READY // PATCH MEMORY // MIDI INPUT // 48K 24BIT";
    std::uint32_t until = 0;
};

}  // namespace app
