// settings.txt: a few on/off switches, read once at start-up.
#include "app/files/preferences.h"

#include <cstdlib>
#include <sstream>

#include "app/files/program_files.h"
#include "formats/bounded_file.h"

namespace app {

namespace {

constexpr std::size_t kLargestFile = 64 * 1024;

// The carriage return is in the set so that files with CRLF line ends read the same. Text of
// nothing but blanks gives an empty string.
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// At most the first kLargestFile bytes of the file, or nothing when it cannot be read.
std::string boundedText(const std::filesystem::path& path) {
    std::string text;
    if (!formats::readFileHead(path, kLargestFile, text)) text.clear();
    return text;
}

// The value of KEY="value" in user-dirs.dirs, with $HOME expanded.
std::string userDirectory(const std::string& text, const std::string& key,
                          const std::string& home) {
    // The first line that has the key and an absolute path wins; a line with a relative or empty
    // value is passed over and the search goes on.
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = trimmed(line);
        // The length test keeps one quote from serving as both the opening and the closing one:
        // XDG_MUSIC_DIR=" has 15 characters and ends in a quote, but at least 16 are needed.
        if (line.rfind(key + "=\"", 0) != 0 || line.size() < key.size() + 3 || line.back() != '"')
            continue;
        std::string value = line.substr(key.size() + 2, line.size() - key.size() - 3);
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        if (!value.empty() && value[0] == '/') return value;
    }
    return {};
}

}  // namespace

std::filesystem::path Preferences::filePath() {
    return configFilePath("settings.txt");
}

Preferences Preferences::read(const std::filesystem::path& path,
                              std::vector<std::string>* problems) {
    Preferences preferences;
    // Ties a name in the file to its member, so a new switch needs only a member and a row in the
    // table below.
    struct Switch {
        const char* name;
        bool Preferences::*member;
    };
    const Switch switches[] = {
        {"knob-wheel", &Preferences::knobWheel},
        {"knob-double-click", &Preferences::knobDoubleClick},
        {"ctrl-q-quits", &Preferences::controlQQuits},
        {"ctrl-z-undoes", &Preferences::controlZUndoes},
        {"octave-keys", &Preferences::octaveKeys},
        {"exports-in-music", &Preferences::exportsInMusic},
    };
    std::istringstream lines(boundedText(path));
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines are counted too, so the number in a problem is the one an editor
        // shows.
        ++number;
        // A # starts a comment anywhere in the line: "knob-wheel = on # fine" is read as
        // "knob-wheel = on". Without one, find gives npos and the whole line is kept.
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        // A line without = becomes a name with an empty value, which the check below reports.
        const std::size_t equals = line.find('=');
        const std::string name = trimmed(line.substr(0, equals));
        const std::string value =
            equals == std::string::npos ? "" : trimmed(line.substr(equals + 1));
        const Switch* found = nullptr;
        for (const Switch& candidate : switches) {
            if (name == candidate.name) found = &candidate;
        }
        // The match is exact, so "On" or "yes" is reported and the switch keeps the value it had.
        if (found == nullptr || (value != "on" && value != "off")) {
            if (problems != nullptr) {
                problems->push_back("line " + std::to_string(number) + ": " + line.substr(0, 80));
            }
            continue;
        }
        // When a name appears more than once, the last valid line decides.
        preferences.*(found->member) = value == "on";
    }
    return preferences;
}

std::filesystem::path userMusicFolder() {
    const char* homeVariable = std::getenv("HOME");
    const std::string home = homeVariable != nullptr ? homeVariable : "";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG convention asks.
    const std::filesystem::path configFolder = config != nullptr && config[0] == '/'
                                                   ? std::filesystem::path(config)
                                                   : std::filesystem::path(home) / ".config";
    const std::string music =
        userDirectory(boundedText(configFolder / "user-dirs.dirs"), "XDG_MUSIC_DIR", home);
    if (!music.empty()) return music;
    return std::filesystem::path(home) / "Music";
}

}  // namespace app
