// Placeholders for what the application does not do yet: pointer presses, name entry and the
// skin images. Each does the least its absence allows.
#include "ui/va_app.h"

namespace ui {

void VaApp::handleMouseDown(const SDL_MouseButtonEvent&) {}

void VaApp::handleTextInput(const SDL_TextInputEvent&) {}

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
