// The panel component drawing on its own: a view filled in by hand and drawn by a painter on a
// software renderer over a surface (no window, no application object) gives, pixel for pixel, the
// frame the program draws for the same state.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/image_assets.h"
#include "app/shell/va_app.h"
#include "panel/panel_painter.h"
#include "panel/panel_view.h"
#include "tests/app_fixture.h"
#include "tests/user_files.h"

namespace {

using audio::VaParameter;

// No logical size is set: the surface has exactly the canvas's size, so canvas units are pixels.
// Each case uses two of these, one for the program and one for the painter alone, and neither
// shares a renderer or textures with the other.
struct Surface {
    Surface() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, panel::kCanvasWidth, panel::kCanvasHeight, 32,
                                                 SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
    // Cached text goes first, while its renderer is alive; the renderer then goes before the
    // surface it draws into. SDL destroys a renderer's remaining textures along with it, which
    // covers the skin textures that the test does not free itself.
    ~Surface() {
        panel::clearStyledTextCache(renderer);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    std::vector<Uint8> pixels() const {
        const auto* bytes = static_cast<const Uint8*>(surface->pixels);
        // Copies pitch × height bytes, so the result stays valid after the surface is freed.
        return {bytes, bytes + surface->pitch * surface->h};
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
};

// The state a case sets on the application, and states again in the view.
struct Case {
    std::string name;
    // The defaults matter: the test writes these fields to the application and to the view alike,
    // so a case names just what it changes.
    panel::ScreenDialog screenDialog = panel::ScreenDialog::Home;
    panel::PendingAction pendingAction = panel::PendingAction::None;
    bool exportRecording = false;
    bool exportHeld = false;
    bool namingPatch = false;
    bool readout = false;  // a knob was just turned
    std::string status;    // a timed message, when not empty
    int patchSlot = 0;
    std::string patchName = "INIT VA";
    int sequencePage = 0;
    int selectedStep = 0;
    bool clearArmed = false;
    bool running = false;
    bool recording = false;
    int length = 16;
    bool skin = false;
};

// The engine's part of the view, read from the engine's own accessors.
void copyEngine(const audio::VirtualAnalogSynth& synth, panel::PanelView& view) {
    // Read from the engine directly and not from the application's own view, so that a mistake in
    // how the program fills its view shows up as a differing frame.
    for (int id = 0; id < audio::kParameterCount; ++id)
        view.parameters[id] = synth.parameterValue(VaParameter(id));
    view.tempo = synth.tempo;
    view.running = synth.running;
    view.recording = synth.recording;
    view.sequenceLength = synth.sequenceLength;
    view.currentStep = synth.currentStep;
    view.motionLanes = synth.motionLaneCount();
    for (int step = 0; step < audio::kSequenceStepCount; ++step) {
        view.stepNotes[step] = synth.sequenceStep(step).note;
        // A lock value of 0 or more counts as set and a negative one as absent. A step with one
        // lock at 0.3 and the rest negative gives 1, and a lock at exactly 0 still counts.
        int locks = 0;
        for (float lock : synth.sequenceStep(step).locks)
            locks += lock >= 0.0f;
        view.stepLocks[step] = locks;
    }
}

// A PNG of w × h pixels with colour and alpha ramps, so that stretching, turning and blending show.
void writeRampPng(const std::filesystem::path& path, int w, int h) {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The channels change differently along x and y, so a turned or mirrored image cannot
            // pass for the original. In a 488 × 488 image, pixel (244, 122) is red 127, green 63,
            // blue 110 and alpha 96 + 2074 % 160 = 250.
            pixels.insert(pixels.end(), {static_cast<unsigned char>(x * 255 / w),
                                         static_cast<unsigned char>(y * 255 / h),
                                         static_cast<unsigned char>((x + y) % 256),
                                         static_cast<unsigned char>(96 + (x * 7 + y * 3) % 160)});
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGBA;
    png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 4 * w, nullptr);
}

// A skin image as a texture of the renderer, as the program uploads it.
SDL_Texture* skinTexture(SDL_Renderer* renderer, const char* fileName) {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
    // On success width, height and rgba are filled in; a file that cannot be loaded gives a null
    // texture, which the test checks before drawing.
    if (!app::loadImageRgba(app::findSkinFile(fileName), width, height, rgba)) return nullptr;
    // ABGR8888 names the channels from the highest bits down, so on a little-endian machine the
    // bytes lie in memory as R, G, B, A, the order of the loaded data.
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888,
                                             SDL_TEXTUREACCESS_STATIC, width, height);
    if (texture == nullptr) return nullptr;
    SDL_UpdateTexture(texture, nullptr, rgba.data(), 4 * width);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

TEST(PanelPainter, DrawsFromAViewWhatTheProgramDrawsForTheSameState) {
    std::vector<Case> cases(7);
    cases[0].name = "home page with a message";
    cases[0].status = "STEP 6 // D4 // NEXT 7";
    cases[0].running = true;
    cases[1].name = "load page armed";
    cases[1].screenDialog = panel::ScreenDialog::Load;
    cases[1].pendingAction = panel::PendingAction::Load;
    cases[1].patchSlot = 6;
    cases[2].name = "export recording, clear armed";
    cases[2].screenDialog = panel::ScreenDialog::Export;
    cases[2].exportRecording = true;
    cases[2].clearArmed = true;
    cases[3].name = "a knob's readout";
    cases[3].readout = true;
    cases[3].recording = true;
    cases[4].name = "naming a patch";
    cases[4].namingPatch = true;
    cases[4].patchName = "Glass Pad";
    cases[4].patchSlot = 12;
    cases[5].name = "second page of a long sequence";
    // Page 1, counted from 0, shows steps 16 to 31 of the 32, which takes in the selected step 19
    // and the note that each case puts on step 20.
    cases[5].length = 32;
    cases[5].sequencePage = 1;
    cases[5].selectedStep = 19;
    cases[5].screenDialog = panel::ScreenDialog::Save;
    cases[5].pendingAction = panel::PendingAction::Save;
    // Copied after case 0 is filled in, so the message and the running state come along; the name
    // is replaced afterwards. The skin is thus compared on an otherwise familiar home page, with
    // the export button held as well.
    cases[6] = cases[0];
    cases[6].name = "with the skin images";
    cases[6].skin = true;
    cases[6].exportHeld = true;

    TemporaryHome home;  // the working directory, where the skin is looked for first
    const std::filesystem::path skinFolder = home.path() / "assets" / "skin";
    std::filesystem::create_directories(skinFolder);
    writeRampPng(skinFolder / "kelo-va-panel-v3.png", 800, 450);
    writeRampPng(skinFolder / "kelo-va-knob-v1.png", 488, 488);
    writeRampPng(skinFolder / "kelo-va-button-cap-v1.png", 830, 1490);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new application for each case, so nothing set by one leaks into the next. It is
        // declared before the surface whose renderer it borrows and therefore outlives it.
        std::unique_ptr<app::VaApp> app = makeApp();
        Surface program;
        app->renderer = program.renderer;
        if (c.skin) {
            ASSERT_TRUE(app->loadPanel());
            ASSERT_TRUE(app->loadKnobTexture());
            ASSERT_TRUE(app->loadButtonTexture());
        }
        app->synth.setParameterValue(VaParameter::FilterCutoff, 0.31f);
        app->synth.setParameterValue(VaParameter::Osc2Tune, 0.8f);
        app->synth.setParameterValue(VaParameter::DelayMix, 0.05f);
        app->synth.setSequenceTempo(97.0f);
        app->synth.setSequenceLength(c.length);
        app->synth.setSequenceStepNote(5, 62, 100);
        app->synth.setSequenceStepNote(20, 47, 90);
        app->synth.setSequenceStepParameter(3, VaParameter::DelayMix, 0.3f);
        app->synth.setSequencerRunning(c.running);
        app->synth.setSequencerRecording(c.recording);
        app->screenDialog = c.screenDialog;
        app->patches.pages.pendingAction = c.pendingAction;
        app->audioExport.exportRecording = c.exportRecording;
        app->audioExport.exportHeld = c.exportHeld;
        app->patches.pages.namingPatch = c.namingPatch;
        app->patches.pages.patchSlot = c.patchSlot;
        app->patches.pages.patchName = c.patchName;
        app->sequencer.screen.sequencePage = c.sequencePage;
        app->sequencer.screen.selectedStep = c.selectedStep;
        app->sequencer.screen.clearArmed = c.clearArmed;
        // Far enough ahead that an armed clear does not expire before the program's frame is
        // drawn.
        app->sequencer.screen.clearDeadline = SDL_GetTicks() + 60000;
        // Ends any message already showing, so that the frame has a status line only if the case
        // posts one. This has to come before the post, which sets a time of its own.
        app->status.until = 0;
        if (!c.status.empty()) app->status.post(c.status, 60000);
        // 0.31 repeats the cutoff value set above, so starting the drag agrees with the knob's
        // position.
        if (c.readout) app->controls.beginDrag(app::VaApp::Section::Filter, 0, 0, 300, 0.31f);
        // Comes after the last setter and before the drawing: changes made to the engine later
        // than this would reach the hand-made view but not the program's frame.
        app->readEngineView();
        app->drawFrame();

        panel::PanelView view;
        // No audio is rendered between the program's frame and this reading, so the playing step
        // and the parameters are still those that were drawn.
        copyEngine(app->synth, view);
        view.screenDialog = c.screenDialog;
        view.pendingAction = c.pendingAction;
        view.exportRecording = c.exportRecording;
        view.exportHeld = c.exportHeld;
        view.namingPatch = c.namingPatch;
        view.readoutShowing = c.readout;
        // The readout and status texts are taken from the application, so this test compares how
        // they are drawn, not how they are worded. Whether they show is decided by the case.
        view.readoutLabel = app->controls.controlReadoutLabel();
        view.readoutValue = app->controls.controlReadoutValue();
        view.statusShowing = !c.status.empty();
        view.statusText = app->status.text;
        view.patchSlot = c.patchSlot;
        view.patchName = c.patchName;
        view.savedPatchName = "";  // no patch saved in the temporary home
        view.midiReady = app->midiPorts.midiReady;
        view.midiInputEnabled = app->midiPorts.midi.inputEnabled();
        view.selectedMidiInput = app->midiPorts.selectedMidiInput;
        view.midiInputCount = static_cast<int>(app->midiPorts.midi.inputNames().size());
        view.sampleRate = app->sampleRate;
        view.midiLearnHint = app->controllers.midiLearnHint();
        view.sequencePage = c.sequencePage;
        view.selectedStep = c.selectedStep;
        view.clearArmed = c.clearArmed;
        // Taken over from the view the program drew with: a fresh clock reading could put anything
        // that moves with time at another point and make the frames differ.
        view.tick = app->view.tick;

        Surface alone;
        panel::PanelSkin skin;
        if (c.skin) {
            // Textures belong to the renderer that made them: the painter's renderer gets its own
            // from the same files.
            skin.panel = skinTexture(alone.renderer, "kelo-va-panel-v3.png");
            skin.knob = skinTexture(alone.renderer, "kelo-va-knob-v1.png");
            skin.button = skinTexture(alone.renderer, "kelo-va-button-cap-v1.png");
            ASSERT_TRUE(skin.panel != nullptr && skin.knob != nullptr && skin.button != nullptr);
        }
        panel::PanelPainter(alone.renderer, skin).draw(view);
        // The application outlives both surfaces, so it lets go of the renderer before that is
        // destroyed.
        app->renderer = nullptr;
        // Compared as a single truth value, so a failure reports the traced case name instead of
        // listing bytes, and the remaining cases still run.
        EXPECT_TRUE(program.pixels() == alone.pixels());
    }
}

}  // namespace
