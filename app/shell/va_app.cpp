// Start-up, the audio device and its pull callback, the main loop with its event dispatch, and the
// shutdown order of the application object.
#include <algorithm>
#include <exception>
#include <string>

#include "formats/patch_file.h"
#include "kelo_version.h"
#include "panel/desktop_scale.h"

#include "app/core/library_messages.h"
#include "app/core/panel_names.h"
#include "app/shell/audio_start_failure.h"
#include "app/shell/desktop_screen.h"
#include "app/shell/panel_renderer.h"
#include "app/shell/program_icon.h"
#include "app/shell/start_failure_notice.h"
#include "app/shell/va_app.h"

namespace app {

namespace {

constexpr int kRequestedRate = 48000;
constexpr int kBufferFrames = 256;
// The window's icon: large enough to carry the title; the desktop scales it down.
constexpr int kIconSize = 64;

// Points the app's lock hold at a unique_lock for the life of a handler call.
class HeldAppLock {
public:
    HeldAppLock(std::unique_lock<std::mutex>*& slot, std::unique_lock<std::mutex>& lock)
        : slot(slot) {
        slot = &lock;
    }
    ~HeldAppLock() { slot = nullptr; }
    HeldAppLock(const HeldAppLock&) = delete;
    HeldAppLock& operator=(const HeldAppLock&) = delete;

private:
    std::unique_lock<std::mutex>*& slot;
};

// SDL falls back to an invisible window when there is no display; a musician must be told.
bool hasVisibleDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    const std::string name = driver;
    if (name != "offscreen" && name != "dummy") return true;
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    return requested != nullptr && name == requested;
}

// The frame the window manager put around a window just shown, once it tells it; false when it
// has not within half a second (a manager that draws no frames, or is slow to).
bool waitForFrame(SDL_Window* window, WindowFrame& frame) {
    constexpr Uint32 kWaitMs = 500;
    const Uint32 start = SDL_GetTicks();
    do {
        SDL_PumpEvents();
        if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom,
                                     &frame.right) == 0 &&
            (frame.top | frame.left | frame.bottom | frame.right) != 0) {
            return true;
        }
        SDL_Delay(5);
    } while (SDL_GetTicks() - start < kWaitMs);
    frame = {};
    return false;
}

// Where the engine and the export recorder take the rate the audio output plays at.
void adoptSampleRate(VaApp& app, std::int32_t rate) {
    app.sampleRate = rate;
    app.synth.setOutputSampleRate(rate);
    // A recording in progress keeps its ring (and its file's rate).
    if (!app.audioExport.exportRecording && !app.audioExport.exportHeld)
        app.audioExport.exportRecorder.prepare(rate);
}

// The JACK client renders as the SDL callback does.
JackAudioHooks jackHooks(VaApp& app) {
    JackAudioHooks hooks;
    hooks.context = &app;
    hooks.render = [](void* context, float* out, std::uint32_t frames,
                      audio::TransportFollower* transport) {
        static_cast<VaApp*>(context)->renderAudio(out, frames, transport);
    };
    hooks.adoptRate = [](void* context, std::int32_t rate) {
        adoptSampleRate(*static_cast<VaApp*>(context), rate);
    };
    return hooks;
}

}  // namespace

VaApp::VaApp() : jackAudio(synth, engineLink, jackHooks(*this)) {
    controls.onGrab = [this](const KnobAddress& knob) { controllers.learnKnob(knob); };
    history.name = &patches.pages.patchName;
    std::fill(std::begin(keyboardNotes), std::end(keyboardNotes), -1);
    audioExport.exportRecorder.prepare(sampleRate);
}

