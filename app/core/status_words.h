// Small pieces of the texts the screens and file names show: names in upper case, as the status
// screen writes everything, and the local time stamp in exported and kept-aside file names.
#pragma once

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace app {

inline std::string upperCase(std::string text) {
    for (char& byte : text)
        byte = static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
    return text;
}

// A file's path as the screen shows it: in upper case, the home folder written "~".
inline std::string shownPath(const std::filesystem::path& path) {
    std::string text = path.lexically_normal().string();
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        std::string prefix = std::filesystem::path(home).lexically_normal().string();
        if (!prefix.empty() && prefix.back() != '/') prefix += '/';
        if (text.rfind(prefix, 0) == 0) text = "~/" + text.substr(prefix.size());
    }
    return upperCase(text);
}

// "20261215-093000", the local time now.
inline std::string timeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

}  // namespace app
