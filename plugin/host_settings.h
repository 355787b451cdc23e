// What a plugin keeps beside the performance so that a project reopens as it was saved: the
// pattern's mode and the sequencer's run switch. They are two lines of the patch text inside the
// seal, keys the patch reader skips as unknown, so every format's restore still reads the text:
//
//     PLUGIN_PATTERN 1
//     PLUGIN_RUN 0
#pragma once

#include <string>
#include <string_view>

#include "plugin/pattern_mode.h"

namespace plugin {

struct HostSettings {
    PatternMode pattern = PatternMode::FollowHost;
    bool run = false;
};

// The patch text (ending with its newline) with the settings' lines after it.
std::string withHostSettings(std::string patch, const HostSettings& settings);

// The settings a saved text holds; a line that is absent or not one of these values leaves its
// field as it was.
void readHostSettings(std::string_view text, HostSettings& settings);

}  // namespace plugin
