// The application object: window, renderer, audio device, the engine and the MIDI service, and
// every piece of user-interface state, from start-up through the main loop to shutdown.
//
// Sections of the class: lifecycle and main loop; note input; MIDI input selection; the control
// surface and sequencer editing; patch memory and export; drawing.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/virtual_analog_synth.h"
#include "formats/patch_file.h"
#include "midi/midi_service.h"
#include "ui/engine_link.h"
#include "panel/panel_gestures.h"
#include "ui/export_recorder.h"
#include "ui/frame_pacer.h"
#include "ui/midi_clock_follower.h"
#include "ui/midi_clock_sender.h"
#include "ui/midi_learn.h"
#include "ui/nsm_client.h"
#include "ui/panel_names.h"
#include "ui/preferences.h"
#include "ui/save_as_dialog.h"
#include "ui/session_store.h"
#include "ui/slot_names.h"
#include "ui/window_placement.h"

namespace ui {

// The per-user folder for the given leaf ("Patches", "Exports"): under the platform's preference
// path, else under HOME/Music/Kelo VA, else "Kelo VA <leaf>" in the working directory.
std::filesystem::path userDirectory(const char* leaf);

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

    bool initialize();
    int run();

    // Note input.
    int noteForKey(SDL_Scancode scancode) const;
    void noteOn(int note, int velocity);
    void noteOff(int note);
    void allNotesOff();
    void handleKeyUp(const SDL_KeyboardEvent& event);
    void reconcileKeyboardNotes();
    void pollMidi();

    // Pointer input goes through the panel's gestures, whose commands are applied here
    // (panel_input.cpp).
    void handlePointer(const panel::PointerEvent& event);
    void applyPanelCommand(const panel::PanelCommand& command);

    // Input handlers the main loop dispatches to.
    void handleKeyDown(const SDL_KeyboardEvent& event);
    void handleTextInput(const SDL_TextInputEvent& event);
    void handleMouseMotion(const SDL_MouseMotionEvent& event);
    void handleMouseDown(const SDL_MouseButtonEvent& event);
    void handleMouseUp(const SDL_MouseButtonEvent& event);
    void handleMouseWheel(const SDL_MouseWheelEvent& event);

    // Control surface.
    audio::VaParameter parameterForControl(Section section, int row, int index) const;
    float controlValue(Section section, int row, int index) const;
    void setControlValue(Section section, int row, int index, float value, bool record);
    void recordSelectedParameterLock(audio::VaParameter parameter, float value);
    void beginDrag(Section section, int row, int index, int y, float startValue);
    void updateDrag(int y);
    // The first knob whose hit area holds the logical point (the tempo knob is not among them).
    bool knobAt(int x, int y, KnobAddress& knob) const;
    // Grabs the first knob whose hit area holds the logical point; false when none does.
    bool grabKnobAt(int x, int y);
    // The wheel gesture settings.txt can turn on (knob_gestures.cpp): false where no knob is.
    bool turnKnobAt(int x, int y, int notches, bool fine);
    void turnKnob(const KnobAddress& knob, int y, int notches, bool fine);
    std::string controlReadoutLabel() const;
    std::string controlReadoutValue() const;
    bool pointInCircle(int x, int y, int cx, int cy, int r) const;
    void logicalMouseEventPosition(int x, int y, int& lx, int& ly) const;
    void windowMousePositionToLogical(int x, int y, int& lx, int& ly) const;

    // Sequencer editing.
    int sequencePageCount() const;
    void selectSequenceStep(int step);
    void adjustSelectedStepPitch(int semitones);
    void selectNextStep();
    void selectPreviousStep();
    void showNextPage();
    void showPreviousPage();
    void phraseCommand(bool backwards);
    void clearSelectedStep();
    void toggleRun();
    void toggleRecord();
    void cycleSequenceLength(bool announce);
    void pressClear();
    // A press on the sequencer screen at a logical point; a double click toggles the step.
    void pressSequencerScreen(int x, int y, int clicks);
    // A note on an empty step, a rest on a filled one.
    void toggleSequenceStep(int step);
    // The wheel at a logical point: transposes the selected step when over the sequencer screen.
    void wheelAt(int x, int y, int amount, bool shift);
    void applyPageFollow();

    // Header buttons and patch-name entry.
    void activateHeaderButton(int button);
    // With the octave keys on: moves the computer keyboard's notes by whole octaves.
    void shiftKeyboardOctave(int octaves);
    void beginPatchName();

    // MIDI input selection: connect, or move on to the next input.
    void cycleMidiInput(bool advance);
    // Hot plug, once a second from the main loop: the inputs as listed without the lock are
    // compared with those known; a new device is connected when none is, else offered to F1.
    bool midiDeviceCheckDue();
    void noticeMidiInputs(const std::vector<std::string>& names);
    // Clock output: off, then each output in turn, then off again.
    void cycleClockOutput();
    // The audio thread's MIDI clock work around a render: following an outside clock, and
    // telling the clock sender what the sequencer will do.
    void beforeRenderMidiClock(std::uint64_t frames);

    // MIDI learn: arm or cancel (or, with clearAll, forget every mapping); a grabbed knob
    // becomes the one to learn; a learned controller turns its knob.
    void pressMidiLearn(bool clearAll);
    void learnKnob(Section section, int row, int index);
    // A controller message for learning or for a learned knob; false when it is neither.
    bool handleLearnedController(int controller, int value);
    void applyLearnedController(const MidiLearn::Control& control, int value);
    void expireLearnedTouches(std::uint32_t now);
    // The status screen's hint while learning, empty otherwise.
    std::string midiLearnHint() const;

