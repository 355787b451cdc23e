// Saving and restoring the plugin's state.
//
// Threads: save() may run while `run` plays on the audio thread, so it reads only what `run`
// never writes (the performance as last restored) and the parameters `run` publishes through a
// lock-free snapshot. restore() belongs to the instantiation functions, which a host never calls
// while `run` (or anything else of the instance) is running, and the plugin does not claim
// thread-safe restore; so restore() may change the engine directly. It parses and checks the
// whole text first and touches the engine only when the text is good, so a damaged state leaves
// the plugin as it was. Saved states carry proof that they are whole (state_seal.h).
#include "lv2/plugin_state.h"

#include <new>
#include <string>

#include "lv2/lv2_instrument.h"

namespace lv2 {

namespace {

LV2_State_Status save(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle,
                      std::uint32_t, const LV2_Feature* const*) {
    auto& plugin = *static_cast<Lv2Instrument*>(instance);
    std::string text;
    try {
        text = plugin.saveState();
    } catch (const std::bad_alloc&) {
        return LV2_STATE_ERR_UNKNOWN;  // no exception may cross into the host
    }
    return store(handle, plugin.stateKeys.patch, text.c_str(), text.size() + 1,
                 plugin.stateKeys.string, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status restore(LV2_Handle instance, LV2_State_Retrieve_Function retrieve,
                         LV2_State_Handle handle, std::uint32_t, const LV2_Feature* const*) {
    auto& plugin = *static_cast<Lv2Instrument*>(instance);
    std::size_t size = 0;
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
    const void* value = retrieve(handle, plugin.stateKeys.patch, &size, &type, &flags);
    if (value == nullptr) return LV2_STATE_ERR_NO_PROPERTY;
    if (type != plugin.stateKeys.string) return LV2_STATE_ERR_BAD_TYPE;
    // An atom:String is a C string: its size counts the terminating zero.
    const auto* text = static_cast<const char*>(value);
    if (size == 0 || text[size - 1] != '\0') return LV2_STATE_ERR_UNKNOWN;
    try {
        if (!plugin.restoreState(std::string_view(text, size - 1))) {
            return LV2_STATE_ERR_UNKNOWN;
        }
    } catch (const std::bad_alloc&) {
        return LV2_STATE_ERR_UNKNOWN;  // the text is parsed before anything changes
    }
    return LV2_STATE_SUCCESS;
}

}  // namespace

const LV2_State_Interface* stateInterface() {
    static const LV2_State_Interface interface = {save, restore};
    return &interface;
}

}  // namespace lv2
