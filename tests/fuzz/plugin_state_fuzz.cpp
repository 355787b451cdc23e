// libFuzzer target for the plugin's state restore: any bytes handed over as the state's string
// must restore whole or be refused with the instance as it was, without crashing, hanging or
// touching memory they should not; a state that restores saves again and restores to the same.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "lv2/lv2_instrument.h"
#include "lv2/plugin_state.h"
#include "lv2/plugin_uris.h"
#include "lv2/port_numbers.h"
#include "tests/fuzz/fuzz_host.h"

namespace {

std::string saved(lv2::Lv2Instrument& instance) {
    fuzzhost::Property kept;
    if (lv2::stateInterface()->save(&instance, fuzzhost::storeProperty, &kept, 0, nullptr) !=
        LV2_STATE_SUCCESS) {
        __builtin_trap();
    }
    return kept.value;
}

LV2_State_Status restore(lv2::Lv2Instrument& instance, const fuzzhost::Property& offered) {
    return lv2::stateInterface()->restore(&instance, fuzzhost::retrieveProperty,
                                          const_cast<fuzzhost::Property*>(&offered), 0, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzhost::UridMap uris;
    static auto instance =
        std::make_unique<lv2::Lv2Instrument>(48000.0, uris.map(), lv2::kEventsMinimumSize);
    // The bytes as an atom:String, with the C string's terminating zero a host keeps.
    fuzzhost::Property offered{uris.id(lv2::kPatchStateKey),
                               std::string(reinterpret_cast<const char*>(data), size) + '\0',
                               uris.id(LV2_ATOM__String)};
    const std::string before = saved(*instance);
    if (restore(*instance, offered) != LV2_STATE_SUCCESS) {
        if (saved(*instance) != before) __builtin_trap();  // a refused state changed the plugin
        return 0;
    }
    fuzzhost::Property again{offered.key, saved(*instance), offered.type};
    if (restore(*instance, again) != LV2_STATE_SUCCESS) __builtin_trap();
    if (saved(*instance) != again.value) __builtin_trap();
    return 0;
}
