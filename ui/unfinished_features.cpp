// Placeholders for the skin images, which the application does not load yet: each reports that
// its texture is absent, and drawing copes without it.
#include "ui/va_app.h"

namespace ui {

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
