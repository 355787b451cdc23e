// When frames are drawn: the frame snapshot against the pixels (a change that changes what the
// frame shows changes the snapshot; time alone moves only the screens' glass) and the 60 Hz frame
// clock.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/app_panel_view.h"
#include "app/shell/frame_pacer.h"
#include "app/shell/va_app.h"
#include "panel/text.h"
#include "tests/app_fixture.h"
#include "tests/user_files.h"

namespace {

using app::VaApp;
using audio::VaParameter;

// The samples, two floats a frame, are thrown away; the call is made for what rendering does to
// the synth's state.
void renderAudio(VaApp& app, int frames) {
    std::vector<float> buffer(2 * static_cast<std::size_t>(frames));
    app.synth.render(buffer.data(), frames);
}

// One application drawn from scratch at a tick of the test's choosing, into a software renderer
// on the canvas; each frame comes with its snapshot.
struct SnapshotProbe {
    SnapshotProbe() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, app::kCanvasWidth, app::kCanvasHeight, 32,
                                                 SDL_PIXELFORMAT_ARGB8888);
        app->renderer = SDL_CreateSoftwareRenderer(surface);
        SDL_SetRenderDrawBlendMode(app->renderer, SDL_BLENDMODE_BLEND);
    }
    // The order matters: cached text goes while its renderer still exists, and the renderer goes
    // before the surface it draws into.
    ~SnapshotProbe() {
        app::clearStyledTextCache(app->renderer);
        SDL_DestroyRenderer(app->renderer);
        // app is a member and so is destroyed after this body; clearing the pointer keeps it from
        // holding a destroyed renderer.
        app->renderer = nullptr;
        SDL_FreeSurface(surface);
    }
    // The tick is pinned and the snapshot taken just before drawing, so both halves of the pair
    // describe the same state. The pixels are copied because the next frame is drawn over the same
    // surface.
    std::pair<app::FrameSnapshot, std::vector<Uint8>> frame() {
        app->readEngineView();
        app->view.tick = tick;
        app::FrameSnapshot shot = app::takeFrameSnapshot(*app);
        app->drawFrame();
        const auto* bytes = static_cast<const Uint8*>(surface->pixels);
        return {shot, std::vector<Uint8>(bytes, bytes + surface->pitch * surface->h)};
    }

    // Declared before app, so the temporary home exists when makeApp runs and is removed only
    // after the application is gone.
    TemporaryHome home;
    std::unique_ptr<VaApp> app = makeApp();
    SDL_Surface* surface = nullptr;
    // Stays fixed unless a test moves it, so two frames of one probe differ by the change made
    // between them and not by elapsed time.
    std::uint32_t tick = SDL_GetTicks();
};

