// The panel component with nothing but SDL: a painter on a software renderer over a surface,
// drawing views built here.
#include <gtest/gtest.h>

#include <vector>

#include "panel/frame_snapshot.h"
#include "panel/palette.h"
#include "panel/panel_geometry.h"
#include "panel/panel_painter.h"
#include "panel/panel_view.h"
#include "panel/screen_text.h"
#include "panel/text.h"

namespace {

using audio::VaParameter;

// Draws the panel into memory and judges it by its pixels. Surface pairs a canvas-sized ARGB
// surface with a software renderer, so a test can read back what a painter drew as plain 32-bit
// values. The tests start from someView, change one thing, draw, and then compare whole frames,
// count differences inside a circle, or look for a line of text on the status screen. Frame
// snapshots are compared as well, to tell whether a change of the view calls for a new frame.
struct Surface {
    Surface() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, panel::kCanvasWidth, panel::kCanvasHeight, 32,
                                                 SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
    ~Surface() {
        // The order matters: clearing the text cache takes the renderer, so it comes while that is
        // still alive, and the renderer goes before the surface it draws into.
        panel::clearStyledTextCache(renderer);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    Uint32 at(int x, int y) const {
        // The pitch is in bytes and may exceed four times the width, so the row is found in bytes
        // before the cast to pixels. There is no bounds check: x and y must lie on the canvas.
        const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        return reinterpret_cast<const Uint32*>(row)[x];
    }
    // Row by row from the top, so pixel (x, y) is at y * width + x; differenceInCircle indexes the
    // copies the same way.
    std::vector<Uint32> pixels() const {
        std::vector<Uint32> all;
        for (int y = 0; y < surface->h; ++y) {
            for (int x = 0; x < surface->w; ++x)
                all.push_back(at(x, y));
        }
        return all;
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
};

// The same view on every call, tick included, so frames and snapshots from separate calls can be
// compared exactly. Parameters cycle through 0, 1/6 and so on up to 1; every third step has a note
// (step 3 has 51) and the others -1.
panel::PanelView someView() {
    panel::PanelView view;
    for (int id = 0; id < audio::kParameterCount; ++id)
        view.parameters[id] = static_cast<float>(id % 7) / 6.0f;
    for (int step = 0; step < audio::kSequenceStepCount; ++step) {
        view.stepNotes[step] = step % 3 == 0 ? 48 + step : -1;
        view.stepLocks[step] = step % 5 == 0 ? 2 : 0;
    }
    view.tempo = 133.0f;
    view.running = true;
    view.currentStep = 4;
    view.patchName = "WIRE LEAD";
    view.tick = 4242;
    return view;
}

// Every pixel that differs between two frames lies inside the circle.
struct Difference {
    // All differing pixels, those outside the circle included. Tests require more than a few,
    // since a frame that did not change at all would also have none outside.
    int count = 0;
    int outside = 0;
};
Difference differenceInCircle(const std::vector<Uint32>& a, const std::vector<Uint32>& b,
                              const panel::KnobSpot& circle) {
    Difference d;
    for (int y = 0; y < panel::kCanvasHeight; ++y) {
        for (int x = 0; x < panel::kCanvasWidth; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * panel::kCanvasWidth + x;
            if (a[i] == b[i]) continue;
            ++d.count;
            const int dx = x - circle.x;
            const int dy = y - circle.y;
            // The rim counts as inside. With radius 7, an offset of (7, 0) gives 49 and is inside,
            // while (5, 5) gives 50 and is outside.
            d.outside += dx * dx + dy * dy > circle.radius * circle.radius;
        }
    }
    return d;
}

TEST(PanelPainterAlone, AKnobValueChangesPixelsOnlyInsideThatKnob) {
    struct Case {
        VaParameter parameter;
        panel::KnobSpot area;
    };
    const Case cases[] = {
        {VaParameter::FilterCutoff, panel::kFilterKnobs[0]},
        {VaParameter::Lfo2Rate, panel::kLfoKnobs[1][2]},
        {VaParameter::Osc1Tune, panel::kOscKnobs[0][0]},
        {VaParameter::DelayTime, panel::kDelayKnobs[1]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.parameter));
        Surface surface;
        panel::PanelPainter painter(surface.renderer);
        panel::PanelView view = someView();
        view.parameters[int(c.parameter)] = 0.1f;
        painter.draw(view);
        const std::vector<Uint32> before = surface.pixels();
        view.parameters[int(c.parameter)] = 0.9f;
        // The second frame goes over the first without clearing, so remains of the old knob would
        // show up in the comparison too.
        painter.draw(view);
        const Difference d = differenceInCircle(before, surface.pixels(), c.area);
        EXPECT_GT(d.count, 20);
        EXPECT_EQ(d.outside, 0);
    }
}

TEST(PanelPainterAlone, AFrameComposedOverTheCacheIsTheFrameDrawnWhole) {
    Surface whole;
    panel::PanelView view = someView();
    panel::PanelPainter(whole.renderer).draw(view);

    Surface composed;
    panel::PanelCache cache;
    cache.offscreenFormat = SDL_PIXELFORMAT_ARGB8888;
    panel::PanelPainter painter(composed.renderer);
    // The first compose finds an empty cache and must fill it; the second, with the same view,
    // must copy it. Both have to match the frame drawn without a cache.
    const panel::PanelCache::Use uses[] = {panel::PanelCache::Use::Redraw,
                                           panel::PanelCache::Use::Copy};
    for (panel::PanelCache::Use use : uses) {
        painter.compose(view, cache);
        EXPECT_EQ(cache.lastUse(), use);
        EXPECT_TRUE(composed.pixels() == whole.pixels());
    }
    // A pressed button is part of the fixed layer: the cache is drawn again for it.
    view.recording = true;
    painter.compose(view, cache);
    EXPECT_EQ(cache.lastUse(), panel::PanelCache::Use::Redraw);
    panel::PanelPainter(whole.renderer).draw(view);
    EXPECT_TRUE(composed.pixels() == whole.pixels());
    // Releasing takes the renderer, so it has to happen before composed is destroyed at the end of
    // the test.
    cache.release(composed.renderer);
}

// Whether the surface shows the text in that colour, opaque, from x: every pixel the text lights
// on a scratch surface (at the same place) has the colour wherever it lies between the status
// screen's line margins.
bool showsOnStatusLine(const Surface& shown, int x, int y, const std::string& text, int size,
                       SDL_Color colour) {
    // White text on black serves as a mask: fully white pixels belong to the text, and dimmer ones
    // at its edges are skipped, as their blended colour could not match exactly.
    Surface scratch;
    SDL_SetRenderDrawColor(scratch.renderer, 0, 0, 0, 255);
    SDL_RenderClear(scratch.renderer);
    panel::drawStyledText(scratch.renderer, x, y, text, {255, 255, 255, 255}, size,
                          panel::StyledFont::Secondary, false);
    const Uint32 wanted =
        (0xFFu << 24) | (Uint32(colour.r) << 16) | (Uint32(colour.g) << 8) | Uint32(colour.b);
    int checked = 0;
    for (int py = y; py < y + 7 * panel::glyphScale(size); ++py) {
        // Only columns between the margins are visited, so x may lie left of the screen, as it
        // does for a scrolled message.
        for (int px = panel::kStatusTextLeft; px < panel::kStatusScreenRight; ++px) {
            if ((scratch.at(px, py) & 0xFFFFFFu) != 0xFFFFFFu) continue;  // not the text's
            ++checked;
            // Alpha is forced to opaque on the shown pixel, so only red, green and blue are
            // compared. Extra lit pixels around the text do not fail the check.
            if ((shown.at(px, py) | 0xFF000000u) != wanted) return false;
        }
    }
    // Text lying wholly outside the margins lights nothing to compare; that counts as not shown.
    return checked > 0;
}

TEST(PanelPainterAlone, AMessageWiderThanTheScreenScrollsToItsEndBeforeItsTimeIsUp) {
    const std::string message = "EXPORTED // ~/MUSIC/KELO VA/KELOVA-20260101-120000.WAV";
    ASSERT_FALSE(panel::fitsStatusScreen(message, panel::kStatusMessageSize));
    const int width = panel::textWidth(message, 2);
    // The distance the message must travel for its last pixel column to reach the right margin.
    const int overflow = width - (panel::kStatusScreenRight - panel::kStatusTextLeft);
    panel::PanelView view = someView();
    view.statusShowing = true;
    view.statusText = message;
    struct Moment {
        std::uint32_t age;
        int scrolled;
    };
    // It stands, scrolls, and has stood at its end a while before its time is up.
    const std::uint32_t reading = panel::messageReadingMs(message);
    // The text still stands at 1000 ms, and has reached its end at least a second before the
    // reading time is over.
    const Moment moments[] = {{0, 0}, {1000, 0}, {reading - 1000, overflow}, {reading, overflow}};
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.age);
        view.statusAge = moment.age;
        EXPECT_EQ(panel::messageScroll(message, moment.age), moment.scrolled);
        Surface surface;
        panel::PanelPainter(surface.renderer).draw(view);
        EXPECT_TRUE(showsOnStatusLine(surface, panel::kStatusTextLeft - moment.scrolled, 41,
                                      message, panel::kStatusMessageSize, panel::kAmber));
    }
    // Scrolling, it is drawn again and again; standing, not.
    auto scrollShown = [&](std::uint32_t age) {
        view.statusAge = age;
        return panel::takeFrameSnapshot(view, {});
    };
    // Both ages fall within the scroll, so the snapshots differ. At 100 and 900 ms the text has
    // not moved, so the snapshots must be equal although the ages are not.
    EXPECT_FALSE(scrollShown(1300) == scrollShown(1400));
    EXPECT_TRUE(scrollShown(100) == scrollShown(900));
    // A message that fits stands where it is.
    EXPECT_EQ(panel::messageScroll("PATCH SAVED // SLOT 4", 5000), 0);
    // Zero means the message asks for no reading time of its own, as there is nothing to scroll.
    EXPECT_EQ(panel::messageReadingMs("PATCH SAVED // SLOT 4"), 0u);
}

