// Files in the user's configuration folder: $XDG_CONFIG_HOME/kelo-va (an absolute one), else
// ~/.config/kelo-va, else the platform's preference folder, else the working directory.
#pragma once

#include <filesystem>
#include <string>

namespace app {

std::filesystem::path configFilePath(const std::string& name);

}  // namespace app
