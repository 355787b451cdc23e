// What one frame of the panel shows, in a form cheap to compare: the engine values on display, the
// interface state behind the screens and buttons, which timed messages are showing and where the
// screens' sparkles are. A frame whose snapshot equals the one on screen need not be drawn: it
// differs at most by the glass's drifting glow, whose faint steps (alpha 6 to 9) are left to the
// next frame that is drawn anyway.
#pragma once

#include <cstdint>
#include <string>

#include "audio/va_parameter.h"
#include "ui/screen_glass.h"

namespace ui {

class VaApp;

struct FrameSnapshot {
    // The engine, as read for the frame.
    float parameters[audio::kParameterCount] = {};
    float tempo = 0.0f;
    bool running = false;
    bool recording = false;
    int sequenceLength = 0;
    int currentStep = -1;
    int motionLanes = 0;
    int stepNotes[audio::kSequenceStepCount] = {};
    int stepLocks[audio::kSequenceStepCount] = {};

    // The status screen and the header buttons.
    bool namingPatch = false;
    bool readoutShowing = false;
    std::string readoutLabel;
    std::string readoutValue;
    bool statusShowing = false;
    std::string statusText;
    int screenDialog = 0;
    int patchSlot = 0;
    std::string patchName;
    std::string savedPatchName;  // read only while the load page shows it
    int pendingAction = 0;
    bool exportRecording = false;
    bool exportHeld = false;
    bool midiReady = false;
    bool midiInputEnabled = false;
    int selectedMidiInput = -1;
    int midiInputCount = 0;
    std::string midiInputName;
    int sampleRate = 0;

    // The sequencer screen and the transport.
    int sequencePage = 0;
    int selectedStep = 0;
    bool clearArmed = false;

    // The glass: sparkle phases of the status screen, then of the sequencer screen.
    std::uint32_t sparkles[2][kSparklesPerScreen] = {};

    // The skin images in use.
    const void* skin[3] = {};

    bool operator==(const FrameSnapshot&) const = default;
};

// The snapshot of the frame the application would draw now, taken after readEngineView from the
// same values the drawing reads: the engine view and state that only the UI thread changes, so it
// needs no lock (the load page's saved name is read from its file, as the drawing does).
FrameSnapshot takeFrameSnapshot(const VaApp& app);

}  // namespace ui
