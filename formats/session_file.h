// The session file's text: the panel's last performance as a patch file, between a session
// header line ("KELO_VA_SESSION 1") and an END line, with the current slot on a SLOT line (1..16).
// The patch reader skips the session's own lines as unknown keys.
#pragma once

#include <string>

#include "formats/patch_file.h"

namespace formats {

inline constexpr const char* kSessionHeader = "KELO_VA_SESSION";
inline constexpr const char* kSessionEnd = "END";
inline constexpr int kSessionVersion = 1;
inline constexpr int kSessionSlots = 16;

// Reads a session text into contents and slot (0..15). True only for a complete session of this
// version: its header first, exactly one SLOT line in range, a patch header, END last, and a
// performance that reads whole. On false, contents may be partial and slot is untouched.
bool parseSession(const std::string& text, PatchContents& contents, int& slot);

}  // namespace formats
