// Every key and typed text reach their commands here: the key table, the header buttons' actions
// and the modal patch-name entry. (Presses on the panel go through its gestures: panel_input.cpp.)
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

}  // namespace

// The order of the tests matters: quitting comes first, then name entry takes the keyboard, then
// the commands, and only a key that is none of these can play a note.
void VaApp::handleKeyDown(const SDL_KeyboardEvent& event) {
    // Scancodes name physical key positions, so commands and notes stay in the same place whatever
    // the keyboard layout.
    const SDL_Scancode key = event.keysym.scancode;
    const bool shift = (event.keysym.mod & KMOD_SHIFT) != 0;
    // GUI+Q quits in any case, even during name entry. Ctrl+Q does so only when the preference is
    // on; otherwise it goes on as an ordinary press of Q.
    const Uint16 quitModifiers = KMOD_GUI | (preferences.controlQQuits ? KMOD_CTRL : 0);
    if ((event.keysym.mod & quitModifiers) != 0 && key == SDL_SCANCODE_Q) {
        running = false;
        return;
    }
    // This stands before the repeat test, so any key event that gets past the quit test drops an
    // armed clear, a held key's repeats included.
    clearArmed = false;
    if (event.repeat != 0) return;  // held keys never repeat a command or a note

    // While a name is typed, each key press ends in this block, so letters neither play notes nor
    // run commands. The characters themselves arrive through handleTextInput.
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
            // One byte is one character here, because handleTextInput lets in ASCII only. Holding
            // the key removes just one, as repeats have already returned.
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
            // With the preference off the two keys do nothing; they return either way and never
            // reach the note lookup.
            if (preferences.octaveKeys) shiftKeyboardOctave(key == SDL_SCANCODE_EQUALS ? 1 : -1);
            return;
        default:
            break;
    }
    const int note = noteForKey(key);
    // The scancode is about to index keyboardNotes, so it must lie inside that table as well as
    // having a note.
    if (note < 0 || key < 0 || key >= kKeyboardScancodes) return;
    // The note is stored with its octave shift, so the key's entry still tells which note it
    // started after the octave changes. With a base note of 60 and octave 1, 72 is stored and
    // played.
    keyboardNotes[key] = note + 12 * keyboardOctave;
    noteOn(keyboardNotes[key], kKeyboardVelocity);
}

// The octave stops at the limits, and the message is posted even when nothing changed: at 2,
// another step up stays at 2 and shows "+2". Negative numbers bring their own sign and zero has
// none.
void VaApp::shiftKeyboardOctave(int octaves) {
    keyboardOctave = std::clamp(keyboardOctave + octaves, -kKeyboardOctaves, kKeyboardOctaves);
    const std::string sign = keyboardOctave > 0 ? "+" : "";
    postStatus("KEYBOARD OCTAVE " + sign + std::to_string(keyboardOctave), kOctaveMessageMs);
}

// Buttons 0 to 4 run the same commands as F4, F1, F5, F6 and F7. Only the MIDI button differs,
// passing false to cycleMidiInput where F1 passes true. Other numbers are ignored.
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

// The current name is kept, so typing appends to it. A pending save or load is dropped. SDL text
// input is started here and must be stopped wherever naming ends, as handleKeyDown does for Enter
// and Escape.
void VaApp::beginPatchName() {
    namingPatch = true;
    screenDialog = 1;
    pendingAction = PendingAction::None;
    SDL_StartTextInput();
    statusText = "TYPE PATCH NAME // ENTER TO KEEP";
    // Zero makes the timed message count as expired at once: takeFrameSnapshot shows a status only
    // while the tick is below this value.
    statusUntil = 0;
}

// Printable ASCII only (every byte of a multi-byte character is dropped), up to 22 bytes.
void VaApp::handleTextInput(const SDL_TextInputEvent& event) {
    if (!namingPatch) return;
    for (const char* byte = event.text; *byte != '\0'; ++byte) {
        // The limit is tested for each byte, so a long text is cut rather than refused: with 20
        // bytes in the name, "ABC" adds only "AB".
        if (patchName.size() >= kMaxNameBytes) return;
        const auto value = static_cast<unsigned char>(*byte);
        if (value >= 32 && value <= 126) patchName.push_back(static_cast<char>(value));
    }
}

}  // namespace ui
