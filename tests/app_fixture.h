// Helpers for tests that drive the application object without a window.
#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "app/shell/va_app.h"

// Ticks count from their first use, and a tick of 0 means "none" to several time-outs, so the
// clock is started and moved on a little before the application is made.
inline std::unique_ptr<app::VaApp> makeApp() {
    SDL_GetTicks();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return std::make_unique<app::VaApp>();
}

inline SDL_KeyboardEvent keyEvent(SDL_Scancode scancode, Uint16 mod = KMOD_NONE,
                                  bool repeat = false) {
    SDL_KeyboardEvent event{};
    event.keysym.scancode = scancode;
    event.keysym.mod = mod;
    event.repeat = repeat ? 1 : 0;
    return event;
}
