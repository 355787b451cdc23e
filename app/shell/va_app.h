// The program's shell: the window, the renderer and the audio output, the main loop that
// dispatches the window's events, the computer keyboard's notes, and the drawing. The instrument's
// state lives in parts with one job each (the sequencer editor, the control surface, patch memory,
// the session, the export, the MIDI ports, controllers and clock), which this class owns, wires to
// one another and hands the events they answer.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/controls/control_surface.h"
#include "app/controls/edit_history.h"
#include "app/controls/sequencer_editor.h"
#include "app/core/engine_link.h"
#include "app/core/panel_names.h"
#include "app/core/status_line.h"
#include "app/export/audio_export.h"
#include "app/files/preferences.h"
#include "app/files/window_placement.h"
#include "app/jack/jack_audio_output.h"
#include "app/jack/jack_recovery.h"
#include "app/keeping/patch_memory.h"
#include "app/keeping/session_keeper.h"
#include "app/midi/controller_input.h"
#include "app/midi/midi_clock.h"
#include "app/midi/midi_learn.h"
#include "app/midi/midi_ports.h"
#include "app/shell/frame_pacer.h"
#include "audio/virtual_analog_synth.h"
#include "panel/panel_gestures.h"

namespace app {

inline constexpr int kKeyboardScancodes = 512;
inline constexpr int kKeyboardVelocity = 112;

class VaApp {
public:
    using Section = panel::Section;
    using KnobAddress = panel::KnobAddress;
    using PendingAction = panel::PendingAction;

    VaApp();
    ~VaApp();
    VaApp(const VaApp&) = delete;
    VaApp& operator=(const VaApp&) = delete;

    // The audio goes where choice says (see AudioChoice).
    bool initialize(const AudioChoice& choice = {});
    int run();

    // Note input.
    int noteForKey(SDL_Scancode scancode) const;
    void noteOn(int note, int velocity);
    void noteOff(int note);
    void allNotesOff();
    void handleKeyUp(const SDL_KeyboardEvent& event);
    void reconcileKeyboardNotes();
    void pollMidi();
    // Lights the status screen's input light a moment for a note (from MIDI or the computer
    // keyboard) or another MIDI message; a lit note stays a note.
    void lightInput(panel::InputLight arrived);

    // Pointer input goes through the panel's gestures, whose commands are applied here
    // (va_app_pointer.cpp).
    void handlePointer(const panel::PointerEvent& event);
    void applyPanelCommand(const panel::PanelCommand& command);

    // Input handlers the main loop dispatches to.
    void handleKeyDown(const SDL_KeyboardEvent& event);
    void handleTextInput(const SDL_TextInputEvent& event);
    void handleMouseMotion(const SDL_MouseMotionEvent& event);
    void handleMouseDown(const SDL_MouseButtonEvent& event);
    void handleMouseUp(const SDL_MouseButtonEvent& event);
    void handleMouseWheel(const SDL_MouseWheelEvent& event);

    bool pointInCircle(int x, int y, int cx, int cy, int r) const;
    void logicalMouseEventPosition(int x, int y, int& lx, int& ly) const;
    void windowMousePositionToLogical(int x, int y, int& lx, int& ly) const;

    // The wheel at a logical point: transposes the selected step when over the sequencer screen.
    void wheelAt(int x, int y, int amount, bool shift);

    // Header buttons and patch-name entry.
    void activateHeaderButton(int button);
    // With the octave keys on: moves the computer keyboard's notes by whole octaves.
    void shiftKeyboardOctave(int octaves);
    void beginPatchName();

    // Patch memory: the second press of save or load does it and sends the screen home.
    void armPatchAction(PendingAction action);

    // What the audio callback does with a device buffer: applies the UI's commands, renders it
    // and, while an export records, hands it to the export recorder. Takes no lock. With a
    // transport to follow, the sequencer is steered by it, the buffer rendered in pieces that end
    // just after its step boundaries.
    void renderAudio(float* out, std::uint64_t frames,
                     audio::TransportFollower* transport = nullptr);

    // Skin images.
    bool loadPanel();
    bool loadKnobTexture();
    bool loadButtonTexture();

