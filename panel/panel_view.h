// Everything one frame of the panel shows, as plain values: what the engine reports (parameters,
// tempo, the sequence) and the interface state behind the screens and the buttons. The painter
// draws from this alone, so whoever owns the state (the program, or a plugin's editor) fills one
// in and hands it over; nothing is read from anywhere else while drawing.
#pragma once

#include <cstdint>
#include <string>

#include "audio/va_parameter.h"
#include "panel/screen_dialog.h"

namespace panel {

// A save or a load armed by its first press and done by the second.
enum class PendingAction { None = 0, Save = 1, Load = 2 };

// The status screen's input light: lit for a moment when a note or other MIDI arrives.
enum class InputLight { Off = 0, Midi = 1, Note = 2 };

struct PanelView {
    // The engine.
    float parameters[audio::kParameterCount] = {};  // normalised 0..1, indexed by VaParameter
    float tempo = 120.0f;                           // BPM
    bool running = false;
    bool recording = false;
    int sequenceLength = 16;
    int currentStep = -1;  // the playing step, −1 when none
    int motionLanes = 0;
    int stepNotes[audio::kSequenceStepCount] = {};  // −1 for a rest
    int stepLocks[audio::kSequenceStepCount] = {};  // parameter locks held by each step

    // The status screen and the header buttons.
    ScreenDialog screenDialog = ScreenDialog::Home;
    PendingAction pendingAction = PendingAction::None;
    bool exportRecording = false;
    bool exportHeld = false;  // a recording waits to be saved
    bool namingPatch = false;
    bool readoutShowing = false;  // a touched control's name and value take the status screen
    std::string readoutLabel;
    std::string readoutValue;
    bool statusShowing = false;  // a timed message takes the home page's first row
    std::string statusText;
    std::uint32_t statusAge = 0;  // how long the message has shown, in milliseconds
    int patchSlot = 0;            // 0-based
    std::string patchName;
    std::string savedPatchName;  // the name stored in the slot, for the load page; empty if none
    bool midiReady = false;      // the MIDI service runs (its own port at least)
    bool midiInputEnabled = false;
    int selectedMidiInput = -1;
    int midiInputCount = 0;
    std::string midiInputName;  // the selected input's name, empty when none is selected
    int sampleRate = 48000;     // of the audio output; 0 when not known
    InputLight inputLight = InputLight::Off;
    std::string midiLearnHint;  // shown while learning, empty otherwise

    // The sequencer screen and the transport.
    int sequencePage = 0;
    int selectedStep = 0;
    bool clearArmed = false;  // the clear safety asks its question

    // The frame's time in milliseconds: the screens' glass drifts with it.
    std::uint32_t tick = 0;
};

}  // namespace panel
