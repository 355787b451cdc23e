// ALSA's error handler and JACK's error and information functions, sent to SDL's log at debug
// level. The text is formatted only when debug messages are shown.
#include "app/core/library_messages.h"

#include <SDL.h>
#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <string>

namespace app {

namespace {

// SDL's priorities rise with severity, so a threshold at debug or at the lower verbose level
// passes.
bool debugShown() {
    return SDL_LogGetPriority(SDL_LOG_CATEGORY_APPLICATION) <= SDL_LOG_PRIORITY_DEBUG;
}

void alsaMessage(const char* file, int line, const char* function, int error, const char* format,
                 ...) {
    if (!debugShown()) return;
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    // Cuts a longer message to 511 characters plus the terminator.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // A zero error code leaves out both the colon and the error text.
    SDL_LogDebug(SDL_LOG_CATEGORY_APPLICATION, "ALSA: %s (%s:%d %s)%s%s", text,
                 file != nullptr ? file : "?", line, function != nullptr ? function : "?",
                 error != 0 ? ": " : "", error != 0 ? snd_strerror(error) : "");
}

void jackMessage(const char* text) {
    if (!debugShown()) return;
    SDL_LogDebug(SDL_LOG_CATEGORY_APPLICATION, "JACK: %s", text != nullptr ? text : "");
}

}  // namespace

// collected is declared before previous, so it exists when std::cerr is pointed at its buffer;
// rdbuf returns the old buffer for the destructor. Only the source pointer is kept, so its text
// must outlive this object.
StandardErrorToLog::StandardErrorToLog(const char* source)
    : source(source), previous(std::cerr.rdbuf(collected.rdbuf())) {}

StandardErrorToLog::~StandardErrorToLog() {
    // Must come before the members are destroyed, or std::cerr would keep writing into a dead
    // buffer.
    std::cerr.rdbuf(previous);
    std::istringstream lines(collected.str());
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty())
            SDL_LogDebug(SDL_LOG_CATEGORY_APPLICATION, "%s: %s", source, line.c_str());
    }
}

void routeLibraryMessagesToLog() {
    snd_lib_error_set_handler(&alsaMessage);
    // Errors and notices share one handler, so the log doesn't tell them apart.
    jack_set_error_function(&jackMessage);
    jack_set_info_function(&jackMessage);
}

}  // namespace app
