// The tuning's lines of a patch file, written after everything else when the performance has a
// scale or a keyboard mapping: the scale's description, count and pitches, and the mapping's
// seven values and its entries, in the normalised form of the Scala files (ratios as "a/b",
// cents always with a period, unmapped keys as "x"):
//
//     SCALE 12 "1/4-comma meantone scale"
//     SCALE_PITCH 1 76.049
//     SCALE_PITCH 4 5/4
//     ...
//     MAPPING 12 0 127 60 69 440 12
//     MAPPING_KEY 0 0
//     MAPPING_KEY 1 x
//
// A performance without them plays twelve-tone equal temperament, as every file written before
// tunings existed does. They add at most 1 155 short lines.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "audio/tuning.h"

namespace formats {

// Gathers the tuning's lines as the patch reader meets them; a later line for the same item
// overrides an earlier one.
class TuningLines {
public:
    TuningLines();
    ~TuningLines();

    // Each is false for a line that cannot be taken: a count beyond audio::kMaxScalePitches, a
    // description with a control character, a pitch or an entry that does not parse. Degrees and
    // entries out of range are ignored.
    bool scale(std::int64_t count, const std::string& description);
    bool pitch(std::int64_t degree, const std::string& value);
    void mapping(const std::int32_t (&keys)[5], double referenceHz, std::int32_t octaveDegree);
    bool mappingKey(std::int64_t entry, const std::string& value);
    // The tuning the lines describe into `tuning` (when not null); false when they describe none
    // whole: a pitch of the count missing, or a mapping with a problem (audio::mappingProblem).
    bool finish(audio::Tuning* tuning) const;

private:
    struct Read;
    std::unique_ptr<Read> read;  // made at the first tuning line
    Read& made();
};

// The lines of a tuning, none for twelve-tone equal temperament.
void writeTuningLines(std::ostream& out, const audio::Tuning& tuning);

}  // namespace formats
