// The checks of a saved performance: its seal, then its patch text read whole.
#include "plugin/saved_performance.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "plugin/state_seal.h"

namespace plugin {

namespace {

constexpr std::string_view kHeader = "KELO_VA_PATCH ";

// The checks of a saved performance's patch text.
bool parsePatchText(std::string_view text, formats::PatchContents& contents) {
    if (text.size() > formats::kMaxPatchFileBytes) return false;
    if (text.substr(0, kHeader.size()) != kHeader || text.back() != '\n') return false;
    if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >
        formats::kMaxPatchFileLines) {
        return false;
    }
    std::istringstream in{std::string(text)};
    // A line that cannot be taken fails the whole reading.
    if (formats::parsePatch(in, contents) != formats::PatchReadResult::Loaded) return false;
    // A saved performance names everything the patch writer writes.
    return contents.hasName && contents.hasTempo && contents.hasLength &&
           std::all_of(std::begin(contents.hasParameter), std::end(contents.hasParameter),
                       [](bool has) { return has; });
}

}  // namespace

std::string savedPerformanceText(const formats::PatchContents& contents) {
    std::ostringstream out;
    formats::writePatch(out, contents);
    return out.str();
}

bool parseSavedPerformance(std::string_view text, formats::PatchContents& contents) {
    std::string patch;
    switch (openState(text, patch)) {
        case StateSeal::Whole:
            return parsePatchText(patch, contents);
        case StateSeal::Absent:
            return parsePatchText(text, contents);
        case StateSeal::Broken:
            break;
    }
    return false;
}

}  // namespace plugin
