// Reading the desktop's words for its scale.
#include "panel/desktop_scale.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace panel {

namespace {

// The dots per inch of a screen of ordinary density, the desktop's scale 1.
constexpr float kOrdinaryDpi = 96.0f;
// Monitors that claim a size outside this range claim a wrong one (projectors, televisions,
// virtual displays without one).
constexpr float kLeastDpi = 50.0f;
constexpr float kMostDpi = 600.0f;
constexpr float kMostScale = 8.0f;

// A scale written as a number, when it is a sensible one.
bool readScale(const char* text, float& scale) {
    if (text == nullptr || text[0] == '\0') return false;
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    if (end == text || !(value >= 0.5f && value <= kMostScale)) return false;
    scale = value;
    return true;
}

}  // namespace

float scaleFromSettings(const char* gdkScale, const char* qtScaleFactor,
                        const std::string& xResources, float monitorDpi) {
    float scale = 1.0f;
    if (readScale(gdkScale, scale) || readScale(qtScaleFactor, scale)) return scale;
    std::istringstream lines(xResources);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Xft.dpi:", 0) != 0) continue;
        const float dpi = std::strtof(line.c_str() + 8, nullptr);
        if (dpi >= kLeastDpi && dpi <= kMostDpi) return dpi / kOrdinaryDpi;
    }
    if (monitorDpi >= kLeastDpi && monitorDpi <= kMostDpi) return monitorDpi / kOrdinaryDpi;
    return 1.0f;
}

int panelMultiple(float scale) {
    if (!(scale >= 1.5f)) return 1;
    return static_cast<int>(std::lround(std::fmin(scale, kMostScale)));
}

}  // namespace panel
