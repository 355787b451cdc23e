// The failed start's line, in the log and, without a terminal, in a message box.
#include "app/shell/start_failure_notice.h"

#include <unistd.h>

namespace app {

namespace {

constexpr const char* kBoxTitle = "Kelo VA could not start";
// A message box shows its lines as they come: the line broken at words to read as a paragraph.
constexpr std::size_t kBoxLineLength = 72;

std::string brokenAtWords(const std::string& line) {
    std::string text;
    std::size_t lineStart = 0;
    std::size_t from = 0;
    while (from < line.size()) {
        std::size_t end = line.find(' ', from);
        if (end == std::string::npos) end = line.size();
        const std::string word = line.substr(from, end - from);
        if (text.size() > lineStart && text.size() - lineStart + 1 + word.size() > kBoxLineLength) {
            text += '\n';
            lineStart = text.size();
        } else if (text.size() > lineStart) {
            text += ' ';
        }
        text += word;
        from = end + 1;
    }
    return text;
}

}  // namespace

bool terminalAttached() {
    return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDERR_FILENO) == 1;
}

void tellStartFailure(const std::string& line, SDL_Window* window) {
    SDL_Log("Kelo VA initialization failed: %s", line.c_str());
    if (terminalAttached()) return;
    // The program's own window has nothing to show: the box stands alone.
    if (window != nullptr) SDL_HideWindow(window);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kBoxTitle, brokenAtWords(line).c_str(), nullptr);
}

}  // namespace app
