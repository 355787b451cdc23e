// The panel component with nothing but SDL: a painter on a software renderer over a surface,
// drawing views built here.
#include <gtest/gtest.h>

#include <vector>

#include "panel/panel_geometry.h"
#include "panel/panel_painter.h"
#include "panel/panel_view.h"
#include "panel/text.h"

namespace {

using audio::VaParameter;

// Owns a surface and the software renderer that draws into its memory, so a finished frame can be
// read straight from the pixels.
struct Surface {
    Surface() {
        // At exactly the canvas size, a canvas coordinate is also a pixel coordinate, which
        // differenceInCircle relies on.
        surface = SDL_CreateRGBSurfaceWithFormat(0, panel::kCanvasWidth, panel::kCanvasHeight, 32,
                                                 SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
    ~Surface() {
        // The text cache is cleared by renderer, so this comes while the renderer still exists;
        // the surface goes last because the renderer draws into it.
        panel::clearStyledTextCache(renderer);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    Uint32 at(int x, int y) const {
        // The pitch counts bytes, so the row is found on a byte pointer before it is read as
        // 32-bit pixels.
        const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        return reinterpret_cast<const Uint32*>(row)[x];
    }
    // Rows follow one another from the top, so pixel (x, y) sits at y * width + x, the index
    // differenceInCircle uses.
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

panel::PanelView someView() {
    panel::PanelView view;
    // Spreads the knobs over the whole range in seven positions: id 0 gives 0, id 3 gives 0.5, id
    // 6 gives 1.
    for (int id = 0; id < audio::kParameterCount; ++id)
        view.parameters[id] = static_cast<float>(id % 7) / 6.0f;
    for (int step = 0; step < audio::kSequenceStepCount; ++step) {
        // Steps 0, 3 and 6 get notes 48, 51 and 54; -1 marks a step without a note.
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
            // Adds 1 for a pixel beyond the radius, comparing squares to avoid a root. With radius
            // 10, an offset of (6, 8) gives 100 > 100, so the rim counts as inside.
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
        // Only this value changes between the two frames; the tick and everything else in the view
        // stay put, so a differing pixel must come from the knob.
        view.parameters[int(c.parameter)] = 0.1f;
        painter.draw(view);
        const std::vector<Uint32> before = surface.pixels();
        view.parameters[int(c.parameter)] = 0.9f;
        painter.draw(view);
        const Difference d = differenceInCircle(before, surface.pixels(), c.area);
        // Without this lower bound, a knob that ignored its value would pass with no differences
        // at all.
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
    const panel::PanelCache::Use uses[] = {panel::PanelCache::Use::Redraw,
                                           panel::PanelCache::Use::Copy};
    // The first composition finds an empty cache and has to draw it, the second may only copy;
    // both must equal the frame drawn without a cache.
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
    // Releasing needs the renderer, which composed destroys at the end of the test.
    cache.release(composed.renderer);
}

}  // namespace
