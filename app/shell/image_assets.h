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

// Where a skin file is looked for: the "skin" folders of assetFolderCandidates.
std::vector<std::filesystem::path> skinCandidates(const std::string& fileName);

// The first candidate that is a regular file, or an empty path.
std::filesystem::path findSkinFile(const std::string& fileName);

}  // namespace app
