// Writing a performance for a save, and reading one the plugin saved with the checks every plugin
// format's restore makes before anything changes. Free of any plugin format's headers, so every
// format shares it.
#pragma once

#include <string>
#include <string_view>

#include "formats/patch_file.h"

namespace plugin {

// Parses a saved performance into contents. True only for a whole one: its seal kept when it has
// one (state_seal.h); then the patch header first, the bounds of a patch file, a version this
// program reads, every line read to the end of the text, the text ending with its last line's
// newline, and a name, tempo, length and every parameter in it, as the patch writer always
// writes them.
bool parseSavedPerformance(std::string_view text, formats::PatchContents& contents);

// A performance as the patch writer writes it, for a save.
std::string savedPerformanceText(const formats::PatchContents& contents);

}  // namespace plugin
