/*
 * Composes the name of a slot's file and the path of the user's folder as text alone, without
 * creating either or checking that they exist.
 */
#include "formats/patch_slots.h"

#include <cstdio>
#include <cstdlib>

namespace formats {

namespace fs = std::filesystem;

std::string slotFileName(int slot) {
    char name[32];
    std::snprintf(name, sizeof name, "patch-%02d.kva", slot + 1);
    return name;
}

fs::path userDataFolder(const char* leaf) {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A variable set to nothing counts as unset.
    if (data != nullptr && data[0] != '\0') return fs::path(data) / "Kelo" / "Kelo VA" / leaf;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return {};
    return fs::path(home) / ".local" / "share" / "Kelo" / "Kelo VA" / leaf;
}

}  // namespace formats
