// Writes the program's icon (drawn by the panel's own drawing code, as the window shows it) as PNG
// files, one per size:
//   kelo-va-icon FOLDER SIZE...   writes FOLDER/SIZE/io.kelo.KeloVA.png
// Run at build time, so no picture is kept in the source tree.
#include <SDL.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/shell/program_icon.h"

namespace {

constexpr const char* kIconName = "io.kelo.KeloVA.png";

bool writePng(SDL_Surface* surface, const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(surface->w);
    image.height = static_cast<png_uint_32>(surface->h);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, surface->pixels, surface->pitch,
                                   nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: kelo-va-icon FOLDER SIZE...\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    for (int index = 2; index < argc; ++index) {
        const int size = std::atoi(argv[index]);
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "kelo-va-icon: bad size '%s'\n", argv[index]);
            return 2;
        }
        SDL_Surface* surface = app::createProgramIconSurface(size);
        if (surface == nullptr) return 1;
        const std::filesystem::path target = folder / std::to_string(size) / kIconName;
        std::error_code error;
        std::filesystem::create_directories(target.parent_path(), error);
        const bool written = !error && writePng(surface, target);
        SDL_FreeSurface(surface);
        if (!written) {
            std::fprintf(stderr, "kelo-va-icon: cannot write %s\n", target.c_str());
            return 1;
        }
    }
    return 0;
}