TEST(FrameSnapshot, ChangesWheneverThePixelsDo) {
    using Change = std::function<void(VaApp&, std::uint32_t)>;
    // In the table below the second entry is the change under test and the optional third is the
    // setup, although the setup runs first.
    struct Case {
        std::string name;
        Change change;
        Change setup = [](VaApp&, std::uint32_t) {};
    };
    const Case cases[] = {
        {"a knob value",
         [](VaApp& app, std::uint32_t) {
             // The lambdas without a name for the tick act at once; those that open something for
             // a time count from the probe's tick t, not from the live clock.
             app.synth.setParameterValue(VaParameter::FilterCutoff, 0.2f);
         }},
        {"the tempo", [](VaApp& app, std::uint32_t) { app.synth.setSequenceTempo(121.0f); }},
        {"run", [](VaApp& app, std::uint32_t) { app.synth.setSequencerRunning(true); }},
        {"record", [](VaApp& app, std::uint32_t) { app.synth.setSequencerRecording(true); }},
        {"the length", [](VaApp& app, std::uint32_t) { app.synth.setSequenceLength(32); }},
        {"a step's note",
         [](VaApp& app, std::uint32_t) { app.synth.setSequenceStepNote(5, 62, 100); }},
        {"a step lock",
         [](VaApp& app, std::uint32_t) {
             app.synth.setSequenceStepParameter(7, VaParameter::DelayMix, 0.3f);
         }},
        {"recorded motion",
         [](VaApp& app, std::uint32_t) {
             app.synth.setMotionPoint(VaParameter::FilterCutoff, 3, 0.4f);
         }},
        {"the playing step", [](VaApp& app, std::uint32_t) { renderAudio(app, 12000); },
         [](VaApp& app, std::uint32_t) {
             // This setup starts the sequencer and renders a little, so the first frame already
             // shows it running. The change then only renders further, leaving the playing step as
             // the thing that differs.
             app.synth.setSequencerRunning(true);
             renderAudio(app, 100);
         }},
        {"a readout", [](VaApp& app, std::uint32_t t) { app.controls.readoutUntil = t + 1000; }},
        {"another readout value",
         [](VaApp& app, std::uint32_t) {
             // The readout is already open from the setup, so here its value changes and not its
             // appearance.
             app.synth.setParameterValue(VaParameter::FilterCutoff, 0.9f);
         },
         [](VaApp& app, std::uint32_t t) { app.controls.readoutUntil = t + 1000; }},
        {"a status message", [](VaApp& app, std::uint32_t t) { app.status.until = t + 1000; }},
        {"a status message expiring", [](VaApp& app, std::uint32_t t) { app.status.until = t; },
         [](VaApp& app, std::uint32_t t) { app.status.until = t + 1; }},
        {"another status text", [](VaApp& app, std::uint32_t) { app.status.text = "SAVED"; },
         [](VaApp& app, std::uint32_t t) { app.status.until = t + 1000; }},
        {"naming", [](VaApp& app, std::uint32_t) { app.patches.pages.namingPatch = true; }},
        {"the patch name", [](VaApp& app, std::uint32_t) { app.patches.pages.patchName = "LEAD"; }},
        {"the slot", [](VaApp& app, std::uint32_t) { app.patches.pages.patchSlot = 4; }},
        {"a dialog",
         [](VaApp& app, std::uint32_t) { app.screenDialog = panel::ScreenDialog::Midi; }},
        {"an armed load",
         [](VaApp& app, std::uint32_t) {
             app.patches.pages.pendingAction = VaApp::PendingAction::Load;
         }},
        {"export recording",
         [](VaApp& app, std::uint32_t) { app.audioExport.exportRecording = true; }},
        {"export held", [](VaApp& app, std::uint32_t) { app.audioExport.exportHeld = true; }},
        {"the selected step",
         [](VaApp& app, std::uint32_t) { app.sequencer.screen.selectedStep = 9; }},
        {"the page", [](VaApp& app, std::uint32_t) { app.sequencer.screen.sequencePage = 1; },
         [](VaApp& app, std::uint32_t) { app.synth.setSequenceLength(32); }},
        {"clear armed",
         [](VaApp& app, std::uint32_t) {
             app.sequencer.screen.clearArmed = true;
             // This deadline counts from the live clock, a minute ahead, so it cannot run out
             // while the two frames are drawn.
             app.sequencer.screen.clearDeadline = SDL_GetTicks() + 60000;
         }},
        {"the sample rate", [](VaApp& app, std::uint32_t) { app.sampleRate = 44100; }},
    };
    for (const Case& c : cases) {
        // A fresh application for each case keeps one change from leaking into the next.
        SnapshotProbe probe;
        c.setup(*probe.app, probe.tick);
        const auto before = probe.frame();
        c.change(*probe.app, probe.tick);
        const auto after = probe.frame();
        // Checked first because the snapshot check below proves something only if the change
        // really reaches the pixels. Both are EXPECTs, so one failing case does not hide the
        // others.
        EXPECT_FALSE(after.second == before.second) << c.name << " changes nothing on screen";
        EXPECT_FALSE(after.first == before.first) << c.name << " was missed by the snapshot";
    }
}

TEST(FrameSnapshot, TheLoadPageFollowsTheSlotFile) {
    // The dialog stays open and the tick stands still, so saving the patch is all that happens
    // between the two frames. A snapshot built without regard to the slot's content would miss it.
    SnapshotProbe probe;
    probe.app->screenDialog = panel::ScreenDialog::Load;
    const auto empty = probe.frame();
    ASSERT_TRUE(probe.app->patches.savePatch());  // the slot now holds "INIT VA"
    const auto saved = probe.frame();
    EXPECT_FALSE(saved.second == empty.second);
    EXPECT_FALSE(saved.first == empty.first);
}

