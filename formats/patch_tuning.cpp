// Writing and gathering the tuning's lines of a patch file. The values go through the Scala
// readers' own parsers, so a patch holds no tuning that the files could not.
#include "formats/patch_tuning.h"

#include <algorithm>

#include "formats/patch_file.h"
#include "formats/scala_scale_file.h"
#include "formats/scala_text.h"

namespace formats {

// What the lines have said so far. The given flags tell a pitch that arrived from one still at its
// default, which finish needs to find gaps.
struct TuningLines::Read {
    bool hasScale = false;
    audio::Scale scale;
    bool given[audio::kMaxScalePitches] = {};
    bool hasMapping = false;
    audio::KeyboardMapping mapping;

    // Entries start unmapped, so one without a MAPPING_KEY line plays nothing instead of falling
    // to degree 0.
    Read() { std::fill(std::begin(mapping.degrees), std::end(mapping.degrees), kUnmapped); }
    static constexpr std::int32_t kUnmapped = audio::KeyboardMapping::kUnmapped;
};

TuningLines::TuningLines() = default;
TuningLines::~TuningLines() = default;

// A null read is how finish knows that no tuning line was taken, so callers come here only once
// their line is accepted.
TuningLines::Read& TuningLines::made() {
    if (!read) read = std::make_unique<Read>();
    return *read;
}

bool TuningLines::scale(std::int64_t count, const std::string& description) {
    // Checked before the narrowing cast below, and because finish uses the count as the end of its
    // walk over given. Zero is allowed.
    if (count < 0 || count > audio::kMaxScalePitches) return false;
    if (descriptionProblem(description) != nullptr) return false;
    Read& r = made();
    r.hasScale = true;
    r.scale.count = static_cast<std::int32_t>(count);
    r.scale.setDescription(description);
    return true;
}

bool TuningLines::pitch(std::int64_t degree, const std::string& value) {
    audio::ScalePitch parsed;
    std::string why;
    // Parsed before the degree is looked at, so a malformed value damages the file even on a
    // degree that would be ignored.
    if (!scala::parsePitch(value, parsed, why)) return false;
    if (degree < 1 || degree > audio::kMaxScalePitches) return true;
    Read& r = made();
    // Degrees count from 1 and the array from 0: "SCALE_PITCH 4 5/4" fills pitches[3]. The SCALE
    // line need not have come first.
    r.scale.pitches[degree - 1] = parsed;
    r.given[degree - 1] = true;
    return true;
}

void TuningLines::mapping(const std::int32_t (&keys)[5], double referenceHz,
                          std::int32_t octaveDegree) {
    Read& r = made();
    // Stored unchecked: the seven values and the entries are judged together in finish, once all
    // lines are in.
    r.hasMapping = true;
    r.mapping.size = keys[0];
    r.mapping.firstKey = keys[1];
    r.mapping.lastKey = keys[2];
    r.mapping.middleKey = keys[3];
    r.mapping.referenceKey = keys[4];
    r.mapping.referenceHz = referenceHz;
    r.mapping.octaveDegree = octaveDegree;
}

bool TuningLines::mappingKey(std::int64_t entry, const std::string& value) {
    // Stays so for "x", which therefore also undoes an earlier degree for the same entry.
    std::int32_t degree = Read::kUnmapped;
    if (value != "x" && value != "X") {
        std::int64_t number = 0;
        std::string why;
        if (!scala::parseInteger(value, -audio::kMaxScaleDegree, audio::kMaxScaleDegree,
                                 "the degree", number, why)) {
            return false;
        }
        degree = static_cast<std::int32_t>(number);
    }
    if (entry < 0 || entry >= audio::kMaxMappingSize) return true;
    made().mapping.degrees[entry] = degree;
    return true;
}

bool TuningLines::finish(audio::Tuning* tuning) const {
    if (!read) {
        // Clears whatever the caller's tuning held before, so an older scale or mapping does not
        // linger.
        if (tuning != nullptr) tuning->set(nullptr, nullptr);
        return true;
    }
    const Read& r = *read;
    // Looks at the first count flags only: pitches beyond the count do no harm, and a count of 0
    // passes with none. Pitches without a SCALE line are dropped.
    if (r.hasScale && !std::all_of(r.given, r.given + r.scale.count, [](bool g) { return g; })) {
        return false;
    }
    if (r.hasMapping && audio::mappingProblem(r.mapping) != nullptr) return false;
    // Reached only when both parts hold, so a false result leaves the caller's tuning untouched.
    if (tuning != nullptr) {
        tuning->set(r.hasScale ? &r.scale : nullptr, r.hasMapping ? &r.mapping : nullptr);
    }
    return true;
}

void writeTuningLines(std::ostream& out, const audio::Tuning& tuning) {
    if (tuning.hasScale) {
        const audio::Scale& scale = tuning.scale;
        out << "SCALE " << scale.count << ' ' << quotedName(std::string(scale.descriptionText()))
            << '\n';
        for (int degree = 1; degree <= scale.count; ++degree)
            out << "SCALE_PITCH " << degree << ' ' << scala::pitchText(scale.pitches[degree - 1])
                << '\n';
    }
    if (tuning.hasMapping) {
        const audio::KeyboardMapping& m = tuning.mapping;
        out << "MAPPING " << m.size << ' ' << m.firstKey << ' ' << m.lastKey << ' ' << m.middleKey
            << ' ' << m.referenceKey << ' ' << scala::exactDecimal(m.referenceHz) << ' '
            << m.octaveDegree << '\n';
        // Entries from size upward are not written; on reading they come back as unmapped.
        for (int entry = 0; entry < m.size; ++entry)
            out << "MAPPING_KEY " << entry << ' ' << scala::degreeText(m.degrees[entry]) << '\n';
    }
}

}  // namespace formats