VaApp::~VaApp() {
    if (audioDevice != 0) SDL_CloseAudioDevice(audioDevice);
    jackAudio.stop();
    // No callback runs from here on: the engine is the UI thread's again.
    engineLink.setLive(false);
    audioExport.saveAsDialog.close();
    if ((audioExport.exportRecording || audioExport.exportHeld) &&
        audioExport.exportRecorder.holdsAudio())
        audioExport.saveExportAtShutdown();
    try {
        session.saveSessionAtQuit();
    } catch (const std::exception& error) {
        SDL_Log("Kelo VA: could not write the session file: %s", error.what());
    }
    if (window != nullptr) {
        const WindowBox on = WindowPlacement::usableArea(windowPlacement.normalBox());
        windowPlacement.noteScreen({on.width, on.height, windowMultiple});
        windowPlacement.save(WindowPlacement::filePath());
    }
    clearStyledTextCache(renderer);
    panelCache.release(renderer);
    scaledCanvas.release(renderer);
    if (buttonTexture != nullptr) SDL_DestroyTexture(buttonTexture);
    if (knobTexture != nullptr) SDL_DestroyTexture(knobTexture);
    if (panelTexture != nullptr) SDL_DestroyTexture(panelTexture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
}

bool VaApp::initialize(const AudioChoice& choice) {
    routeLibraryMessagesToLog();
    SDL_SetHint("SDL_IME_SHOW_UI", "0");
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 0) {
        SDL_Log("Kelo VA initialization failed: %s", SDL_GetError());
        return false;
    }
    if (!hasVisibleDisplay()) {
        SDL_Log("Kelo VA initialization failed: %s", "no display to open a window on");
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    std::vector<std::string> settingProblems;
    preferences = Preferences::read(Preferences::filePath(), &settingProblems);
    for (const std::string& problem : settingProblems) {
        SDL_Log("Kelo VA: settings.txt %s: not a known \"name = on|off\", ignored",
                problem.c_str());
    }

    // Inside the screen's usable area, where and as large as it was when the program last ended
    // (unless that was on a smaller or less dense screen), else at the multiple of the panel the
    // screen's density asks for.
    const std::optional<WindowBox> saved = windowPlacement.load(WindowPlacement::filePath());
    OpeningScreen screen;
    screen.usable = WindowPlacement::usableArea(saved);
    screen.multiple = panel::panelMultiple(desktopScale(WindowPlacement::displayOf(saved)));
    windowMultiple = screen.multiple;
    WindowBox box =
        openingBox(saved, windowPlacement.keptScreen(), screen, kCanvasWidth, kCanvasHeight);
    // Hidden until the renderer is made: an OpenGL renderer makes SDL destroy the window and open
    // another in its place, which a window manager would otherwise map twice.
    const std::string title = std::string("Kelo VA ") + kelo::kVersion;
    window = SDL_CreateWindow(title.c_str(), box.x, box.y, box.width, box.height,
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                  (windowPlacement.maximized() ? SDL_WINDOW_MAXIMIZED : 0));
    if (window == nullptr) return false;
    if (SDL_Surface* icon = createProgramIconSurface(kIconSize)) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }

    renderer = createPanelRenderer(window);
    if (renderer == nullptr) return false;
    SDL_ShowWindow(window);
    // The window manager's frame is known once the window is shown: the box is fitted again
    // with it around, so that the whole window lies on the screen.
    WindowFrame frame;
    if (!windowPlacement.maximized() && windowManagerRuns() && waitForFrame(window, frame)) {
        screen.frame = frame;
        const WindowBox framed =
            openingBox(saved, windowPlacement.keptScreen(), screen, kCanvasWidth, kCanvasHeight);
        SDL_SetWindowSize(window, framed.width, framed.height);
        SDL_SetWindowPosition(window, framed.x, framed.y);
        box = framed;
    }
    windowPlacement.noteNormalBox(box);
    SDL_SetWindowMinimumSize(window, std::min(960, box.width), std::min(540, box.height));
    SDL_RenderSetLogicalSize(renderer, kCanvasWidth, kCanvasHeight);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_StopTextInput();  // text arrives only while a patch name is typed

    loadPanel();
    loadKnobTexture();
    loadButtonTexture();

    // The program's own port opens with the service; of the devices, the first hardware input
    // is connected ("Midi Through" and programs are connected by hand or to the own port).
    std::string midiError;
    {
        const StandardErrorToLog quiet("RtMidi");
        midiError = midiPorts.start();
    }
    // Without a MIDI system the start-up line says "MIDI none"; the details are for --verbose.
    if (!midiError.empty()) SDL_LogDebug(SDL_LOG_CATEGORY_APPLICATION, "%s", midiError.c_str());
    // Started by a session manager: the performance waits for the folder it names.
    if (session.nsm.start(SDL_getenv("NSM_URL"), "kelo-va", true)) {
        SDL_Log("Kelo VA: announced to the session manager at %s", SDL_getenv("NSM_URL"));
        // Closing the window hides it; the manager shows it again or ends the program.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    }
    midiLearn.load(session.midiLearnPath());

    session.prepareUserPatches();
    session.restoreSession();
    audioExport.recoverExportTakes();

    if (!initializeAudio(choice)) {
        if (choice.backend == AudioBackend::Jack) {
            const char* server = SDL_getenv("JACK_DEFAULT_SERVER");
            tellStartFailure(jackStartFailure(server != nullptr ? server : ""), window);
            return false;
        }
        const char* driver = SDL_GetCurrentAudioDriver();
        const char* chosen = SDL_getenv("SDL_AUDIODRIVER");
        tellStartFailure(audioStartFailure(driver != nullptr ? driver : "", SDL_GetError(),
                                           chosen != nullptr && chosen[0] != '\0'),
                         window);
        return false;
    }
    const char* audioDriver = jackAudio.inUse() ? "jack" : SDL_GetCurrentAudioDriver();
    SDL_Log("Kelo VA: audio %s at %d Hz, MIDI %s", audioDriver != nullptr ? audioDriver : "none",
            sampleRate, midiPorts.midiReady ? midiPorts.midi.systemName() : "none");
    return true;
}

bool VaApp::initializeAudio(const AudioChoice& choice) {
    // A JACK server that answers takes the sound unless SDL's output was asked for, by the
    // command line or by naming one of its drivers.
    const char* sdlDriver = SDL_getenv("SDL_AUDIODRIVER");
    const bool sdlNamed = sdlDriver != nullptr && sdlDriver[0] != '\0';
    if (choice.backend == AudioBackend::Jack ||
        (choice.backend == AudioBackend::Auto && !sdlNamed)) {
        if (jackAudio.start(choice.connect)) return true;
        if (choice.backend == AudioBackend::Jack) return false;
    }
    // The audio subsystem starts after the window, so a failure here can be explained in full.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec desired{};
    desired.freq = kRequestedRate;
    desired.format = AUDIO_F32SYS;
    desired.channels = 2;
    desired.samples = kBufferFrames;
    desired.callback = &VaApp::audioCallback;
    desired.userdata = this;
    SDL_AudioSpec obtained{};
    audioDevice =
        SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audioDevice == 0) return false;
    adoptSampleRate(*this, obtained.freq);
    engineLink.setLive(true);
    SDL_PauseAudioDevice(audioDevice, 0);
    return true;
}

