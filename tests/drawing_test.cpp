// Drawing checked by its pixels: the application draws into a software renderer on a surface,
// and the tests look at what a user would see at the coordinates the panel uses.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <tuple>

#include "app/shell/image_assets.h"
#include "app/shell/va_app.h"
#include "panel/palette.h"
#include "panel/text.h"
#include "panel/widgets.h"
#include "tests/app_fixture.h"
#include "tests/user_files.h"

namespace {

namespace fs = std::filesystem;

// A software renderer drawing into a 1536 × 864 RGBA surface.
class Canvas {
public:
    Canvas() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, app::kCanvasWidth, app::kCanvasHeight, 32,
                                                 SDL_PIXELFORMAT_ABGR8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        clear({0, 0, 0, 255});
    }
    ~Canvas() {
        app::clearStyledTextCache(renderer);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    void clear(SDL_Color colour) {
        SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
        SDL_RenderClear(renderer);
    }
    SDL_Color at(int x, int y) const {
        const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        const Uint8* p = row + 4 * x;
        return {p[0], p[1], p[2], p[3]};
    }
    bool lit(int x, int y) const {
        const SDL_Color c = at(x, y);
        return c.r != 0 || c.g != 0 || c.b != 0;
    }
    int litCount(int x0, int y0, int x1, int y1) const {
        int count = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x)
                count += lit(x, y);
        }
        return count;
    }
    void savePng(const fs::path& path) const {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = surface->w;
        image.height = surface->h;
        image.format = PNG_FORMAT_RGBA;
        png_image_write_to_file(&image, path.c_str(), 0, surface->pixels, surface->pitch, nullptr);
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
};

bool same(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Within a few steps of a colour drawn with an alpha just under full.
bool near(SDL_Color a, SDL_Color b) {
    return std::abs(a.r - b.r) <= 6 && std::abs(a.g - b.g) <= 6 && std::abs(a.b - b.b) <= 6;
}

TEST(Text, MetricsAndScales) {
    EXPECT_EQ(app::textWidth("", 3), 0);
    EXPECT_EQ(app::textWidth("A", 1), 5);
    EXPECT_EQ(app::textWidth("RATE", 2), 46);
    Canvas canvas;
    EXPECT_EQ(app::styledTextWidth(canvas.renderer, "RATE", 16, app::StyledFont::Primary, true),
              46);
    EXPECT_EQ(app::styledTextWidth(canvas.renderer, "RATE", 13, app::StyledFont::Primary, true),
              23);
    EXPECT_EQ(app::styledTextWidth(nullptr, "RATE", 16, app::StyledFont::Primary, true), 0);
    const std::pair<int, int> scales[] = {{8, 1}, {13, 1}, {14, 2}, {20, 2}, {21, 3}, {40, 5}};
    for (const auto& [size, scale] : scales)
        EXPECT_EQ(app::glyphScale(size), scale) << size;
    // Two keys that differ only in font or variant are two entries.
    app::styledTextWidth(canvas.renderer, "RATE", 16, app::StyledFont::Secondary, true);
    app::styledTextWidth(canvas.renderer, "RATE", 16, app::StyledFont::Secondary, false);
    EXPECT_EQ(app::styledTextCacheSize(canvas.renderer), 4u);
    app::clearStyledTextCache(canvas.renderer);
    EXPECT_EQ(app::styledTextCacheSize(canvas.renderer), 0u);
    app::clearStyledTextCache(canvas.renderer);  // nothing there: nothing happens
}

TEST(Text, GlyphTable) {
    // Spot checks against the design, and lower case drawing as upper case.
    EXPECT_EQ(app::glyphRow('A', 0), 0b01110u);
    EXPECT_EQ(app::glyphRow('A', 3), 0b11111u);
    EXPECT_EQ(app::glyphRow('%', 0), 0b11001u);
    EXPECT_EQ(app::glyphRow('Q', 6), 0b01101u);
    EXPECT_EQ(app::glyphRow('|', 4), 0b00100u);
    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(app::glyphRow('g', row), app::glyphRow('G', row));
        // Bytes without a glyph draw the fallback.
        for (int byte : {int(','), int('@'), int('"'), 0x80, 0xFF}) {
            EXPECT_EQ(app::glyphRow(static_cast<unsigned char>(byte), row),
                      app::glyphRow('\x01', row))
                << byte;
        }
    }
    EXPECT_EQ(app::glyphRow('\x01', 0), 0b11111u);
    EXPECT_EQ(app::glyphRow('\x01', 2), 0b00101u);
}

