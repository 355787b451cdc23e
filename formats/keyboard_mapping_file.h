// The Scala keyboard mapping file (.kbm): after comments ('!'), one value a line: the size of the
// repeating pattern (0 for a linear mapping, which maps key after key onto degree after degree),
// the first and last key to retune, the middle key (which plays the pattern's first entry), the
// reference key and the frequency it plays, the scale degree of the formal octave (what one
// pattern further up adds), then the pattern's entries: a scale degree per key, or 'x' for a key
// that plays nothing. Entries left out at the end are 'x'. Anything after a value on its line is
// ignored.
//
// Refused with the line and the reason: a value that does not parse or lies out of its range
// (keys 0..127, a size up to audio::kMaxMappingSize, degrees within ±audio::kMaxScaleDegree, a
// frequency above 0 and at most 1 MHz), the first key above the last, an unmapped reference key,
// a missing or empty line among the values, more entries than the size, and files that are empty,
// binary or larger than scala::kMaxFileBytes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "audio/tuning.h"

namespace formats {

// Parses a mapping; true with the mapping filled in, else false with the reason in `error`
// ("line 12: the reference key 69 is unmapped") and the mapping as it was.
bool parseKeyboardMapping(std::string_view text, audio::KeyboardMapping& mapping,
                          std::string& error);
// Reads and parses a file, bounded in size; the reason names no path.
bool readKeyboardMappingFile(const std::filesystem::path& path, audio::KeyboardMapping& mapping,
                             std::string& error);
// The mapping as a file in the normalised form that parseKeyboardMapping reads back to the same
// mapping: the seven values and every entry of the pattern, without comments.
std::string keyboardMappingText(const audio::KeyboardMapping& mapping);

}  // namespace formats
