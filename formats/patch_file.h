// The patch file, "KELO_VA_PATCH" version 3: a text file of lines, each a key and its fields,
// holding the name, tempo, length, the 38 parameters, the 64 steps with their locks, the
// recorded motion lanes and the tuning, when there is one (patch_tuning.h). Numbers are written
// in the C locale whatever the user's locale.
//
// A file is read in two stages: parsed into a PatchContents without touching the engine (slow,
// done outside any lock), then applied to the engine in one short step.
#pragma once

#include <cstddef>
#include <filesystem>
#include <istream>
#include <ostream>
#include <string>

#include "audio/virtual_analog_synth.h"

namespace formats {

// Names longer than this are cut when read; nothing a user types comes near it.
inline constexpr std::size_t kMaxPatchNameBytes = 4096;
// Bounds on a patch file. The largest file the writer makes has about 70,000 lines and 1.6 MB.
inline constexpr std::uintmax_t kMaxPatchFileBytes = 16u << 20;
inline constexpr std::size_t kMaxPatchFileLines = 1u << 20;
// The name preview reads no further than this into a file.
inline constexpr std::size_t kPatchNamePreviewBytes = 4096;

// Everything a patch file can say. Items the file does not mention are marked absent and keep
// the engine's values when applied, but for the tuning: a file without one plays twelve-tone
// equal temperament. About 360 KB: keep it on the heap.
struct PatchContents {
    static constexpr int kLaneLength = audio::VirtualAnalogSynth::kMotionLaneLength;

    std::string name;
    bool hasName = false;
    float tempo = 120.0f;
    bool hasTempo = false;
    int length = 16;
    bool hasLength = false;
    float parameters[audio::kParameterCount] = {};
    bool hasParameter[audio::kParameterCount] = {};
    audio::VaSequenceStep steps[audio::kSequenceStepCount];
    float motion[audio::kParameterCount][kLaneLength] = {};
    bool hasMotion[audio::kParameterCount] = {};
    audio::Tuning tuning;

    // Back to an empty file's contents.
    void clear();
};

// What reading a patch came to. Damaged: a line of a known key that cannot be taken.
enum class PatchReadResult { Loaded, BadVersion, Unreadable, Damaged };

// Parses a patch into contents (cleared first). Lines apply in file order: a later line for the
// same item overrides an earlier one. A performance is read whole or not at all: a known key
// whose value does not parse (not a number, out of the number's range, a number run into other
// characters, a quoted name without its closing quote) gives Damaged, a header version other
// than 1..3 gives BadVersion; contents are then partial and must not be applied. Unknown keys
// (and tokens over 32 bytes) skip their line, fields missing at the end of the file keep their
// defaults, out-of-range ids, steps and points are ignored, names are cut at kMaxPatchNameBytes.
// The tuning's lines are read whole or the file is damaged: a scale with a pitch missing or one
// that does not parse, a mapping that cannot be played (patch_tuning.h).
PatchReadResult parsePatch(std::istream& in, PatchContents& contents);

// Reads and parses a file with the bounds above: Unreadable when it cannot be opened or read
// (a folder, an I/O error) or is larger than the bounds allow.
PatchReadResult readPatchFile(const std::filesystem::path& path, PatchContents& contents);

// Applies parsed contents as a load does: stops the sequencer, clears the sequence and motion,
// sets the filter envelope amount to its maximum, then sets everything the file held.
void applyPatch(const PatchContents& contents, audio::VirtualAnalogSynth& synth, std::string& name);
// The same without the name: what the engine takes, allocating nothing (the audio thread may call
// it).
void applyPerformance(const PatchContents& contents, audio::VirtualAnalogSynth& synth);
// The same for a whole performance taken back (an undo): the sequencer goes on where it is, and
// lanes the contents hold no motion for are emptied.
void restorePerformance(const PatchContents& contents, audio::VirtualAnalogSynth& synth);

// The engine's whole performance and a name, as contents with every item present.
void capturePatch(const audio::VirtualAnalogSynth& synth, const std::string& name,
                  PatchContents& contents);
// The same without the name, which it leaves as it is: allocates nothing (the audio thread may
// call it).
void capturePerformance(const audio::VirtualAnalogSynth& synth, PatchContents& contents);

// Writes contents that capturePatch filled; false when the stream failed.
bool writePatch(std::ostream& out, const PatchContents& contents);
// Writes contents into a file, creating its folder: first into a file beside it, which replaces
// the file only once every byte is written, so a failed write leaves the old file as it was.
bool writePatchFile(const std::filesystem::path& path, const PatchContents& contents);
// Writes the engine's whole performance directly.
bool writePatch(std::ostream& out, const audio::VirtualAnalogSynth& synth, const std::string& name);

// Checks a stream without changing anything (BadVersion for a foreign version), and loads a
// stream into the engine in one go: both for callers that hold the text already.
PatchReadResult checkPatch(std::istream& in);
PatchReadResult readPatch(std::istream& in, audio::VirtualAnalogSynth& synth, std::string& name);

// The name a patch stores (its first NAME line), or an empty string.
std::string readPatchName(std::istream& in);
// The same from a file, reading at most kPatchNamePreviewBytes of it.
std::string readPatchNameFromFile(const std::filesystem::path& path);

// The writer's quoted form of a name: quotes around it, quote and backslash escaped.
std::string quotedName(const std::string& name);

}  // namespace formats
