// Where the program's files live, all in one place:
// - settings and MIDI learn mappings in the configuration folder: $XDG_CONFIG_HOME/kelo-va (an
//   absolute one), else ~/.config/kelo-va, else the platform's preference folder, else the
//   working directory;
// - the patch slots, exports, takes and the session in the data folder, which the plugins' editors
//   share: "Kelo/Kelo VA" under $XDG_DATA_HOME (an absolute one), else under ~/.local/share, else
//   HOME/Music/Kelo VA, else "Kelo VA <leaf>" in the working directory;
// - the factory bank and the skin beside the program, in the build tree or where it is installed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace app {

// A file in the configuration folder.
std::filesystem::path configFilePath(const std::string& name);

// A folder or file in the data folder ("Patches", "Exports", "Takes", "session.kva").
std::filesystem::path userDirectory(const char* leaf);

// Where a folder of the program's own data ("skin", "factory") is looked for, in order: the
// working directory's "assets/<folder>" and "Resources/<folder>", then the executable's folder and
// up to five of its parents, each with "assets/<folder>", "Resources/<folder>",
// "Contents/Resources/<folder>" and "share/kelo-va/<folder>" (the installed layout).
std::vector<std::filesystem::path> assetFolderCandidates(const std::string& folder);

}  // namespace app
