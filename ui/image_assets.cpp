// Finding, decoding and uploading the three optional skin images. A missing or broken image only
// leaves its texture absent; drawing then draws a procedural replacement.
#include "ui/image_assets.h"

#include <png.h>

#include <cstdint>
#include <limits>
#include <system_error>

#include "ui/va_app.h"

namespace ui {

namespace fs = std::filesystem;

// Outputs are reset first and the decode goes into a local buffer, so a failed call leaves a zero
// size and no pixels. Width, height and pixels are set together only after the whole image has
// been read.
bool loadImageRgba(const fs::path& path, int& width, int& height,
                   std::vector<unsigned char>& pixels) {
    width = 0;
    height = 0;
    pixels.clear();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
    image.format = PNG_FORMAT_RGBA;
    // The 64-bit factor keeps the products from wrapping before they are tested. An image of 40000
    // by 40000 needs 160000 bytes a row and 6400000000 in all, more than 32 bits can hold, and is
    // refused before anything is allocated.
    const std::uint64_t rowBytes = 4ull * image.width;
    const std::uint64_t bytes = rowBytes * image.height;
    if (image.width == 0 || image.height == 0 ||
        rowBytes > std::numeric_limits<std::uint32_t>::max() ||
        bytes > std::numeric_limits<std::uint32_t>::max()) {
        png_image_free(&image);
        return false;
    }
    std::vector<unsigned char> decoded(static_cast<std::size_t>(bytes), 0);
    if (png_image_finish_read(&image, nullptr, decoded.data(), static_cast<png_int_32>(rowBytes),
                              nullptr) == 0) {
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    pixels = std::move(decoded);
    png_image_free(&image);
    return true;
}

std::vector<fs::path> skinCandidates(const std::string& fileName) {
    std::vector<fs::path> candidates;
    std::error_code error;
    // The error_code form does not throw. If the working directory can't be read, the path is
    // empty and the first two candidates simply become relative.
    const fs::path cwd = fs::current_path(error);
    candidates.push_back(cwd / "assets" / "skin" / fileName);
    candidates.push_back(cwd / "Resources" / "skin" / fileName);
    // SDL hands over ownership of this string, so it is copied into a path and then freed. Without
    // a base path only the two candidates from the working directory remain.
    char* base = SDL_GetBasePath();
    if (base == nullptr) return candidates;
    fs::path directory = base;
    SDL_free(base);
    // The root directory is its own parent, so for an absolute path it is the level limit that
    // ends the climb, not the empty test.
    for (int level = 0; level < 6 && !directory.empty(); ++level) {
        candidates.push_back(directory / "assets" / "skin" / fileName);
        candidates.push_back(directory / "Resources" / "skin" / fileName);
        candidates.push_back(directory / "Contents" / "Resources" / "skin" / fileName);
        directory = directory.parent_path();
    }
    return candidates;
}

fs::path findSkinFile(const std::string& fileName) {
    for (const fs::path& candidate : skinCandidates(fileName)) {
        std::error_code error;
        // The status follows symbolic links. A missing file or unreadable folder only moves the
        // search on to the next candidate.
        const fs::file_status status = fs::status(candidate, error);
        if (!error && fs::is_regular_file(status)) return candidate;
    }
    return {};
}

namespace {

// The texture reference is left untouched when no file is found or decoding fails.
bool loadSkinTexture(SDL_Renderer* renderer, const char* fileName, SDL_Texture*& texture) {
    const fs::path path = findSkinFile(fileName);
    if (path.empty()) return false;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
    if (!loadImageRgba(path, width, height, pixels)) return false;
    // ABGR8888 names a packed 32-bit value. On a little-endian machine its bytes lie in memory as
    // R, G, B, A, the order the decoder writes.
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, width,
                                height);
    if (texture == nullptr) return false;
    if (SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4) != 0) return false;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return true;
}

}  // namespace

bool VaApp::loadPanel() {
    return loadSkinTexture(renderer, "kelo-va-panel-v3.png", panelTexture);
}

bool VaApp::loadKnobTexture() {
    return loadSkinTexture(renderer, "kelo-va-knob-v1.png", knobTexture);
}

bool VaApp::loadButtonTexture() {
    return loadSkinTexture(renderer, "kelo-va-button-cap-v1.png", buttonTexture);
}

}  // namespace ui
