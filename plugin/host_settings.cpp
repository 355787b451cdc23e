// The settings' lines, written and found among the lines of a saved text.
#include "plugin/host_settings.h"

#include <iterator>

namespace plugin {

namespace {

// Stores the two settings as lines of a fixed key and one digit, appended after the patch text.
// Reading walks the whole text line by line and tries both keys on each, so the lines may stand
// anywhere and the last valid one wins. The trailing space belongs to the key.
constexpr std::string_view kPatternKey = "PLUGIN_PATTERN ";
constexpr std::string_view kRunKey = "PLUGIN_RUN ";

// The one-digit value of a line `key` digit, or -1.
int digitAfter(std::string_view line, std::string_view key) {
    // The exact length rejects longer numbers: "PLUGIN_RUN 12" gives -1, not 1.
    if (line.size() != key.size() + 1 || line.substr(0, key.size()) != key) return -1;
    const char digit = line.back();
    return digit >= '0' && digit <= '9' ? digit - '0' : -1;
}

}  // namespace

std::string withHostSettings(std::string patch, const HostSettings& settings) {
    patch.append(kPatternKey);
    patch.push_back(static_cast<char>('0' + static_cast<int>(settings.pattern)));
    patch.push_back('\n');
    patch.append(kRunKey);
    patch.push_back(settings.run ? '1' : '0');
    patch.push_back('\n');
    return patch;
}

void readHostSettings(std::string_view text, HostSettings& settings) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a newline must empty the text here, since npos + 1 wraps to 0 and
        // the loop would never end.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const int pattern = digitAfter(line, kPatternKey);
        if (pattern >= 0 && pattern < static_cast<int>(std::size(kPatternModeNames)))
            settings.pattern = static_cast<PatternMode>(pattern);
        const int run = digitAfter(line, kRunKey);
        if (run == 0 || run == 1) settings.run = run == 1;
    }
}

}  // namespace plugin
