// Where the 16 patch slots live for this user, so that the program and the plugin's editor, in
// whatever host, read and write the same files. Free of SDL: the folder follows the XDG rule the
// program's window library applies to its own data folder.
#pragma once

#include <filesystem>
#include <string>

namespace formats {

inline constexpr int kPatchSlots = 16;

// The file name of a slot (0..15): patch-01.kva to patch-16.kva.
std::string slotFileName(int slot);

// The user's folder for the given leaf ("Patches"): "Kelo/Kelo VA/leaf" under XDG_DATA_HOME, else
// under HOME/.local/share; an empty path when neither is set.
std::filesystem::path userDataFolder(const char* leaf);

}  // namespace formats
