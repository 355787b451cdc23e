// Every key, every left-button press on the panel and typed text reach their commands here: the
// key table, the status screen's touch areas, the header buttons, the transport, the sequencer
// screen and the knobs, and the modal patch-name entry.
#include <algorithm>
#include <string>

#include "ui/panel_names.h"
#include "ui/va_app.h"

namespace ui {

namespace {

constexpr std::size_t kMaxNameBytes = 22;
constexpr std::uint32_t kPanicMessageMs = 1400;
constexpr std::uint32_t kNameReadyMessageMs = 2200;
constexpr std::uint32_t kOctaveMessageMs = 1400;
constexpr int kKeyboardOctaves = 2;  // each way, so the lower row still reaches C1 and C7

struct Range {
    int left;
    int right;
    int top;
    int bottom;
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

constexpr Range kStatusScreenArea = {494, 912, 36, 115};
constexpr Range kHeaderButtons[5] = {{986, 1057, 29, 123},
                                     {1083, 1154, 29, 123},
                                     {1178, 1249, 29, 123},
                                     {1271, 1342, 29, 123},
                                     {1367, 1441, 29, 123}};
constexpr Range kRunButton = {137, 193, 684, 776};
constexpr Range kRecordButton = {198, 254, 684, 776};
constexpr Range kClearButton = {256, 312, 684, 776};
constexpr Range kLengthButton = {317, 373, 684, 776};
constexpr Range kSequencerArea = {438, 1475, 663, 796};

}  // namespace

void VaApp::handleKeyDown(const SDL_KeyboardEvent& event) {
    const SDL_Scancode key = event.keysym.scancode;
    const bool shift = (event.keysym.mod & KMOD_SHIFT) != 0;
    const Uint16 quitModifiers = KMOD_GUI | (preferences.controlQQuits ? KMOD_CTRL : 0);
    if ((event.keysym.mod & quitModifiers) != 0 && key == SDL_SCANCODE_Q) {
        running = false;
        return;
    }
    clearArmed = false;
    if (event.repeat != 0) return;  // held keys never repeat a command or a note

    if (namingPatch) {
        if (key == SDL_SCANCODE_RETURN) {
            if (patchName.empty()) patchName = "INIT VA";
            namingPatch = false;
            screenDialog = 0;
            SDL_StopTextInput();
            postStatus("PATCH NAME READY // PRESS SAVE TWICE", kNameReadyMessageMs);
        } else if (key == SDL_SCANCODE_ESCAPE) {
            namingPatch = false;
            screenDialog = 0;
            SDL_StopTextInput();
        } else if (key == SDL_SCANCODE_BACKSPACE && !patchName.empty()) {
            patchName.pop_back();
        }
        return;
    }

    switch (key) {
        case SDL_SCANCODE_ESCAPE:
            allNotesOff();
            postStatus("PANIC // ALL NOTES OFF", kPanicMessageMs);
            return;
        case SDL_SCANCODE_BACKSPACE:
        case SDL_SCANCODE_DELETE:
            clearSelectedStep();
            return;
        case SDL_SCANCODE_TAB:
            phraseCommand(shift);
            return;
        case SDL_SCANCODE_SPACE:
            toggleRun();
            return;
        case SDL_SCANCODE_F1:
            screenDialog = 2;
            cycleMidiInput(true);
            return;
        case SDL_SCANCODE_F2:
            toggleRecord();
            return;
        case SDL_SCANCODE_F3:
            cycleSequenceLength(false);
            return;
        case SDL_SCANCODE_F4:
            screenDialog = 1;
            cyclePatchSlot(-1);
            return;
        case SDL_SCANCODE_F5:
            screenDialog = 3;
            armPatchAction(PendingAction::Save);
            return;
        case SDL_SCANCODE_F6:
            screenDialog = 4;
            armPatchAction(PendingAction::Load);
            return;
        case SDL_SCANCODE_F7:
            screenDialog = 5;
            toggleAudioExport();
            return;
        case SDL_SCANCODE_F8:  // MIDI learn; with Shift, forget every learned controller
            pressMidiLearn(shift);
            return;
        case SDL_SCANCODE_F9:  // MIDI clock out: off, then each output in turn
            cycleClockOutput();
            return;
        case SDL_SCANCODE_PAGEUP:
            showPreviousPage();
            return;
        case SDL_SCANCODE_PAGEDOWN:
            showNextPage();
            return;
        case SDL_SCANCODE_RIGHT:
            selectNextStep();
            return;
        case SDL_SCANCODE_LEFT:
            selectPreviousStep();
            return;
        case SDL_SCANCODE_UP:
            adjustSelectedStepPitch(shift ? 12 : 1);
            return;
        case SDL_SCANCODE_DOWN:
            adjustSelectedStepPitch(shift ? -12 : -1);
            return;
        case SDL_SCANCODE_MINUS:
        case SDL_SCANCODE_EQUALS:
            if (preferences.octaveKeys) shiftKeyboardOctave(key == SDL_SCANCODE_EQUALS ? 1 : -1);
            return;
        default:
            break;
    }
    const int note = noteForKey(key);
    if (note < 0 || key < 0 || key >= kKeyboardScancodes) return;
    keyboardNotes[key] = note + 12 * keyboardOctave;
    noteOn(keyboardNotes[key], kKeyboardVelocity);
}

void VaApp::handleMouseDown(const SDL_MouseButtonEvent& event) {
    if (event.button != SDL_BUTTON_LEFT) return;
    int x = 0;
    int y = 0;
    logicalMouseEventPosition(event.x, event.y, x, y);
    const std::uint32_t now = SDL_GetTicks();
    if (clearArmed && (!kClearButton.contains(x, y) || now >= clearDeadline)) clearArmed = false;

    if (kStatusScreenArea.contains(x, y)) {
        switch (screenDialog) {
            case 1:
                if (x - 494 <= 138) {
                    cyclePatchSlot(-1);
                } else if (x - 494 <= 279) {
                    beginPatchName();
                } else {
                    cyclePatchSlot(+1);
                }
                return;
            case 2:
                cycleMidiInput(true);
                return;
            case 3:
                armPatchAction(PendingAction::Save);
                return;
            case 4:
                armPatchAction(PendingAction::Load);
                return;
            case 5:
                toggleAudioExport();
                return;
            default:
                beginPatchName();
                return;
        }
    }
    for (int button = 0; button < 5; ++button) {
        if (kHeaderButtons[button].contains(x, y)) {
            activateHeaderButton(button);
            return;
        }
    }
    if (preferences.knobDoubleClick && event.clicks >= 2 && resetKnobAt(x, y)) return;
    if (pointInCircle(x, y, kTempoKnob.x, kTempoKnob.y, kTempoKnob.radius)) {
        beginDrag(Section::Tempo, 0, 0, y, controlValue(Section::Tempo, 0, 0));
        return;
    }
    if (kRunButton.contains(x, y)) return toggleRun();
    if (kRecordButton.contains(x, y)) return toggleRecord();
    if (kClearButton.contains(x, y)) return pressClear();
    if (kLengthButton.contains(x, y)) return cycleSequenceLength(true);
    if (kSequencerArea.contains(x, y)) return pressSequencerScreen(x, y, event.clicks);
    grabKnobAt(x, y);
}

void VaApp::shiftKeyboardOctave(int octaves) {
    keyboardOctave = std::clamp(keyboardOctave + octaves, -kKeyboardOctaves, kKeyboardOctaves);
    const std::string sign = keyboardOctave > 0 ? "+" : "";
    postStatus("KEYBOARD OCTAVE " + sign + std::to_string(keyboardOctave), kOctaveMessageMs);
}

void VaApp::activateHeaderButton(int button) {
    switch (button) {
        case 0:
            screenDialog = 1;
            cyclePatchSlot(-1);
            break;
        case 1:
            screenDialog = 2;
            cycleMidiInput(false);
            break;
        case 2:
            screenDialog = 3;
            armPatchAction(PendingAction::Save);
            break;
        case 3:
            screenDialog = 4;
            armPatchAction(PendingAction::Load);
            break;
        case 4:
            screenDialog = 5;
            toggleAudioExport();
            break;
        default:
            break;
    }
}

void VaApp::beginPatchName() {
    namingPatch = true;
    screenDialog = 1;
    pendingAction = PendingAction::None;
    SDL_StartTextInput();
    statusText = "TYPE PATCH NAME // ENTER TO KEEP";
    statusUntil = 0;
}

// Printable ASCII only (every byte of a multi-byte character is dropped), up to 22 bytes.
void VaApp::handleTextInput(const SDL_TextInputEvent& event) {
    if (!namingPatch) return;
    for (const char* byte = event.text; *byte != '\0'; ++byte) {
        if (patchName.size() >= kMaxNameBytes) return;
        const auto value = static_cast<unsigned char>(*byte);
        if (value >= 32 && value <= 126) patchName.push_back(static_cast<char>(value));
    }
}

}  // namespace ui