// Time alone moves only the screens' glass (its glow and sparkles), which is no reason to draw:
// the snapshot stays the same while every pixel outside the two screens does too.
TEST(FrameSnapshot, TimeAloneMovesOnlyTheGlass) {
    SnapshotProbe probe;
    const auto first = probe.frame();
    probe.tick += 2900;  // every sparkle has jumped at least once
    const auto later = probe.frame();
    EXPECT_TRUE(later.first == first.first);
    // Canvas pixels as x, y, width, height: the first spans columns 494 to 912 and rows 36 to 115.
    // SDL_PointInRect leaves out the far edges, and the rectangles must follow any move of the
    // screens in the layout.
    const SDL_Rect screens[2] = {{494, 36, 419, 80}, {438, 663, 1038, 134}};
    const SDL_Surface* surface = probe.surface;
    int onGlass = 0;
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            // Rows are pitch bytes apart, as in the copy made by frame(), and an ARGB8888 pixel
            // takes 4 bytes.
            const std::size_t at = static_cast<std::size_t>(y) * surface->pitch + 4 * x;
            if (std::memcmp(&first.second[at], &later.second[at], 4) == 0) continue;
            const SDL_Point point = {x, y};
            const bool glass = SDL_PointInRect(&point, &screens[0]) == SDL_TRUE ||
                               SDL_PointInRect(&point, &screens[1]) == SDL_TRUE;
            // ASSERT ends the test at the first stray pixel, where EXPECT could report thousands.
            ASSERT_TRUE(glass) << "(" << x << ", " << y << ") changed with time";
            ++onGlass;
        }
    }
    EXPECT_GT(onGlass, 0);  // the glass did move
}

TEST(FramePacer, SixtyFramesASecondOnItsOwnClock) {
    app::FramePacer pacer;
    EXPECT_EQ(pacer.waitMilliseconds(5000), 0);  // the first frame is due at once
    std::uint32_t now = 5000;
    int frames = 0;
    std::vector<int> waits;
    // Steps through 5000 to 5999 one millisecond at a time. Frames are 16.67 ms apart, so the 60th
    // falls near 5983 and the next, due at 6000, lies outside.
    for (; now < 6000; ++now) {
        if (pacer.claimFrame(now)) {
            ++frames;
            waits.push_back(pacer.waitMilliseconds(now));
        } else {
            // The two methods must agree: a tick on which no frame can be claimed has to report a
            // wait above zero, or a loop sleeping on it would spin.
            EXPECT_GT(pacer.waitMilliseconds(now), 0) << now;
        }
    }
    EXPECT_EQ(frames, 60);
    for (int wait : waits)
        EXPECT_TRUE(wait == 16 || wait == 17) << wait;
    // A loop that fell behind (a modal dialog) starts afresh instead of catching up.
    EXPECT_TRUE(pacer.claimFrame(now + 500));
    // The late claim at 6500 sets a new schedule with the next frame due at 6516, so 6501 is
    // refused with 15 ms to go.
    EXPECT_FALSE(pacer.claimFrame(now + 501));
    EXPECT_EQ(pacer.waitMilliseconds(now + 501), 15);
}

TEST(FramePacer, KeepsTimeAcrossTheTickCountersWrap) {
    app::FramePacer pacer;
    // 16 ms before the 32-bit counter wraps. The next frame is due 16 whole milliseconds later, so
    // 5 ms in leaves 11, and now + 15 is the last tick before zero. Comparing raw tick values
    // would go wrong here, since the due time is numerically smaller than the present.
    const std::uint32_t now = 0xFFFFFFF0u;
    ASSERT_TRUE(pacer.claimFrame(now));
    EXPECT_EQ(pacer.waitMilliseconds(now + 5), 11);
    EXPECT_FALSE(pacer.claimFrame(now + 15));
    EXPECT_TRUE(pacer.claimFrame(now + 16));  // after the wrap, at 0x00000000
}

TEST(FramePacer, DrawsOnlyWhatIsNew) {
    app::FramePacer pacer;
    app::FrameSnapshot shown;
    // A default snapshot must not pass for one already drawn, or the very first frame would be
    // skipped.
    EXPECT_TRUE(pacer.needsDrawing(shown));  // nothing on screen yet
    pacer.frameDrawn(shown);
    EXPECT_FALSE(pacer.needsDrawing(shown));
    app::FrameSnapshot next = shown;
    next.selectedStep = 4;
    // Asking does not record anything: next is never handed to frameDrawn, so shown is still the
    // last drawn frame and the final check can succeed only through repaint.
    EXPECT_TRUE(pacer.needsDrawing(next));
    pacer.repaint();  // exposed: drawn whatever it shows
    EXPECT_TRUE(pacer.needsDrawing(shown));
}

}  // namespace
