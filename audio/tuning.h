// A tuning: the pitch each of the 128 keys plays, from a scale (the pitches of one period above
// its 1/1, the last of them the period) and a keyboard mapping (which key plays which degree of
// the scale, and which key plays a given frequency). The keys are worked out once, when the tuning
// is made; the engine only looks them up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace audio {

inline constexpr int kTuningKeys = 128;

// Bounds on what a tuning holds, far above the scales and mappings in use (the largest scale of
// the public archive has under 600 pitches): a pattern of more keys than the keyboard's repeats
// nowhere, and beyond the degree and cent bounds every key would lie far outside hearing.
inline constexpr int kMaxScalePitches = 1024;
inline constexpr int kMaxMappingSize = kTuningKeys;
inline constexpr std::size_t kMaxScaleDescriptionBytes = 1024;  // longer descriptions are cut
inline constexpr std::int32_t kMaxScaleDegree = 1000000;
inline constexpr double kMaxPitchCents = 100000.0;  // 83 octaves either way
inline constexpr double kMaxReferenceHz = 1000000.0;

// A key plays no lower than about 1 Hz and no higher than about 42 kHz (as note numbers, see
// KeyPitches); the engine limits what it renders further, to its sample rate.
inline constexpr float kLowestKeyNote = -36.0f;
inline constexpr float kHighestKeyNote = 148.0f;

struct ScalePitch {
    double cents = 0.0;  // above the 1/1
    // A pitch written as a ratio keeps its terms (cents then being 1200 log2 of it); both are 0
    // for a pitch written in cents.
    std::uint64_t numerator = 0;
    std::uint64_t denominator = 0;

    bool isRatio() const { return denominator != 0; }
};

struct Scale {
    char description[kMaxScaleDescriptionBytes + 1] = {};  // ends at its first NUL
    std::int32_t count = 0;                                // 0 to kMaxScalePitches
    ScalePitch pitches[kMaxScalePitches];                  // degrees 1..count; the 1/1 is implicit

    std::string_view descriptionText() const { return description; }
    // The description, cut at kMaxScaleDescriptionBytes and at its first NUL.
    void setDescription(std::string_view text);
};

struct KeyboardMapping {
    static constexpr std::int32_t kUnmapped = std::numeric_limits<std::int32_t>::min();

    std::int32_t size = 0;        // keys in the repeating pattern; 0 maps linearly
    std::int32_t firstKey = 0;    // keys outside first..last are not retuned: they play 12-TET
    std::int32_t lastKey = 127;   //
    std::int32_t middleKey = 60;  // plays the pattern's first entry (linearly: degree 0)
    std::int32_t referenceKey = 69;
    double referenceHz = 440.0;
    std::int32_t octaveDegree = 0;  // the degree one pattern further up adds; unused when linear
    std::int32_t degrees[kMaxMappingSize] = {};  // the pattern's entries, or kUnmapped
};

// Why a mapping cannot be played (a field out of its range, the reference key unmapped), or
// nullptr when it can.
const char* mappingProblem(const KeyboardMapping& mapping);
// Why a scale cannot be played (a count, a cent value or a ratio out of range), or nullptr.
const char* scaleProblem(const Scale& scale);

// What each key plays: its pitch as a note number of twelve-tone equal temperament with A at
// 440 Hz on note 69 (so 60.5 is a quarter tone above middle C), and whether it plays at all.
struct KeyPitches {
    float note[kTuningKeys];
    bool plays[kTuningKeys];

    // Twelve-tone equal temperament: key n plays note n.
    constexpr KeyPitches() : note(), plays() {
        for (int key = 0; key < kTuningKeys; ++key) {
            note[key] = static_cast<float>(key);
            plays[key] = true;
        }
    }
    double frequency(int key) const;
};

// The note number of a frequency, held within the keys' bounds; for a frequency that is not
// positive and finite, the fallback.
float noteOfFrequency(double hz, float fallback);

struct Tuning {
    bool hasScale = false;  // else twelve-tone equal temperament
    Scale scale;
    bool hasMapping = false;  // else the standard one: linear, degree 0 on key 60, A 440 Hz on 69
    KeyboardMapping mapping;
    KeyPitches keys;  // twelve-tone equal temperament until set

    bool isEqualTemperament() const { return !hasScale && !hasMapping; }
    // Takes a scale and a mapping (null for none) and works out the keys. Off the audio thread:
    // a few thousand operations. A scale or mapping with a problem (above) leaves the keys in
    // twelve-tone equal temperament; the readers refuse those before they come here.
    void set(const Scale* newScale, const KeyboardMapping* newMapping);
};

// Copies a tuning without the unused part of its scale: a few hundred bytes for most scales. Real-
// time: allocates nothing.
void copyTuning(const Tuning& from, Tuning& to);
// Whether two tunings play and save alike (the unused part of a scale aside).
bool sameTuning(const Tuning& a, const Tuning& b);

}  // namespace audio