TEST(PanelPainterAlone, ALineTooWideForTheScreenEndsWithDots) {
    panel::PanelView view = someView();
    view.screenDialog = panel::ScreenDialog::Midi;
    view.midiReady = true;
    view.midiInputEnabled = true;
    // The index counts from 0 but the screen counts from 1, so input 0 of 2 is expected as "1/2".
    // The name is expected in capitals.
    view.selectedMidiInput = 0;
    view.midiInputCount = 2;
    view.midiInputName = "Arturia KeyStep 37 MIDI 1 Port";
    Surface surface;
    panel::PanelPainter(surface.renderer).draw(view);
    const std::string line =
        panel::fittedToStatusScreen("1/2 // ARTURIA KEYSTEP 37 MIDI 1 PORT", 14);
    // The last five characters, " PORT", give way to two dots, which leaves 34 of 37 characters
    // and no space before the dots.
    EXPECT_EQ(line, "1/2 // ARTURIA KEYSTEP 37 MIDI 1..");
    EXPECT_TRUE(panel::fitsStatusScreen(line, 14));
    EXPECT_TRUE(showsOnStatusLine(surface, panel::kStatusTextLeft, 67, line, 14, panel::kAmber));
}

TEST(PanelPainterAlone, TheExportPageTellsTheOutputsRate) {
    struct Case {
        int rate;
        const char* line;
    };
    // The rate is written in kHz without trailing zeros: 44100 becomes 44.1 and 11025 becomes
    // 11.025. The longer rates end in OUT instead of OUTPUT; with the full word the 44.1 line
    // would have 35 characters, against 33 for 48.
    const Case cases[] = {{48000, "48 KHZ // 24 BIT // MASTER OUTPUT"},
                          {44100, "44.1 KHZ // 24 BIT // MASTER OUT"},
                          {96000, "96 KHZ // 24 BIT // MASTER OUTPUT"},
                          {11025, "11.025 KHZ // 24 BIT // MASTER OUT"}};
    for (const Case& c : cases) {
        EXPECT_EQ(panel::exportFormatLine(c.rate), c.line);
        panel::PanelView view = someView();
        view.screenDialog = panel::ScreenDialog::Export;
        view.sampleRate = c.rate;
        Surface surface;
        panel::PanelPainter(surface.renderer).draw(view);
        EXPECT_TRUE(
            showsOnStatusLine(surface, panel::kStatusTextLeft, 67, c.line, 14, panel::kCyan))
            << c.line;
    }
}

