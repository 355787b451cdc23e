// Finding, decoding and uploading the three optional skin images. A missing or broken image only
// leaves its texture absent; drawing then draws a procedural replacement.
#include "app/shell/image_assets.h"

#include <SDL.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "app/files/program_files.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// Skin images are a few hundred pixels across; anything far larger is not one.
constexpr png_uint_32 kMaxImageSide = 16384;
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;

// libpng reports errors by longjmp, so the two steps below keep only plain values in their
// frames; the pixel buffer is made between them by the caller.
struct PngReading {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;

    ~PngReading() {
        if (png != nullptr) png_destroy_read_struct(&png, &info, nullptr);
        if (file != nullptr) std::fclose(file);
    }
};

// A broken file is an absent skin image, not something to print.
[[noreturn]] void quietError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void quietWarning(png_structp, png_const_charp) {}

// Reads the header and asks for 8-bit RGBA exactly as stored: palettes and low bit depths
// expanded, 16 bits scaled to 8 by rounding v / 257, no gamma or colour-space conversion.
bool readPngHeader(PngReading& reading) {
    if (setjmp(png_jmpbuf(reading.png)) != 0) return false;
    png_set_user_limits(reading.png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_malloc_max(reading.png, kMaxChunkBytes);
    png_init_io(reading.png, reading.file);
    png_read_info(reading.png, reading.info);
    const int colour = png_get_color_type(reading.png, reading.info);
    const int depth = png_get_bit_depth(reading.png, reading.info);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(reading.png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(reading.png);
    if (png_get_valid(reading.png, reading.info, PNG_INFO_tRNS) != 0) {
        png_set_tRNS_to_alpha(reading.png);
    }
    if (depth == 16) png_set_scale_16(reading.png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(reading.png);
    }
    if ((colour & PNG_COLOR_MASK_ALPHA) == 0 &&
        png_get_valid(reading.png, reading.info, PNG_INFO_tRNS) == 0) {
        png_set_add_alpha(reading.png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(reading.png);
    png_read_update_info(reading.png, reading.info);
    reading.width = png_get_image_width(reading.png, reading.info);
    reading.height = png_get_image_height(reading.png, reading.info);
    return png_get_rowbytes(reading.png, reading.info) == 4ull * reading.width;
}

bool readPngRows(PngReading& reading, png_bytepp rows) {
    if (setjmp(png_jmpbuf(reading.png)) != 0) return false;
    png_read_image(reading.png, rows);
    png_read_end(reading.png, nullptr);
    return true;
}

}  // namespace

bool loadImageRgba(const fs::path& path, int& width, int& height,
                   std::vector<unsigned char>& pixels) {
    width = 0;
    height = 0;
    pixels.clear();
    PngReading reading;
    reading.file = std::fopen(path.c_str(), "rb");
    if (reading.file == nullptr) return false;
    reading.png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &quietError, &quietWarning);
    if (reading.png == nullptr) return false;
    reading.info = png_create_info_struct(reading.png);
    if (reading.info == nullptr || !readPngHeader(reading)) return false;
    if (reading.width == 0 || reading.height == 0) return false;
    std::vector<unsigned char> decoded(4ull * reading.width * reading.height);
    std::vector<png_bytep> rows(reading.height);
    for (png_uint_32 y = 0; y < reading.height; ++y)
        rows[y] = decoded.data() + 4ull * reading.width * y;
    if (!readPngRows(reading, rows.data())) return false;
    width = static_cast<int>(reading.width);
    height = static_cast<int>(reading.height);
    pixels = std::move(decoded);
    return true;
}

std::vector<fs::path> skinCandidates(const std::string& fileName) {
    std::vector<fs::path> candidates = assetFolderCandidates("skin");
    for (fs::path& candidate : candidates)
        candidate /= fileName;
    return candidates;
}

fs::path findSkinFile(const std::string& fileName) {
    for (const fs::path& candidate : skinCandidates(fileName)) {
        std::error_code error;
        const fs::file_status status = fs::status(candidate, error);
        if (!error && fs::is_regular_file(status)) return candidate;
    }
    return {};
}

bool loadSkinTexture(SDL_Renderer* renderer, const char* fileName, SDL_Texture*& texture) {
    const fs::path path = findSkinFile(fileName);
    if (path.empty()) return false;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
    if (!loadImageRgba(path, width, height, pixels)) return false;
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, width,
                                height);
    if (texture == nullptr) return false;
    if (SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4) != 0) return false;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return true;
}

}  // namespace app