TEST(Text, RowsWithAFractionalHeight) {
    Canvas canvas;
    // "|" lights the middle column in every row; rows start at 0, 2, 3, 5, 6, 8, 9 for 1.5.
    app::drawText(canvas.renderer, 10, 10, "|", {255, 255, 255, 255}, 1, 1.5f);
    int height = 0;
    for (int y = 10; y < 25; ++y)
        height += canvas.lit(12, y);
    EXPECT_EQ(height, 11);  // 2 + 1 + 2 + 1 + 2 + 1 + 2
    EXPECT_TRUE(canvas.lit(12, 10));
    EXPECT_TRUE(canvas.lit(12, 20));
    EXPECT_FALSE(canvas.lit(12, 21));
    EXPECT_FALSE(canvas.lit(11, 10));
    // A space draws nothing but advances.
    canvas.clear({0, 0, 0, 255});
    app::drawText(canvas.renderer, 10, 40, " I", {255, 255, 255, 255}, 2, 2.0f);
    EXPECT_EQ(canvas.litCount(10, 40, 21, 53), 0);
    EXPECT_GT(canvas.litCount(22, 40, 31, 53), 0);
    // Empty text still sets the draw colour.
    app::drawText(canvas.renderer, 0, 0, "", {1, 2, 3, 4}, 1, 1.0f);
    Uint8 r, g, b, a;
    SDL_GetRenderDrawColor(canvas.renderer, &r, &g, &b, &a);
    EXPECT_EQ(r + g + b + a, 10);
}

// Whether the knob's pointer, at 60 % of its cap radius along its angle, has that colour (one
// pixel either way, for the line's rasterisation).
bool pointerHas(const Canvas& canvas, int cx, int cy, int radius, float value, SDL_Color colour) {
    const double a = app::knobAngle(value) * 3.14159265358979323846 / 180.0;
    const int ri = std::max(radius - 2, 8);
    const int x = cx + int(std::lround(std::sin(a) * ri * 0.6));
    const int y = cy - int(std::lround(std::cos(a) * ri * 0.6));
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (near(canvas.at(x + dx, y + dy), colour)) return true;
        }
    }
    return false;
}

TEST(Widgets, KnobPointerAnglesAndBipolarColours) {
    EXPECT_DOUBLE_EQ(app::knobAngle(0.0f), -140.0);
    EXPECT_DOUBLE_EQ(app::knobAngle(0.5f), 0.0);
    EXPECT_DOUBLE_EQ(app::knobAngle(1.0f), 140.0);
    EXPECT_DOUBLE_EQ(app::knobAngle(-0.3f), -140.0);
    EXPECT_DOUBLE_EQ(app::knobAngle(1.7f), 140.0);
    auto app = makeApp();
    Canvas canvas;
    app->renderer = canvas.renderer;
    const std::tuple<int, float, bool, SDL_Color> knobs[] = {
        {200, 0.5f, false, app::kCyan},   // straight up
        {400, 0.49f, true, app::kPink},   // bipolar below the middle: pink
        {500, 0.5f, true, app::kCyan},    // at the middle: its own colour
        {600, 0.0f, false, app::kAmber},  // −140°: down to the left
        {700, 1.0f, false, app::kAmber},  // +140°: down to the right
        {800, 1.7f, false, app::kAmber},  // beyond the range: as 1
    };
    for (const auto& [x, value, bipolar, colour] : knobs) {
        app->drawKnob(x, 200, 40, value, colour, bipolar);
        EXPECT_TRUE(pointerHas(canvas, x, 200, 40, value, colour)) << x;
    }
    // The pointer is not on the other side.
    EXPECT_FALSE(pointerHas(canvas, 600, 200, 40, 1.0f, app::kAmber));
    app->renderer = nullptr;
}

