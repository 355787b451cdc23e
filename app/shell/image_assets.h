// The skin images: decoding a PNG to tightly packed 8-bit RGBA rows, and where the three images
// are looked for.
#pragma once

#include <SDL.h>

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

// The skin image of that name into a new texture of the renderer; false when it is missing or
// does not decode (the drawing then draws a procedural replacement).
bool loadSkinTexture(SDL_Renderer* renderer, const char* fileName, SDL_Texture*& texture);

}  // namespace app
