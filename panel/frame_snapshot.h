// What one frame of the panel shows, in a form cheap to compare: the engine values on display, the
// interface state behind the screens and buttons, and which timed messages are showing. A frame
// whose snapshot equals the one on screen is not drawn. The screens' glass (drifting glow and
// sparkles, a function of the tick) is left out on purpose: it alone is no reason to draw, so an
// idle panel costs nothing, and the glass moves on with the next frame drawn for another reason.
#pragma once

#include <cstdint>
#include <string>

#include "audio/va_parameter.h"
#include "panel/panel_painter.h"
#include "panel/panel_view.h"
#include "panel/screen_dialog.h"

namespace panel {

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
    int statusScroll = 0;  // how far a message wider than the screen has scrolled
    ScreenDialog screenDialog = ScreenDialog::Home;
    int patchSlot = 0;
    std::string patchName;
    std::string savedPatchName;  // kept only while the load page shows it
    int pendingAction = 0;
    bool exportRecording = false;
    bool exportHeld = false;
    bool midiReady = false;
    bool midiInputEnabled = false;
    int selectedMidiInput = -1;
    int midiInputCount = 0;
    std::string midiInputName;
    int sampleRate = 0;
    std::string midiLearnHint;
    InputLight inputLight = InputLight::Off;

    // The sequencer screen and the transport.
    int sequencePage = 0;
    int selectedStep = 0;
    bool clearArmed = false;

    // The skin images in use.
    const void* skin[3] = {};

    bool operator==(const FrameSnapshot&) const = default;
};

// The snapshot of the frame a painter with this skin draws from this view.
FrameSnapshot takeFrameSnapshot(const PanelView& view, const PanelSkin& skin);

}  // namespace panel
