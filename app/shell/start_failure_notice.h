// How a failed start reaches a musician. The log line always goes out; where no terminal shows it
// (standard input or standard error is not a terminal, as for a program started from the
// desktop's menu) the same line also comes up in a message box, which the program waits on
// before it ends.
#pragma once

#include <SDL.h>

#include <string>

namespace app {

// Whether the program runs in a terminal a person reads: standard input and error both are one.
bool terminalAttached();

// Logs "Kelo VA initialization failed: " and the line; without a terminal, hides the program's
// window (null when there is none), shows the line in a message box and returns once the box is
// closed.
void tellStartFailure(const std::string& line, SDL_Window* window);

}  // namespace app