    // Drawing.
    // What a frame shows of the engine, read under the lock at the start of the frame.
    struct EngineView {
        float parameters[audio::kParameterCount] = {};
        float tempo = 120.0f;
        bool running = false;
        bool recording = false;
        int sequenceLength = 16;
        int currentStep = -1;
        int motionLanes = 0;
        int stepNotes[audio::kSequenceStepCount] = {};
        int stepLocks[audio::kSequenceStepCount] = {};
        std::string readoutLabel;
        std::string readoutValue;
        std::uint32_t tick = 0;  // the frame's time: screen animation and time-outs
    };
    void readEngineView();
    // The panel painter's drawing, for the state as it is: a whole frame by default, or the fixed
    // or the moving layer the panel cache composes it from (frame.cpp).
    void drawFrame(PanelLayer layer = PanelLayer::Whole);
    void drawKnob(int cx, int cy, int radius, float value, SDL_Color colour, bool bipolar,
                  PanelLayer layer = PanelLayer::Whole);
    void drawButtonFace(SDL_Rect rect, const std::string& label, bool pressed, SDL_Color colour,
                        int startSize);
    // The frame as render draws it: the fixed layer from the panel cache when it can serve it.
    void composeFrame();
    // The pixel format of what the renderer draws on: the window's, or an offscreen surface's.
    Uint32 outputFormat() const;
    // Draws and presents a frame now.
    void render();
    // Draws and presents a frame when the next one is due and it would show something new.
    void renderWhenDue();
    // Window and renderer events that make the next frame necessary or the cache stale.
    void noteFrameEvent(const SDL_Event& event);

private:
    bool initializeAudio(const AudioChoice& choice);
    static void audioCallback(void* userdata, Uint8* stream, int length);
    void handleEvent(const SDL_Event& event);

public:
    // Platform handles.
    SDL_Window* window = nullptr;
    WindowPlacement windowPlacement;
    int windowMultiple = 1;  // the whole multiple of the panel the screen's density asked for
    Preferences preferences;
    int keyboardOctave = 0;  // with the octave keys on: −2..+2
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* panelTexture = nullptr;
    SDL_Texture* knobTexture = nullptr;
    SDL_Texture* buttonTexture = nullptr;
    SDL_AudioDeviceID audioDevice = 0;
    bool running = true;
    std::int32_t sampleRate = 48000;
    std::mutex appMutex;  // serialises the engine and the shared state between threads
    // The main loop's hold on appMutex while it runs a handler, so that the handler can let go
    // of the mutex around slow work (files, MIDI ports) that touches nothing the audio thread
    // uses; null when no handler runs from the main loop.
    std::unique_lock<std::mutex>* appLock = nullptr;

    // The engine, and the UI thread's only way to it once the audio plays (engine_link.h).
    audio::VirtualAnalogSynth synth{48000};
    EngineLink engineLink{synth};
    StatusLine status;  // the status screen's message line
    std::int32_t keyboardNotes[kKeyboardScancodes];
    panel::ScreenDialog screenDialog = panel::ScreenDialog::Home;
    std::uint32_t inputLightUntil = 0;  // the input light is lit until then
    panel::InputLight inputLightFor = panel::InputLight::Off;

    // The parts, each with its own job, in the order they depend on one another.
    EditHistory history{engineLink, status};  // undo and redo of the player's edits
    SequencerEditor sequencer{engineLink, status, history};
    panel::PanelGestures gestures;  // follows a pointer's drag
    ControlSurface controls{engineLink, gestures, sequencer, history};
    PatchMemory patches{engineLink, status, history, appLock};
    MidiLearn midiLearn;  // the learned controllers' mappings
    SessionKeeper session{patches, status, appMutex, midiLearn, window};
    ControllerInput controllers{engineLink, controls, status, midiLearn, history, appLock};
    MidiPorts midiPorts{status, appLock};
    MidiClock midiClock{midiPorts, synth, status, appLock};  // stops before the ports close
    AudioExport audioExport{engineLink, status, preferences, appMutex};
    JackAudioOutput jackAudio;  // the output instead of audioDevice when JACK plays
    JackRecovery jackRecovery{midiPorts, midiClock, status, appMutex};

    EngineView view;
    PanelCache panelCache;
    ScaledCanvas scaledCanvas;  // where frames are composed at a scale that is not whole
    FramePacer framePacer;
};

}  // namespace app
