// Every key and typed text reach their commands here: the panel's own keys (sequencer editing and
// the modal patch-name entry) through its key commands, then the program's key table and the header
// buttons' actions. (Presses on the panel go through its gestures: va_app_pointer.cpp.)
#include <algorithm>
#include <string>

#include "app/core/panel_names.h"
#include "app/shell/app_panel_view.h"
#include "app/shell/va_app.h"
#include "panel/panel_keys.h"

namespace app {

namespace {

constexpr std::uint32_t kPanicMessageMs = 1400;
constexpr std::uint32_t kOctaveMessageMs = 1400;
constexpr int kKeyboardOctaves = 2;  // each way, so the lower row still reaches C1 and C7

// A key as the panel names it.
panel::KeyEvent panelKeyEvent(const SDL_KeyboardEvent& event) {
    using Key = panel::KeyEvent::Key;
    static constexpr struct {
        SDL_Scancode scancode;
        Key key;
    } kKeys[] = {
        {SDL_SCANCODE_RETURN, Key::Return},
        {SDL_SCANCODE_ESCAPE, Key::Escape},
        {SDL_SCANCODE_BACKSPACE, Key::Backspace},
        {SDL_SCANCODE_DELETE, Key::Delete},
        {SDL_SCANCODE_TAB, Key::Tab},
        {SDL_SCANCODE_SPACE, Key::Space},
        {SDL_SCANCODE_UP, Key::Up},
        {SDL_SCANCODE_DOWN, Key::Down},
        {SDL_SCANCODE_LEFT, Key::Left},
        {SDL_SCANCODE_RIGHT, Key::Right},
        {SDL_SCANCODE_PAGEUP, Key::PageUp},
        {SDL_SCANCODE_PAGEDOWN, Key::PageDown},
    };
    panel::KeyEvent key;
    for (const auto& entry : kKeys) {
        if (entry.scancode == event.keysym.scancode) key.key = entry.key;
    }
    key.shift = (event.keysym.mod & KMOD_SHIFT) != 0;
    key.repeat = event.repeat != 0;
    return key;
}

}  // namespace

void VaApp::handleKeyDown(const SDL_KeyboardEvent& event) {
    const SDL_Scancode key = event.keysym.scancode;
    const bool shift = (event.keysym.mod & KMOD_SHIFT) != 0;
    const Uint16 quitModifiers = KMOD_GUI | (preferences.controlQQuits ? KMOD_CTRL : 0);
    if ((event.keysym.mod & quitModifiers) != 0 && key == SDL_SCANCODE_Q) {
        running = false;
        return;
    }
    sequencer.screen.clearArmed = false;
    if (event.repeat != 0) return;  // held keys never repeat a command or a note

    // The panel's own keys (sequencer editing, name entry) go through its key commands.
    panel::PanelCommand commands[1];
    const int count = panel::keyCommands(panelKeyEvent(event), livePanelView(*this), commands, 1);
    for (int i = 0; i < count; ++i)
        applyPanelCommand(commands[i]);
    if (count > 0 || patches.pages.namingPatch) return;

    // Ctrl+Z would play C3: it undoes only where settings.txt asks for it.
    if (preferences.controlZUndoes && (event.keysym.mod & KMOD_CTRL) != 0 &&
        key == SDL_SCANCODE_Z) {
        if (shift) {
            history.redo();
        } else {
            history.undo();
        }
        return;
    }

    switch (key) {
        case SDL_SCANCODE_ESCAPE:
            allNotesOff();
            status.post("PANIC // ALL NOTES OFF", kPanicMessageMs);
            return;
        case SDL_SCANCODE_F1:
            screenDialog = panel::ScreenDialog::Midi;
            midiPorts.cycleMidiInput(true);
            return;
        case SDL_SCANCODE_F2:
            sequencer.toggleRecord();
            return;
        case SDL_SCANCODE_F3:
            sequencer.cycleSequenceLength(false);
            return;
        case SDL_SCANCODE_F4:
            screenDialog = panel::ScreenDialog::Patch;
            patches.cyclePatchSlot(-1);
            return;
        case SDL_SCANCODE_F5:
            screenDialog = panel::ScreenDialog::Save;
            armPatchAction(PendingAction::Save);
            return;
        case SDL_SCANCODE_F6:
            screenDialog = panel::ScreenDialog::Load;
            armPatchAction(PendingAction::Load);
            return;
        case SDL_SCANCODE_F7:
            screenDialog = panel::ScreenDialog::Export;
            audioExport.toggleAudioExport();
            return;
        case SDL_SCANCODE_F8:  // MIDI learn; with Shift, forget every learned controller
            if (controllers.pressMidiLearn(shift))
                screenDialog = panel::ScreenDialog::Home;  // the prompt shows
            return;
        case SDL_SCANCODE_F9:  // MIDI clock out: off, then each output in turn
            midiClock.cycleClockOutput();
            return;
        case SDL_SCANCODE_F10:  // undo; with Shift, redo
            if (shift) {
                history.redo();
            } else {
                history.undo();
            }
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

void VaApp::shiftKeyboardOctave(int octaves) {
    keyboardOctave = std::clamp(keyboardOctave + octaves, -kKeyboardOctaves, kKeyboardOctaves);
    const std::string sign = keyboardOctave > 0 ? "+" : "";
    status.post("KEYBOARD OCTAVE " + sign + std::to_string(keyboardOctave), kOctaveMessageMs);
}

void VaApp::activateHeaderButton(int button) {
    switch (button) {
        case 0:
            screenDialog = panel::ScreenDialog::Patch;
            patches.cyclePatchSlot(-1);
            break;
        case 1:
            screenDialog = panel::ScreenDialog::Midi;
            midiPorts.cycleMidiInput(false);
            break;
        case 2:
            screenDialog = panel::ScreenDialog::Save;
            armPatchAction(PendingAction::Save);
            break;
        case 3:
            screenDialog = panel::ScreenDialog::Load;
            armPatchAction(PendingAction::Load);
            break;
        case 4:
            screenDialog = panel::ScreenDialog::Export;
            audioExport.toggleAudioExport();
            break;
        default:
            break;
    }
}

void VaApp::beginPatchName() {
    screenDialog = panel::ScreenDialog::Patch;
    patches.beginNaming();
}

void VaApp::handleTextInput(const SDL_TextInputEvent& event) {
    patches.typeIntoName(event.text);
}

}  // namespace app
