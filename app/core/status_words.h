// Small pieces of the texts the screens and file names show: names in upper case, as the status
// screen writes everything, and the local time stamp in exported and kept-aside file names.
#pragma once

#include <cctype>
#include <ctime>
#include <string>

namespace app {

inline std::string upperCase(std::string text) {
    for (char& byte : text)
        byte = static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
    return text;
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
