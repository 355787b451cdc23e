// A step's note in a plugin's saved state, whose text holds a line "S step note velocity" for
// every step.
#pragma once

#include <sstream>
#include <string>

namespace editor_test {

// The note saved on the step, or −2 when the state has no line for it.
inline int savedStepNote(const std::string& state, int step) {
    std::istringstream in(state);
    std::string line;
    const std::string key = "S " + std::to_string(step) + " ";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::stoi(line.substr(key.size()));
    }
    return -2;
}

}  // namespace editor_test
