// The application's three skin images, each in a texture of its renderer.
#include "app/shell/image_assets.h"
#include "app/shell/va_app.h"

namespace app {

bool VaApp::loadPanel() {
    return loadSkinTexture(renderer, "kelo-va-panel-v3.png", panelTexture);
}

bool VaApp::loadKnobTexture() {
    return loadSkinTexture(renderer, "kelo-va-knob-v1.png", knobTexture);
}

bool VaApp::loadButtonTexture() {
    return loadSkinTexture(renderer, "kelo-va-button-cap-v1.png", buttonTexture);
}

}  // namespace app
