// Draws the program's icon with the panel's own drawing code (the procedural knob and the
// bitmap lettering) on SDL's software renderer, and writes it as PNG files, one per size:
//   kelo-va-icon FOLDER SIZE...   writes FOLDER/SIZE/io.kelo.KeloVA.png
// Run at build time, so no picture is kept in the source tree.
#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ui/palette.h"
#include "ui/text.h"
#include "ui/va_app.h"
#include "ui/widgets.h"

namespace {

constexpr const char* kIconName = "io.kelo.KeloVA.png";
constexpr SDL_Color kPanel = {52, 66, 74, 255};
constexpr SDL_Color kPanelEdge = {28, 36, 41, 255};

// A square with rounded corners, filled.
void fillRoundedSquare(SDL_Renderer* renderer, int x, int y, int side, int radius,
                       SDL_Color colour) {
    ui::fillRect(renderer, {x + radius, y, side - 2 * radius, side}, colour);
    ui::fillRect(renderer, {x, y + radius, side, side - 2 * radius}, colour);
    ui::drawCircle(renderer, x + radius, y + radius, radius, colour, true);
    ui::drawCircle(renderer, x + side - 1 - radius, y + radius, radius, colour, true);
    ui::drawCircle(renderer, x + radius, y + side - 1 - radius, radius, colour, true);
    ui::drawCircle(renderer, x + side - 1 - radius, y + side - 1 - radius, radius, colour, true);
}

// The panel's face, a knob turned towards the right and, where there is room, the title.
void drawIcon(ui::VaApp& app, int size) {
    SDL_Renderer* renderer = app.renderer;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    const int margin = std::max(1, size / 32);
    const int side = size - 2 * margin;
    fillRoundedSquare(renderer, margin, margin, side, size / 6, kPanelEdge);
    const int inset = std::max(1, size / 40);
    fillRoundedSquare(renderer, margin + inset, margin + inset, side - 2 * inset, size / 6 - inset,
                      kPanel);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);

    const bool lettering = size >= 64;
    const int knobY = lettering ? size * 19 / 32 : size / 2;
    const int knobRadius = lettering ? size * 9 / 32 : size * 11 / 32;
    app.drawKnob(size / 2, knobY, knobRadius, 0.72f, ui::kOrange, false);
    if (!lettering) return;
    const int textSize = std::max(14, size / 8 / 7 * 7);
    const std::string title = "KELO VA";
    const int width =
        ui::styledTextWidth(renderer, title, textSize, ui::StyledFont::Primary, false);
    ui::drawStyledText(renderer, (size - width) / 2, size * 5 / 32, title, ui::kOrange, textSize,
                       ui::StyledFont::Primary, false);
}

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
        // RGBA bytes in memory order, as PNG stores them.
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
        if (surface == nullptr) return 1;
        auto app = std::make_unique<ui::VaApp>();
        app->renderer = SDL_CreateSoftwareRenderer(surface);
        if (app->renderer == nullptr) {
            SDL_FreeSurface(surface);
            return 1;
        }
        drawIcon(*app, size);
        SDL_RenderPresent(app->renderer);
        const std::filesystem::path target = folder / std::to_string(size) / kIconName;
        std::error_code error;
        std::filesystem::create_directories(target.parent_path(), error);
        const bool written = !error && writePng(surface, target);
        app.reset();  // destroys the renderer before its surface
        SDL_FreeSurface(surface);
        if (!written) {
            std::fprintf(stderr, "kelo-va-icon: cannot write %s\n", target.c_str());
            return 1;
        }
    }
    return 0;
}
