// A saved state's proof that it is whole. The plugin saves its performance's patch text with a
// promise as the second line and, as the last line, the byte count and checksum (64-bit FNV-1a)
// of everything before that line:
//
//     KELO_VA_PATCH 3
//     SEALED 1
//     NAME "BASS LINE"
//     ...
//     END 20481 9f3c0e2a51b7d604
//
// Cut anywhere, at a line end or inside a line, a sealed state keeps its promise but loses its
// matching end line, so it is refused; so is one with any byte changed, the promise's own
// included: a state whose last line is an end line was sealed, promise or not. States saved
// before the proof existed make no promise, end with no end line and read as they always did. The
// patch reader skips both lines as keys it does not know, so a sealed state still reads as a patch
// file.
#pragma once

#include <string>
#include <string_view>

namespace plugin {

enum class StateSeal {
    Absent,  // no promise and no end line: a state from before the proof, or plain patch text
    Whole,   // the promise kept
    Broken,  // a promise without its matching end line, or an end line without its promise
};

// The patch text (which ends with a newline) with its promise and end line.
std::string sealState(std::string_view patch);

// Checks a state's proof; when it is whole, `patch` receives the text without the promise and
// the end line, as it was before sealing.
StateSeal openState(std::string_view text, std::string& patch);

}  // namespace plugin
