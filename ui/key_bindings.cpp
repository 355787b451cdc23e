// The computer keyboard: quitting, the filters every key passes, and the keyboard piano.
#include "ui/va_app.h"

namespace ui {

void VaApp::handleKeyDown(const SDL_KeyboardEvent& event) {
    const SDL_Scancode key = event.keysym.scancode;
    if ((event.keysym.mod & KMOD_GUI) != 0 && key == SDL_SCANCODE_Q) {
        running = false;
        return;
    }
    clearArmed = false;
    if (event.repeat != 0) return;  // held keys never repeat a command or a note
    if (namingPatch) return;
    const int note = noteForKey(key);
    if (note < 0 || key < 0 || key >= kKeyboardScancodes) return;
    keyboardNotes[key] = note;
    noteOn(note, kKeyboardVelocity);
}

}  // namespace ui
