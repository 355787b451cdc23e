/*
 * Builds a path from the first folder the environment or SDL yields, without checking that the
 * file exists; a relative XDG_CONFIG_HOME is passed over, and SDL's string is copied before it is
 * freed.
 */
#include "app/config_file.h"

#include <SDL.h>

#include <cstdlib>

namespace app {

std::filesystem::path configFilePath(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path leaf = fs::path("kelo-va") / name;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return fs::path(config) / leaf;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return fs::path(home) / ".config" / leaf;
    if (char* preferences = SDL_GetPrefPath("Kelo", "Kelo VA")) {
        fs::path path = fs::path(preferences) / name;
        SDL_free(preferences);
        return path;
    }
    return fs::path("kelo-va-" + name);
}

}  // namespace app
