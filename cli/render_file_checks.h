// What the renderer checks of its two files before it reads or writes them: the input must be a
// patch file, and an existing output is replaced only when it is a WAV file (an earlier rendering).
#pragma once

#include <filesystem>

namespace cli {

// True when the file opens with the patch header line, as every patch file this program writes
// does; false for anything else (a text file, random bytes, a WAV) or when it cannot be read.
bool startsAsPatchFile(const std::filesystem::path& path);

// False when writing over path would lose a file of value: a regular file (or a link to one)
// that is not empty and lacks the RIFF/WAVE header.
bool safeToReplaceWithWave(const std::filesystem::path& path);

}  // namespace cli
