// Reading the session file's text: its own lines first, then the performance it holds.
#include "formats/session_file.h"

#include <locale>
#include <sstream>

namespace formats {

namespace {

// The session's own lines: its header first, exactly one SLOT line with 1..16, a patch header
// somewhere and END last. Anything else is not a complete session of this program.
bool readSessionLines(const std::string& text, int& slot) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    std::string line;
    if (!std::getline(in, line) ||
        line != std::string(kSessionHeader) + " " + std::to_string(kSessionVersion)) {
        return false;
    }
    int slots = 0;
    bool patch = false;
    std::string last;
    while (std::getline(in, line)) {
        if (line.rfind("SLOT ", 0) == 0) {
            std::istringstream fields(line.substr(5));
            fields.imbue(std::locale::classic());
            int number = 0;
            if (!(fields >> number) || number < 1 || number > kSessionSlots) return false;
            slot = number - 1;
            ++slots;
        } else if (line.rfind("KELO_VA_PATCH ", 0) == 0) {
            patch = true;
        }
        if (!line.empty()) last = line;
    }
    return slots == 1 && patch && last == kSessionEnd;
}

}  // namespace

bool parseSession(const std::string& text, PatchContents& contents, int& slot) {
    int storedSlot = 0;
    if (!readSessionLines(text, storedSlot)) return false;
    std::istringstream in(text);
    if (parsePatch(in, contents) != PatchReadResult::Loaded) return false;
    slot = storedSlot;
    return true;
}

}  // namespace formats
