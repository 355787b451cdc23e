// Kelo VA entry point: one application object from start to end; exit code 1 when start-up
// fails, else what the main loop returns.
#include <memory>

#include "ui/va_app.h"

int main(int, char**) {
    // The application embeds the engine and its motion lanes: too large for the stack.
    auto app = std::make_unique<ui::VaApp>();
    if (!app->initialize()) return 1;
    return app->run();
}
