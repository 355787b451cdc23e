// The factory performances as the bundle's presets: each one loaded into an instance of the
// plugin exactly as a host's state restore loads it, and saved back as the plugin saves its state,
// so that choosing the preset loads the whole performance (its sequence too) and the preset's
// control values are the parameters that then play.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "audio/va_parameter.h"

namespace lv2 {

struct FactoryPreset {
    std::string uri;    // kPresetUriPrefix and the file's name without its number
    std::string label;  // the performance's name
    std::string state;  // the state property's text, sealed
    float values[audio::kParameterCount] = {};  // by parameter id
};

// Reads every .kva file of the folder, in name order. False, with a message, for a file the
// plugin would refuse or two that would share a URI.
bool loadFactoryPresets(const std::filesystem::path& folder, std::vector<FactoryPreset>& presets,
                        std::string& error);

// The presets' own file: each preset's label, control values and state.
void writePresetFile(std::ostream& out, const std::vector<FactoryPreset>& presets);
// The manifest's lines that let hosts find each preset before reading the preset file.
void writePresetManifest(std::ostream& out, const std::vector<FactoryPreset>& presets,
                         const std::string& presetFile);

}  // namespace lv2
