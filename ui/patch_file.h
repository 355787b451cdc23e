// The patch file, "KELO_VA_PATCH" version 3: a text file of lines, each a key and its fields,
// holding the name, tempo, length, the 38 parameters, the 64 steps with their locks and the
// recorded motion lanes. Numbers are written in the C locale whatever the user's locale.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "audio/virtual_analog_synth.h"

namespace ui {

// Names longer than this are cut when read; nothing a user types comes near it.
inline constexpr std::size_t kMaxPatchNameBytes = 4096;

// Writes the whole performance; false when the stream failed.
bool writePatch(std::ostream& out, const audio::VirtualAnalogSynth& synth, const std::string& name);

// What reading a patch came to.
enum class PatchReadResult { Loaded, BadVersion };

// Checks a patch without changing anything: BadVersion when its header names a version other
// than 1..3 before reading stops.
PatchReadResult checkPatch(std::istream& in);

// Loads a patch that checkPatch accepted: stops the sequencer, clears the sequence and motion,
// sets the filter envelope amount to its maximum, then applies every line in file order.
// Reading stops at the end of the file or at the first value that does not parse.
PatchReadResult readPatch(std::istream& in, audio::VirtualAnalogSynth& synth, std::string& name);

// The name a patch stores (its first NAME line), or an empty string.
std::string readPatchName(std::istream& in);

// The writer's quoted form of a name: quotes around it, quote and backslash escaped.
std::string quotedName(const std::string& name);

}  // namespace ui
