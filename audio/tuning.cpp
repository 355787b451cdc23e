// Working out what each key plays from a scale and a keyboard mapping, the way the mapping's
// octave extension defines it: key k plays the degree its pattern entry names, plus a formal
// octave for every whole pattern between it and the middle key; a degree d of a scale of n
// pitches is its (d mod n)th pitch plus floor(d / n) periods. The reference key then fixes the
// frequency of the whole.
#include "audio/tuning.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace audio {

namespace {

constexpr double kEqualStepCents = 100.0;
constexpr double kCentsPerNote = 100.0;

// Floor division and its remainder, for any sign of the dividend (the divisor is positive).
std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

// The pitch of a scale degree in cents above the 1/1 (twelve-tone equal temperament without a
// scale). Degrees are bounded by the mapping's bounds, so nothing here overflows.
double degreeCents(const Tuning& tuning, std::int64_t degree) {
    if (!tuning.hasScale) return kEqualStepCents * static_cast<double>(degree);
    const std::int64_t count = tuning.scale.count;
    if (count == 0) return 0.0;  // the 1/1 alone
    const std::int64_t periods = floorDivide(degree, count);
    const std::int64_t step = degree - periods * count;
    const double period = tuning.scale.pitches[count - 1].cents;
    const double within = step == 0 ? 0.0 : tuning.scale.pitches[step - 1].cents;
    return static_cast<double>(periods) * period + within;
}

// The degree a key plays under the mapping; false for an unmapped key.
bool keyDegree(const KeyboardMapping& mapping, int key, std::int64_t& degree) {
    const std::int64_t offset = key - mapping.middleKey;
    if (mapping.size == 0) {
        degree = offset;
        return true;
    }
    const std::int64_t patterns = floorDivide(offset, mapping.size);
    const std::int64_t entry = mapping.degrees[offset - patterns * mapping.size];
    if (entry == KeyboardMapping::kUnmapped) return false;
    degree = entry + patterns * mapping.octaveDegree;
    return true;
}

bool validKey(std::int32_t key) {
    return key >= 0 && key < kTuningKeys;
}

bool boundedDegree(std::int32_t degree) {
    return degree >= -kMaxScaleDegree && degree <= kMaxScaleDegree;
}

}  // namespace

void Scale::setDescription(std::string_view text) {
    const std::size_t bytes = std::min({text.size(), kMaxScaleDescriptionBytes, text.find('\0')});
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(bytes), description);
    description[bytes] = '\0';
}

const char* mappingProblem(const KeyboardMapping& m) {
    if (m.size < 0 || m.size > kMaxMappingSize) return "the size of the map is out of range";
    if (!validKey(m.firstKey) || !validKey(m.lastKey) || !validKey(m.middleKey) ||
        !validKey(m.referenceKey)) {
        return "a key is outside 0..127";
    }
    if (m.firstKey > m.lastKey) return "the first key to retune lies above the last";
    if (!(m.referenceHz > 0.0 && m.referenceHz <= kMaxReferenceHz)) {
        return "the reference frequency is not above 0 and at most 1000000 Hz";
    }
    if (!boundedDegree(m.octaveDegree)) return "the formal octave's degree is out of range";
    for (int entry = 0; entry < m.size; ++entry) {
        if (m.degrees[entry] != KeyboardMapping::kUnmapped && !boundedDegree(m.degrees[entry])) {
            return "a mapped degree is out of range";
        }
    }
    std::int64_t degree = 0;
    if (!keyDegree(m, m.referenceKey, degree)) return "the reference key is unmapped";
    return nullptr;
}

const char* scaleProblem(const Scale& scale) {
    if (scale.count < 0 || scale.count > kMaxScalePitches) return "the count is out of range";
    for (int index = 0; index < scale.count; ++index) {
        const ScalePitch& pitch = scale.pitches[index];
        if (!(std::fabs(pitch.cents) <= kMaxPitchCents)) return "a pitch is out of range";
        if ((pitch.numerator == 0) != (pitch.denominator == 0)) return "a ratio has a zero term";
    }
    return nullptr;
}