    // Patch memory.
    std::filesystem::path patchDirectory() const;
    std::filesystem::path patchPath(int slot) const;
    std::string savedPatchName(int slot) const;
    // The name stored in a slot as last read; refreshed when the slot is chosen or saved.
    const std::string& previewPatchName(int slot);
    void cyclePatchSlot(int delta);
    bool savePatch();
    bool loadPatch();
    void armPatchAction(PendingAction action);

    // The panel across restarts: the factory bank at the first start, the session file.
    std::filesystem::path sessionPath() const;
    void prepareUserPatches();
    // Restores the session, or loads slot 1 when there is none; before the audio starts.
    void restoreSession();
    void loadFirstSlot();
    // Once per main-loop pass, taking the app mutex only to copy the engine: keeps the session
    // file up to date.
    void serviceSession();
    void saveSessionAtQuit();
    // Under a session manager: its requests, from the main loop (app_session_manager.cpp).
    void serviceSessionManager();
    // The session folder's mappings under a session manager, else the user's.
    std::filesystem::path midiLearnPath() const;

    // Audio export.
    void toggleAudioExport();
    bool finishAudioExport(bool askForPath);
    std::filesystem::path exportDirectory() const;
    std::vector<std::filesystem::path> takeFolders() const;
    void saveExportAtShutdown();
    // Once per main-loop pass, without the app mutex: streams the recording to its take file,
    // opens the Save As dialog when a save is requested and takes its answer.
    void serviceAudioExport();
    void recoverExportTakes();

    // What the audio callback does with a device buffer: applies the UI's commands, renders it
    // and, while an export records, hands it to the export recorder. Takes no lock.
    void renderAudio(float* out, std::uint64_t frames);

    // Skin images.
    bool loadPanel();
    bool loadKnobTexture();
    bool loadButtonTexture();

    void postStatus(const std::string& text, std::uint32_t durationMs);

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
    // Draws and presents a frame now.
    void render();
    // Draws and presents a frame when the next one is due and it would show something new.
    void renderWhenDue();
    // Window and renderer events that make the next frame necessary or the cache stale.
    void noteFrameEvent(const SDL_Event& event);

private:
    void stopAudioExport(ExportRecorder::Progress progress);
    bool completeExportTake();
    void beginExportSave();
    bool writeExport(const std::filesystem::path& chosen);
    bool initializeAudio();
    static void audioCallback(void* userdata, Uint8* stream, int length);
    void handleEvent(const SDL_Event& event);
    void endDrag();

public:
    // Platform handles.
    SDL_Window* window = nullptr;
    WindowPlacement windowPlacement;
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

    // Engine and MIDI.
    audio::VirtualAnalogSynth synth{48000};
    // The UI thread's only way to the engine once the audio plays (engine_link.h).
    EngineLink engine{synth};
    midi::MidiService midi;
    bool midiReady = false;
    std::int32_t selectedMidiInput = -1;
    std::int32_t keyboardNotes[kKeyboardScancodes];
    std::uint32_t midiCutoffTouchTick = 0;
    std::uint32_t midiLevelTouchTick = 0;
    // Hot plug: the inputs seen at the last check, when the next check is due, and a new device
    // that F1 moves to next.
    std::vector<std::string> knownMidiInputs;
    std::uint32_t nextMidiDeviceCheck = 0;
    std::string offeredMidiInput;
    MidiLearn midiLearn;
    std::uint32_t learnedTouchTicks[audio::kParameterCount] = {};
    // Used by the audio thread under the app mutex.
    MidiClockFollower clockFollower;
    std::int32_t clockOutput = -1;  // index into the outputs, −1 when no clock is sent
    MidiClockSender clockSender;    // after midi: it stops before the service goes

    // Control surface: the panel's gestures follow a pointer's drag; the fields below are the
    // knob in hand as beginDrag set it (from a press, the wheel or a double click), which the
    // readout, MIDI learn and updateDrag read.
    panel::PanelGestures gestures;
    std::int32_t dragActive = 0;
    Section dragSection = Section::Filter;
    std::int32_t dragRow = 0;
    std::int32_t dragIndex = 0;
    std::int32_t dragStartY = 0;
    float dragStartValue = 0.0f;
    std::uint32_t readoutUntil = 0;

    // Patch memory and naming.
    std::int32_t patchSlot = 0;
    std::string patchName = "INIT VA";
    bool namingPatch = false;
    PendingAction pendingAction = PendingAction::None;
    SlotNames slotNames;
    // Where a patch is read into or copied for writing, so that no file work needs the engine.
    std::unique_ptr<formats::PatchContents> patchScratch;
    std::uint32_t pendingActionDeadline = 0;
    std::unique_ptr<SessionStore> session;  // made at start-up, or at a session manager's open
    NsmClient nsm;                          // active when started by a session manager
    bool sessionWriteFailed = false;
    std::int32_t screenDialog = 0;  // 0 home, 1 patch, 2 MIDI, 3 save, 4 load, 5 export

    // Audio export.
    std::atomic<bool> exportRecording{false};  // read by the audio thread
    bool exportHeld = false;
    bool exportSaveRequested = false;
    ExportRecorder exportRecorder;
    SaveAsDialog saveAsDialog;
    std::filesystem::path exportPath;  // where the latest export went, or was meant to go

    // Sequencer editing.
    std::int32_t sequencePage = 0;
    std::int32_t selectedStep = 0;
    bool pageHeld = false;
    bool clearArmed = false;
    std::uint32_t clearDeadline = 0;

    EngineView view;
    PanelCache panelCache;
    FramePacer framePacer;

    // Status message line.
    std::string statusText = "READY // PATCH MEMORY // MIDI INPUT // 48K 24BIT";
    std::uint32_t statusUntil = 0;
};

}  // namespace ui
