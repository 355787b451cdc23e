// The skin images: decoding a PNG to tightly packed 8-bit RGBA rows, and where the three images
// are looked for.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace app {

// The first frame of an image as RGBA rows, top to bottom; true only when it decoded to at least
// one pixel. On failure the pixels are left empty.
bool loadImageRgba(const std::filesystem::path& path, int& width, int& height,
                   std::vector<unsigned char>& pixels);

// Where a folder of the program's data ("skin", "factory") is looked for, in order: the working
// directory's "assets/<folder>" and "Resources/<folder>", then the executable's folder and up to
// five of its parents, each with "assets/<folder>", "Resources/<folder>",
// "Contents/Resources/<folder>" and "share/kelo-va/<folder>" (the installed layout).
std::vector<std::filesystem::path> assetFolderCandidates(const std::string& folder);

// The same places for one skin file.
std::vector<std::filesystem::path> skinCandidates(const std::string& fileName);

// The first candidate that is a regular file, or an empty path.
std::filesystem::path findSkinFile(const std::string& fileName);

}  // namespace app