// The engine is the audio thread's while the device plays: the UI's changes arrive as commands, so
// nothing here waits for the UI thread; nothing below allocates, locks, logs or does I/O.
void VaApp::audioCallback(void* userdata, Uint8* stream, int length) {
    auto* app = static_cast<VaApp*>(userdata);
    app->renderAudio(reinterpret_cast<float*>(stream),
                     static_cast<std::uint64_t>(std::max(length, 0) / 8));
}

void VaApp::renderAudio(float* out, std::uint64_t frames, audio::TransportFollower* transport) {
    engineLink.beforeRender();
    midiClock.beforeRender(frames);
    if (transport == nullptr) {
        synth.render(out, frames);
    } else {
        for (std::uint64_t done = 0; done < frames;) {
            const auto wanted = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(frames - done, JackAudioOutput::kMaxFrames));
            const std::uint32_t count = transport->steer(synth, wanted);
            synth.render(out + 2 * done, count);
            transport->advance(count);
            done += count;
        }
    }
    midiClock.afterRender(frames);
    engineLink.afterRender();
    if (audioExport.exportRecording.load(std::memory_order_acquire) && frames > 0) {
        audioExport.exportRecorder.capture(out, frames);
    }
}

int VaApp::run() {
    while (running) {
        // Sleep until input arrives or the next frame is due; input is handled at once.
        SDL_Event event;
        int pending = SDL_WaitEventTimeout(
            &event, session.nsm.capWait(framePacer.waitMilliseconds(SDL_GetTicks())));
        for (; pending != 0; pending = SDL_PollEvent(&event)) {
            noteFrameEvent(event);
            if (event.type == SDL_QUIT) {
                running = false;
                continue;
            }
            std::unique_lock<std::mutex> lock(appMutex);
            const HeldAppLock held(appLock, lock);
            handleEvent(event);
        }
        {
            std::unique_lock<std::mutex> lock(appMutex);
            const HeldAppLock held(appLock, lock);
            if (midiPorts.midiReady) pollMidi();
            patches.expirePendingAction(SDL_GetTicks());
        }
        if (midiPorts.midiDeviceCheckDue()) {
            // Listing the ports can take a while: without the lock, then applied under it.
            const std::vector<std::string> inputs = midiPorts.midi.currentInputNames();
            std::unique_lock<std::mutex> lock(appMutex);
            const HeldAppLock held(appLock, lock);
            midiPorts.noticeMidiInputs(inputs);
        }
        // Files and the Save As dialog, without the lock.
        if (audioExport.serviceAudioExport()) screenDialog = panel::ScreenDialog::Home;
        session.serviceSession();
        session.serviceSessionManager();
        // In two steps: the wait is the one service has just set.
        const JackAudioOutput::Change jackChange = jackAudio.service();
        jackRecovery.follow(jackChange, jackAudio.retryWaitMs());
        if (running) {
            renderWhenDue();
        } else {
            render();  // the last frame, after the quit
        }
    }
    return 0;
}

void VaApp::handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                reconcileKeyboardNotes();
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                controls.endDrag();  // held keyboard notes keep sounding
                sequencer.screen.clearArmed = false;
            } else if (event.window.event == SDL_WINDOWEVENT_MOVED ||
                       event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                       event.window.event == SDL_WINDOWEVENT_MAXIMIZED ||
                       event.window.event == SDL_WINDOWEVENT_RESTORED) {
                windowPlacement.follow(window);
            } else if (event.window.event == SDL_WINDOWEVENT_CLOSE && session.nsm.active()) {
                SDL_HideWindow(window);
                session.nsm.reportGui(false);
            }
            break;
        case SDL_KEYDOWN:
            handleKeyDown(event.key);
            break;
        case SDL_KEYUP:
            handleKeyUp(event.key);
            break;
        case SDL_TEXTINPUT:
            handleTextInput(event.text);
            break;
        case SDL_MOUSEMOTION:
            handleMouseMotion(event.motion);
            break;
        case SDL_MOUSEBUTTONDOWN:
            handleMouseDown(event.button);
            break;
        case SDL_MOUSEBUTTONUP:
            handleMouseUp(event.button);
            break;
        case SDL_MOUSEWHEEL:
            handleMouseWheel(event.wheel);
            break;
        default:
            break;
    }
}

}  // namespace app
