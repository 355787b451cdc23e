// A saved state through a host's stream, for every plugin format that hands one over: at most as
// many bytes as a saved performance can have, read whole before anything changes. A host's stream
// may hand over any number of bytes a call, never more than asked.
#pragma once

#include <cstdint>
#include <string>

#include "formats/patch_file.h"

namespace plugin {

// A saved performance: a patch file's text with its seal's two lines and the plugin's settings.
inline constexpr std::uint64_t kLongestSavedState = formats::kMaxPatchFileBytes + 256;

// `read(buffer, size)` gives the count of bytes it put in the buffer, 0 at the end, or a negative
// number for a failure. False for a stream that fails, claims more than it was asked for, or runs
// past a saved performance's greatest length.
template <typename Read>
bool readSavedState(Read&& read, std::string& text) {
    constexpr std::int64_t kChunk = 16384;
    char chunk[kChunk];
    while (true) {
        const std::int64_t count = read(chunk, kChunk);
        if (count == 0) return true;
        if (count < 0 || count > kChunk) return false;
        if (text.size() + static_cast<std::uint64_t>(count) > kLongestSavedState) return false;
        text.append(chunk, static_cast<std::size_t>(count));
    }
}

// `write(bytes, size)` gives the count of bytes it took, or 0 or less for a failure.
template <typename Write>
bool writeSavedState(Write&& write, const std::string& text) {
    std::uint64_t written = 0;
    while (written < text.size()) {
        const std::uint64_t left = text.size() - written;
        const std::int64_t count = write(text.data() + written, left);
        if (count <= 0 || static_cast<std::uint64_t>(count) > left) return false;
        written += static_cast<std::uint64_t>(count);
    }
    return true;
}

}  // namespace plugin
