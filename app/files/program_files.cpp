/*
 * Builds paths from the environment, SDL's folders and the working directory. configFilePath() and
 * userDirectory() return the first source that gives an answer, so a later one counts only when
 * those before it fail. assetFolderCandidates() instead lists its places in order of preference
 * and leaves it to the caller to test which one holds the data.
 */
#include "app/files/program_files.h"

#include <SDL.h>

#include <cstdlib>
#include <system_error>

#include "formats/patch_slots.h"

namespace app {

namespace fs = std::filesystem;

fs::path configFilePath(const std::string& name) {
    const fs::path leaf = fs::path("kelo-va") / name;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return fs::path(config) / leaf;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return fs::path(home) / ".config" / leaf;
    // SDL's folder is already the program's own, so only the name is added, without the kelo-va
    // part. The string belongs to SDL's allocator and is copied before SDL_free.
    if (char* preferences = SDL_GetPrefPath("Kelo", "Kelo VA")) {
        fs::path path = fs::path(preferences) / name;
        SDL_free(preferences);
        return path;
    }
    return fs::path("kelo-va-" + name);
}

// The plugins' editors find the patch slots by the same rule (formats::userDataFolder).
fs::path userDirectory(const char* leaf) {
    fs::path folder = formats::userDataFolder(leaf);
    if (!folder.empty()) return folder;
    if (const char* home = std::getenv("HOME")) return fs::path(home) / "Music" / "Kelo VA" / leaf;
    std::error_code ignored;
    return fs::current_path(ignored) / (std::string("Kelo VA ") + leaf);
}

std::vector<fs::path> assetFolderCandidates(const std::string& folder) {
    std::vector<fs::path> candidates;
    std::error_code error;
    const fs::path cwd = fs::current_path(error);
    candidates.push_back(cwd / "assets" / folder);
    candidates.push_back(cwd / "Resources" / folder);
    char* base = SDL_GetBasePath();
    // Without a base path only the two working directory candidates are offered.
    if (base == nullptr) return candidates;
    fs::path directory = base;
    SDL_free(base);
    // The parent of the root is the root itself, never empty, so on an absolute path the level
    // count is what ends the walk.
    for (int level = 0; level < 6 && !directory.empty(); ++level) {
        candidates.push_back(directory / "assets" / folder);
        candidates.push_back(directory / "Resources" / folder);
        candidates.push_back(directory / "Contents" / "Resources" / folder);
        // Installed: the program in <prefix>/bin, its data in <prefix>/share/kelo-va.
        candidates.push_back(directory / "share" / "kelo-va" / folder);
        directory = directory.parent_path();
    }
    return candidates;
}

}  // namespace app
