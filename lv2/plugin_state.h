// The LV2 State interface: the whole performance saved as the patch file's text under one key,
// and restored through the patch reader's checked load.
#pragma once

#include <string_view>

#include <lv2/state/state.h>

#include "formats/patch_file.h"

namespace plugin {

// Parses a saved performance into contents. True only for a whole one: its seal kept when it has
// one (state_seal.h); then the patch header first, the bounds of a patch file, a version this
// program reads, every line read to the end of the text, the text ending with its last line's
// newline, and a name, tempo, length and every parameter in it, as the patch writer always
// writes them.
bool parseSavedPerformance(std::string_view text, formats::PatchContents& contents);

const LV2_State_Interface* stateInterface();

}  // namespace plugin