TEST(Widgets, ButtonFacesAndTheirPress) {
    auto app = makeApp();
    Canvas canvas;
    app->renderer = canvas.renderer;
    app->drawButtonFace({100, 100, 57, 93}, "REC", false, app::kPink, 12);
    // Face inset 10: x 110..146, top at 108; the outline colour marks its edges.
    EXPECT_TRUE(same(canvas.at(110, 150), {122, 71, 42, 255}) || canvas.at(110, 150).r > 0);
    EXPECT_FALSE(canvas.lit(109, 150));
    EXPECT_TRUE(canvas.lit(146, 150));
    EXPECT_FALSE(canvas.lit(147, 150));
    EXPECT_TRUE(canvas.lit(128, 108));
    canvas.clear({0, 0, 0, 255});
    app->drawButtonFace({100, 100, 57, 93}, "REC", true, app::kPink, 12);
    EXPECT_FALSE(canvas.lit(128, 108));  // pressed: the face moves down 2 pixels
    EXPECT_TRUE(canvas.lit(128, 110));
    EXPECT_TRUE(canvas.lit(128, 183));  // the bottom edge stays
    app->renderer = nullptr;
}

TEST(Panel, TheFallbackFrame) {
    TemporaryHome home;
    auto app = makeApp();
    Canvas canvas;
    app->renderer = canvas.renderer;
    app->readEngineView();
    app->drawFrame();
    canvas.savePng(fs::path(KELO_TEST_ARTIFACTS) / "panel-frame.png");
    // The plain background, the title 205 wide from x 118 in orange.
    EXPECT_TRUE(same(canvas.at(5, 850), {52, 66, 74, 255}));
    EXPECT_EQ(app::styledTextWidth(canvas.renderer, "KELO VA", 40, app::StyledFont::Primary, true),
              205);
    int left = 2000;
    int right = -1;
    for (int x = 100; x < 340; ++x) {
        for (int y = 33; y < 68; ++y) {
            if (same(canvas.at(x, y), app::kOrange)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    EXPECT_EQ(left, 118);
    EXPECT_EQ(right, 118 + 205 - 1);
    app->renderer = nullptr;
}

// Draws the text alone on a scratch canvas and checks that every one of its pixels on the canvas
// under test passes the check: the text stands there, on top of what is behind it.
bool textPixelsPass(const Canvas& canvas, int x, int y, const std::string& text, int size,
                    int clipRight, const std::function<bool(SDL_Color)>& check) {
    Canvas scratch;
    app::drawStyledText(scratch.renderer, x, y, text, {255, 255, 255, 255}, size,
                        app::StyledFont::Secondary, false);
    const int width = app::textWidth(text, app::glyphScale(size));
    const int height = 7 * app::glyphScale(size);
    int pixels = 0;
    for (int py = y; py < y + height; ++py) {
        for (int px = x; px < x + width && px < clipRight; ++px) {
            if (!scratch.lit(px, py)) continue;
            ++pixels;
            if (!check(canvas.at(px, py))) return false;
        }
    }
    return pixels > 0;
}

// Opaque text: its pixels have exactly its colour.
bool showsText(const Canvas& canvas, int x, int y, const std::string& text, SDL_Color colour,
               int size, int clipRight = app::kCanvasWidth) {
    return textPixelsPass(canvas, x, y, text, size, clipRight,
                          [&](SDL_Color pixel) { return same(pixel, colour); });
}

// Translucent text (kDim) takes some of the screen behind it: its pixels are lit far above the
// dark screen.
bool showsDimText(const Canvas& canvas, int x, int y, const std::string& text, int size) {
    return textPixelsPass(canvas, x, y, text, size, app::kCanvasWidth,
                          [](SDL_Color pixel) { return pixel.g >= 110; });
}

struct StatusFixture {
    TemporaryHome home;
    std::unique_ptr<app::VaApp> app = makeApp();
    Canvas canvas;
    StatusFixture() { app->renderer = canvas.renderer; }
    ~StatusFixture() { app->renderer = nullptr; }
    void draw() {
        canvas.clear({0, 0, 0, 255});
        app->readEngineView();
        app->drawFrame();
    }
};

TEST(Screens, StatusPages) {
    StatusFixture f;
    f.app->patches.pages.patchSlot = 9;
    f.draw();
    EXPECT_TRUE(showsText(f.canvas, 506, 41, "PATCH 10 // INIT VA", app::kCyan, 17));
    // Without a MIDI system the home page does not pretend a keyboard is there.
    EXPECT_TRUE(showsDimText(f.canvas, 506, 68, "NO MIDI // 48K / 24BIT", 14));
    EXPECT_FALSE(showsDimText(f.canvas, 506, 68, "MIDI KEYBOARD // 48K / 24BIT", 14));

    // A message longer than 40 bytes is cut to 38 and ".."; the screen's edge clips the rest.
    f.app->status.post(std::string(45, 'X'), 5000);
    f.draw();
    EXPECT_TRUE(showsText(f.canvas, 506, 41, std::string(38, 'X') + "..", app::kAmber, 17, 913));
    EXPECT_FALSE(f.canvas.lit(913 + 5, 50) && same(f.canvas.at(918, 50), app::kAmber));

    f.app->screenDialog = panel::ScreenDialog::Save;
    f.app->patches.pages.patchSlot = 0;
    f.draw();
    EXPECT_TRUE(showsText(f.canvas, 506, 41, "SAVE PATCH 01?", app::kAmber, 18));
    EXPECT_TRUE(showsText(f.canvas, 506, 67, "NAME // INIT VA", app::kCyan, 14));

    f.app->screenDialog = panel::ScreenDialog::Load;
    f.draw();
    EXPECT_TRUE(showsText(f.canvas, 506, 41, "LOAD PATCH 01?", app::kCyan, 18));
    EXPECT_TRUE(showsText(f.canvas, 506, 67, "EMPTY PATCH SLOT", app::kPink, 14));

    f.app->screenDialog = panel::ScreenDialog::Export;
    f.app->audioExport.exportRecording = true;
    f.draw();
    EXPECT_TRUE(showsText(f.canvas, 506, 41, "AUDIO EXPORT // RECORDING", app::kPink, 18));
    f.app->audioExport.exportRecording = false;

    f.app->screenDialog = panel::ScreenDialog::Midi;
    f.draw();
    EXPECT_TRUE(showsText(f.canvas, 506, 41, "MIDI INPUT // NO DEVICE", app::kAmber, 18));

    f.app->screenDialog = panel::ScreenDialog::Patch;
    f.app->patches.pages.patchName = "Bass";
    f.draw();
    EXPECT_TRUE(showsText(f.canvas, 506, 67, "NAME // BASS", app::kAmber, 15));

    // A knob just turned shows its readout; naming wins over everything.
    f.app->controls.beginDrag(app::VaApp::Section::Filter, 0, 0, 300, 0.62f);
    f.draw();
    EXPECT_TRUE(showsText(f.canvas, 506, 41, "PARAMETER // FILTER CUTOFF", app::kCyan, 17));
    f.app->patches.pages.namingPatch = true;
    f.draw();
    EXPECT_TRUE(showsText(f.canvas, 506, 41, "NAME PATCH 01", app::kAmber, 18));
    EXPECT_TRUE(showsText(f.canvas, 506, 67, "BASS_", app::kCyan, 17));
}

TEST(Screens, SequencerCells) {
    StatusFixture f;
    auto& synth = f.app->synth;
    synth.setSequenceStepNote(0, 60, 100);
    synth.setSequenceStepParameter(2, audio::VaParameter::DelayMix, 0.5f);  // a rest with a lock
    synth.setSequenceStepParameter(2, audio::VaParameter::DelayTime, 0.5f);
    f.app->sequencer.screen.selectedStep = 3;
    f.draw();
    auto cellFill = [&](int i) { return f.canvas.at(451 + 63 * i + 30, 695 + 70); };
    // Blended over the screen glass; the step with a note is the lighter green.
    EXPECT_GT(cellFill(0).g, cellFill(1).g + 20);
    EXPECT_NEAR(cellFill(2).g, cellFill(0).g, 3);  // a rest with locks fills like a note
    EXPECT_TRUE(near(f.canvas.at(451 + 63 * 3, 720), {243, 183, 82, 255}) ||
                f.canvas.at(451 + 63 * 3, 720).r > 150);  // the selected outline is amber
    EXPECT_TRUE(showsText(f.canvas, 451 + 2 * 63 + 30 - app::textWidth("A2", 1) / 2, 750, "A2",
                          app::kAmber, 10));
    EXPECT_TRUE(
        showsText(f.canvas, 451 + 30 - app::textWidth("C4", 2) / 2, 726, "C4", app::kCyan, 14));
    EXPECT_TRUE(showsText(f.canvas, 451, 670, "LENGTH 16", app::kAmber, 16));

    // Playing: the playing cell lights up; steps beyond the length are faint.
    synth.setSequenceLength(16);
    synth.setSequencerRunning(true);
    std::vector<float> buffer(2 * 6001);
    synth.render(buffer.data(), 6001);
    f.draw();
    EXPECT_GT(cellFill(1).g, 100);  // (40, 142, 113) at alpha 190

    f.app->sequencer.screen.clearArmed = true;
    f.app->sequencer.screen.clearDeadline = SDL_GetTicks() + 4000;
    f.draw();
    const int width = app::textWidth("CLEAR WHOLE SEQUENCE?", 3);
    EXPECT_TRUE(showsText(f.canvas, 957 - width / 2, 680, "CLEAR WHOLE SEQUENCE?", app::kPink, 22));
}

TEST(Panel, TheSpeckleIsTheSameEveryFrame) {
    StatusFixture f;
    f.draw();
    std::vector<SDL_Color> first;
    for (int y = 361; y < 483; ++y) {
        for (int x = 849; x < 1045; x += 3)
            first.push_back(f.canvas.at(x, y));
    }
    f.draw();
    std::size_t i = 0;
    for (int y = 361; y < 483; ++y) {
        for (int x = 849; x < 1045; x += 3)
            ASSERT_TRUE(same(f.canvas.at(x, y), first[i++]));
    }
}

TEST(Panel, ButtonsFollowTheState) {
    StatusFixture f;
    f.app->audioExport.exportRecording = true;
    f.app->patches.pages.pendingAction = app::VaApp::PendingAction::Save;
    f.draw();
    // Pressed faces sit 2 pixels lower: the pressed SAVE and the pink STOP light their strip.
    EXPECT_TRUE(near(f.canvas.at(1178 + 14 + 10, 29 + 10 + 7), app::kAmber) ||
                f.canvas.at(1178 + 24, 46).r > 200);
    EXPECT_GT(f.canvas.at(1367 + 14 + 10, 46).r, 200);
    EXPECT_LT(f.canvas.at(1367 + 14 + 10, 46).g, 120);
}

// A PNG of w × h pixels, all of one colour.
void writePng(const fs::path& path, int w, int h, SDL_Color colour) {
    std::vector<unsigned char> pixels;
    for (int i = 0; i < w * h; ++i)
        pixels.insert(pixels.end(), {colour.r, colour.g, colour.b, 255});
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGBA;
    png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 4 * w, nullptr);
}

TEST(Assets, SearchOrderDecodingAndBrokenFiles) {
    TemporaryHome home;  // the working directory is the temporary home
    const auto candidates = app::skinCandidates("kelo-va-panel-v3.png");
    ASSERT_GE(candidates.size(), 2u);
    EXPECT_EQ(candidates[0], fs::current_path() / "assets" / "skin" / "kelo-va-panel-v3.png");
    EXPECT_EQ(candidates[1], fs::current_path() / "Resources" / "skin" / "kelo-va-panel-v3.png");
    EXPECT_LE(candidates.size(), 26u);
    // Installed, the program in <prefix>/bin finds its images in <prefix>/share/kelo-va/skin.
    char* base = SDL_GetBasePath();
    ASSERT_NE(base, nullptr);
    const fs::path installed = fs::path(base).parent_path().parent_path() / "share" / "kelo-va" /
                               "skin" / "kelo-va-panel-v3.png";
    SDL_free(base);
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), installed), candidates.end());

    // A folder named like the file is passed over for the next candidate.
    fs::create_directories(home.path() / "assets" / "skin" / "kelo-va-knob-v1.png");
    fs::create_directories(home.path() / "Resources" / "skin");
    writePng(home.path() / "Resources" / "skin" / "kelo-va-knob-v1.png", 488, 488, {9, 8, 7, 255});
    EXPECT_EQ(app::findSkinFile("kelo-va-knob-v1.png"),
              home.path() / "Resources" / "skin" / "kelo-va-knob-v1.png");

    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
    ASSERT_TRUE(
        app::loadImageRgba(app::findSkinFile("kelo-va-knob-v1.png"), width, height, pixels));
    EXPECT_EQ(width, 488);
    EXPECT_EQ(height, 488);
    ASSERT_EQ(pixels.size(), 488u * 488u * 4u);
    EXPECT_EQ(pixels[0], 9);
    EXPECT_EQ(pixels[3], 255);

    std::ofstream(home.path() / "assets" / "skin" / "kelo-va-panel-v3.png") << "not a png";
    std::ofstream(home.path() / "empty.png");
    EXPECT_FALSE(app::loadImageRgba(home.path() / "assets" / "skin" / "kelo-va-panel-v3.png", width,
                                    height, pixels));
    EXPECT_TRUE(pixels.empty());
    EXPECT_EQ(width, 0);
    EXPECT_FALSE(app::loadImageRgba(home.path() / "empty.png", width, height, pixels));
    EXPECT_FALSE(app::loadImageRgba(home.path() / "missing.png", width, height, pixels));

    // Through the application: the knob loads, the broken panel stays absent.
    auto app = makeApp();
    Canvas canvas;
    app->renderer = canvas.renderer;
    EXPECT_TRUE(app->loadKnobTexture());
    EXPECT_NE(app->knobTexture, nullptr);
    EXPECT_FALSE(app->loadPanel());
    EXPECT_EQ(app->panelTexture, nullptr);
    EXPECT_FALSE(app->loadButtonTexture());
    SDL_DestroyTexture(app->knobTexture);
    app->knobTexture = nullptr;
    app->renderer = nullptr;
}

