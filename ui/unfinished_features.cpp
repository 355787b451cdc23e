// Placeholders for what the application does not do yet: knob dragging and the sequencer wheel,
// pointer presses and name entry, patch memory, audio export and the skin images. Each does the
// least its absence allows.
#include "ui/va_app.h"

namespace ui {

void VaApp::handleMouseMotion(const SDL_MouseMotionEvent&) {}

void VaApp::handleMouseWheel(const SDL_MouseWheelEvent&) {}

void VaApp::handleMouseDown(const SDL_MouseButtonEvent&) {}

void VaApp::handleTextInput(const SDL_TextInputEvent&) {}

std::string VaApp::savedPatchName(int) const {
    return {};
}

bool VaApp::finishAudioExport(bool) {
    return false;
}

bool VaApp::loadPanel() {
    return false;
}

bool VaApp::loadKnobTexture() {
    return false;
}

bool VaApp::loadButtonTexture() {
    return false;
}

}  // namespace ui