double KeyPitches::frequency(int key) const {
    const int k = std::clamp(key, 0, kTuningKeys - 1);
    return 440.0 * std::exp2((static_cast<double>(note[k]) - 69.0) / 12.0);
}

float noteOfFrequency(double hz, float fallback) {
    if (!(hz > 0.0) || !std::isfinite(hz)) return fallback;
    const double note = 69.0 + 12.0 * std::log2(hz / 440.0);
    return static_cast<float>(std::clamp(note, double(kLowestKeyNote), double(kHighestKeyNote)));
}

void Tuning::set(const Scale* newScale, const KeyboardMapping* newMapping) {
    hasScale = newScale != nullptr;
    hasMapping = newMapping != nullptr;
    if (!hasScale) {
        scale.description[0] = '\0';
        scale.count = 0;
    } else if (newScale != &scale) {
        std::memcpy(scale.description, newScale->description, sizeof scale.description);
        scale.count = std::clamp(newScale->count, 0, kMaxScalePitches);
        std::copy(newScale->pitches, newScale->pitches + scale.count, scale.pitches);
    }
    mapping = hasMapping ? KeyboardMapping(*newMapping) : KeyboardMapping{};
    keys = KeyPitches{};
    if ((hasScale && scaleProblem(scale) != nullptr) || mappingProblem(mapping) != nullptr) {
        return;
    }
    std::int64_t referenceDegree = 0;
    keyDegree(mapping, mapping.referenceKey, referenceDegree);
    const double referenceCents = degreeCents(*this, referenceDegree);
    // 69 + 12 log2(f / 440), exactly 69 for A 440 Hz, so that twelve equal steps of 100 cents
    // under the standard mapping give every key its own note number exactly.
    const double referenceNote = 69.0 + 12.0 * std::log2(mapping.referenceHz / 440.0);
    for (int key = mapping.firstKey; key <= mapping.lastKey; ++key) {
        std::int64_t degree = 0;
        if (!keyDegree(mapping, key, degree)) {
            keys.plays[key] = false;
            continue;
        }
        const double note =
            referenceNote + (degreeCents(*this, degree) - referenceCents) / kCentsPerNote;
        keys.note[key] =
            static_cast<float>(std::clamp(note, double(kLowestKeyNote), double(kHighestKeyNote)));
    }
}

void copyTuning(const Tuning& from, Tuning& to) {
    if (&from == &to) return;
    to.hasScale = from.hasScale;
    std::memcpy(to.scale.description, from.scale.description, sizeof to.scale.description);
    to.scale.count = std::clamp(from.scale.count, 0, kMaxScalePitches);
    std::copy(from.scale.pitches, from.scale.pitches + to.scale.count, to.scale.pitches);
    to.hasMapping = from.hasMapping;
    to.mapping = from.mapping;
    to.keys = from.keys;
}

bool sameTuning(const Tuning& a, const Tuning& b) {
    if (a.hasScale != b.hasScale || a.hasMapping != b.hasMapping) return false;
    if (a.hasScale) {
        if (a.scale.descriptionText() != b.scale.descriptionText()) return false;
        if (a.scale.count != b.scale.count) return false;
        for (int index = 0; index < a.scale.count; ++index) {
            const ScalePitch& p = a.scale.pitches[index];
            const ScalePitch& q = b.scale.pitches[index];
            if (p.cents != q.cents || p.numerator != q.numerator ||
                p.denominator != q.denominator) {
                return false;
            }
        }
    }
    if (a.hasMapping) {
        const KeyboardMapping& m = a.mapping;
        const KeyboardMapping& n = b.mapping;
        if (m.size != n.size || m.firstKey != n.firstKey || m.lastKey != n.lastKey ||
            m.middleKey != n.middleKey || m.referenceKey != n.referenceKey ||
            m.referenceHz != n.referenceHz || m.octaveDegree != n.octaveDegree ||
            !std::equal(m.degrees, m.degrees + m.size, n.degrees)) {
            return false;
        }
    }
    return std::equal(a.keys.note, a.keys.note + kTuningKeys, b.keys.note) &&
           std::equal(a.keys.plays, a.keys.plays + kTuningKeys, b.keys.plays);
}

}  // namespace audio