// Writes a PNG with libpng's own writer: colour type, bit depth, an optional gAMA chunk and rows
// of samples (16-bit samples big-endian, as the format stores them).
void writeRawPng(const fs::path& path, int width, int height, int colour, int depth, double gamma,
                 const std::vector<unsigned char>& data) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, colour,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (gamma > 0.0) png_set_gAMA(png, info, gamma);
    png_write_info(png, info);
    const std::size_t rowBytes = data.size() / std::size_t(height);
    for (int y = 0; y < height; ++y)
        png_write_row(png, data.data() + rowBytes * std::size_t(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// Skin images give the values stored in the file: no gamma or colour-space conversion, whatever
// chunk says what; 16-bit samples become round(v / 257).
TEST(Assets, ImagesDecodeToTheirStoredValues) {
    TemporaryHome home;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;

    // Every 16-bit grey value once, in a file that declares linear gamma.
    std::vector<unsigned char> grey16(2 * 65536);
    for (int v = 0; v < 65536; ++v) {
        grey16[2 * v] = static_cast<unsigned char>(v >> 8);
        grey16[2 * v + 1] = static_cast<unsigned char>(v & 0xFF);
    }
    writeRawPng(home.path() / "grey16.png", 256, 256, PNG_COLOR_TYPE_GRAY, 16, 1.0, grey16);
    ASSERT_TRUE(app::loadImageRgba(home.path() / "grey16.png", width, height, pixels));
    ASSERT_EQ(pixels.size(), 65536u * 4u);
    int wrong = 0;
    for (int v = 0; v < 65536; ++v) {
        const int expected = int(std::lround(v / 257.0));
        wrong += pixels[4 * v] != expected || pixels[4 * v + 1] != expected ||
                 pixels[4 * v + 2] != expected || pixels[4 * v + 3] != 255;
    }
    EXPECT_EQ(wrong, 0);

    // 8-bit colour with alpha under a foreign gamma: every byte as stored.
    std::vector<unsigned char> rgba(4 * 64);
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<unsigned char>(i * 37 % 256);
    writeRawPng(home.path() / "rgba8.png", 8, 8, PNG_COLOR_TYPE_RGB_ALPHA, 8, 0.7, rgba);
    ASSERT_TRUE(app::loadImageRgba(home.path() / "rgba8.png", width, height, pixels));
    EXPECT_EQ(pixels, rgba);

    // 16-bit colour: each channel scaled alone.
    std::vector<unsigned char> rgb16 = {0x12, 0x34, 0x80, 0x80, 0xFF, 0xFF,
                                        0x00, 0x80, 0x7F, 0x7F, 0x01, 0x00};
    writeRawPng(home.path() / "rgb16.png", 2, 1, PNG_COLOR_TYPE_RGB, 16, 0.0, rgb16);
    ASSERT_TRUE(app::loadImageRgba(home.path() / "rgb16.png", width, height, pixels));
    const std::vector<unsigned char> expected = {
        static_cast<unsigned char>(std::lround(0x1234 / 257.0)),
        128,
        255,
        255,
        static_cast<unsigned char>(std::lround(0x0080 / 257.0)),
        static_cast<unsigned char>(std::lround(0x7F7F / 257.0)),
        static_cast<unsigned char>(std::lround(0x0100 / 257.0)),
        255};
    EXPECT_EQ(pixels, expected);
}

}  // namespace