TEST(PanelPainterAlone, TheInputLightShowsANoteOrMidiAndIsNotThereWhileOff) {
    panel::PanelView view = someView();
    Surface off;
    panel::PanelPainter(off.renderer).draw(view);
    // Taken once with the light off, as the reference for both colours.
    const std::vector<Uint32> unlit = off.pixels();
    const std::pair<panel::InputLight, SDL_Color> lights[] = {
        {panel::InputLight::Note, panel::kAmber}, {panel::InputLight::Midi, panel::kCyan}};
    for (const auto& [light, colour] : lights) {
        view.inputLight = light;
        Surface lit;
        panel::PanelPainter(lit.renderer).draw(view);
        const Uint32 centre = lit.at(902, 104);
        EXPECT_EQ((centre >> 16) & 0xFFu, colour.r);
        EXPECT_EQ((centre >> 8) & 0xFFu, colour.g);
        EXPECT_EQ(centre & 0xFFu, colour.b);
        // Only the light changed, inside the status screen's corner.
        const panel::KnobSpot corner = {902, 104, 7};
        const Difference d = differenceInCircle(unlit, lit.pixels(), corner);
        EXPECT_GT(d.count, 20);
        EXPECT_EQ(d.outside, 0);
        // The snapshot has to notice the light as well, or a frame differing only in the light
        // would pass for one already drawn.
        EXPECT_FALSE(panel::takeFrameSnapshot(view, {}) ==
                     panel::takeFrameSnapshot(someView(), {}));
    }
}

}  // namespace
