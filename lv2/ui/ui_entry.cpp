// The editor's LV2 UI descriptor: an X11 UI with an idle interface. It needs the host's parent
// window and URID map; touch is used when the host offers it. Sizes travel as the X11 window's
// own: the editor's normal hints give its wanted and smallest size, and the host sizes the window,
// which the editor follows.
#include <cstring>

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "lv2/ui/lv2_editor.h"

namespace {

// Connects the host's C interface to a KeloEditor object. The host gets the descriptor, calls
// instantiate, and passes the returned handle back to the other callbacks, which cast it to the
// editor and forward the call. The handle owns the editor until cleanup deletes it. Idle and
// resize are not in the descriptor itself; the host asks for them by URI through extensionData.
constexpr const char* kEditorUri = "urn:kelo:va:ui";

// The host's sample rate from its options (a float), or 0.
float sampleRate(const LV2_Feature* const* features, LV2_URID_Map* map) {
    const LV2_URID key = map->map(map->handle, LV2_PARAMETERS__sampleRate);
    const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
    // Runs without a null check on the list: instantiate calls this only after finding the map in
    // it.
    for (int i = 0; features[i] != nullptr; ++i) {
        if (std::strcmp(features[i]->URI, LV2_OPTIONS__options) != 0) continue;
        const auto* option = static_cast<const LV2_Options_Option*>(features[i]->data);
        // The option array ends with an entry whose key is 0.
        for (; option != nullptr && option->key != 0; ++option) {
            // Type and size are both checked before the value is read as a float.
            if (option->key == key && option->type == floatType && option->size == sizeof(float) &&
                option->value != nullptr)
                return *static_cast<const float*>(option->value);
        }
    }
    return 0.0f;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                         LV2UI_Write_Function write, LV2UI_Controller controller,
                         LV2UI_Widget* widget, const LV2_Feature* const* features) {
    if (pluginUri == nullptr || std::strcmp(pluginUri, "urn:kelo:va") != 0) return nullptr;
    lv2::HostFeatures found;
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i) {
        const char* uri = features[i]->URI;
        void* data = features[i]->data;
        if (std::strcmp(uri, LV2_UI__parent) == 0) found.parent = data;
        if (std::strcmp(uri, LV2_URID__map) == 0) found.map = static_cast<LV2_URID_Map*>(data);
        if (std::strcmp(uri, LV2_UI__touch) == 0)
            found.touch = static_cast<const LV2UI_Touch*>(data);
    }
    if (found.parent == nullptr || found.map == nullptr || widget == nullptr) return nullptr;
    found.sampleRate = sampleRate(features, found.map);
    auto* instance = new lv2::Lv2Editor(write, controller, found);
    if (!instance->open(found)) {
        delete instance;
        return nullptr;
    }
    *widget = reinterpret_cast<LV2UI_Widget>(instance->window());
    return instance;
}

void cleanup(LV2UI_Handle handle) {
    delete static_cast<lv2::Lv2Editor*>(handle);
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format,
               const void* buffer) {
    static_cast<lv2::Lv2Editor*>(handle)->portEvent(port, size, format, buffer);
}

int idle(LV2UI_Handle handle) {
    return static_cast<lv2::Lv2Editor*>(handle)->idle();
}

const void* extensionData(const char* uri) {
    static const LV2UI_Idle_Interface idleInterface = {idle};
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0) return &idleInterface;
    return nullptr;
}

const LV2UI_Descriptor kDescriptor = {kEditorUri, instantiate, cleanup, portEvent, extensionData};

}  // namespace

// Hosts count the index up from 0 until they get null, so this library offers one UI.
extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
