// Kelo VA entry point: one application object from start to end; exit code 1 when start-up
// fails or the program stops on an error, else what the main loop returns.
#include <csignal>
#include <exception>
#include <memory>

#include "ui/va_app.h"

int main(int, char**) {
    // A file-size limit makes a write fail instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // The application embeds the engine and its motion lanes: too large for the stack. It lives
    // outside the guard below, so its destructor (which saves a held recording) always runs.
    auto app = std::make_unique<ui::VaApp>();
    try {
        if (!app->initialize()) return 1;
        return app->run();
    } catch (const std::exception& error) {
        SDL_Log("Kelo VA stopped on an error: %s", error.what());
    } catch (...) {
        SDL_Log("Kelo VA stopped on an unknown error");
    }
    return 1;
}
