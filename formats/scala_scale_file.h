// The Scala scale file (.scl): lines starting with '!' are comments; the first other line
// describes the scale (it may be empty), the next gives the number of pitches, and each pitch
// follows on a line of its own, as a ratio ("3/2", or "2" for 2/1) or, when it holds a period, in
// cents ("701.955"). The 1/1 is implicit; the last pitch is the period (the octave) after which
// the scale repeats. Anything after a value on its line is ignored.
//
// Refused with the line and the reason: a count or pitch that does not parse, a negative or zero
// ratio, a zero denominator, a ratio's term above 2^64 − 1, cents beyond ±100 000, more pitches
// than audio::kMaxScalePitches, fewer pitch lines than the count, further values after them, and
// files that are empty, binary or larger than scala::kMaxFileBytes. Descriptions longer than
// audio::kMaxScaleDescriptionBytes are cut.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "audio/tuning.h"

namespace formats {

// Parses a scale; true with the scale filled in, else false with the reason in `error`
// ("line 7: a ratio's denominator is 0") and the scale as it was.
bool parseScalaScale(std::string_view text, audio::Scale& scale, std::string& error);
// Reads and parses a file, bounded in size; the reason names no path (the caller knows it).
bool readScalaScaleFile(const std::filesystem::path& path, audio::Scale& scale, std::string& error);
// The scale as a file in the normalised form that parseScalaScale reads back to the same scale:
// no comments, ratios as "a/b", cents always with a period.
std::string scalaScaleText(const audio::Scale& scale);
// Why a description cannot stand on a scale file's line (a byte below the space other than the
// tab), or nullptr.
const char* descriptionProblem(std::string_view description);

}  // namespace formats
