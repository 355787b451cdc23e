// Reading bufsz:sequenceSize from the host's options.
#include "lv2/host_options.h"

#include <cstring>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include "lv2/port_numbers.h"

namespace lv2 {

namespace {

// A positive whole number in an atom:Int or atom:Long option, else 0.
std::uint64_t positiveSize(const LV2_Options_Option& option, LV2_URID intType, LV2_URID longType) {
    if (option.value == nullptr) return 0;
    // The size is checked along with the type so that the copy reads exactly the bytes the option
    // declares, and memcpy needs no alignment of the host's pointer. Zero and negative sizes
    // become 0, which the caller takes as no answer.
    if (option.type == intType && option.size == sizeof(std::int32_t)) {
        std::int32_t size = 0;
        std::memcpy(&size, option.value, sizeof size);
        return size > 0 ? static_cast<std::uint64_t>(size) : 0;
    }
    if (option.type == longType && option.size == sizeof(std::int64_t)) {
        std::int64_t size = 0;
        std::memcpy(&size, option.value, sizeof size);
        return size > 0 ? static_cast<std::uint64_t>(size) : 0;
    }
    return 0;
}

}  // namespace

std::uint32_t eventBufferCapacity(const LV2_Feature* const* features, LV2_URID_Map* map) {
    const LV2_Options_Option* options = nullptr;
    // LV2 ends the feature array with a null pointer; a null array is taken as no features.
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i) {
        if (std::strcmp(features[i]->URI, LV2_OPTIONS__options) == 0) {
            options = static_cast<const LV2_Options_Option*>(features[i]->data);
        }
    }
    if (options == nullptr) return kEventsMinimumSize;
    const LV2_URID sequenceSize = map->map(map->handle, LV2_BUF_SIZE__sequenceSize);
    const LV2_URID intType = map->map(map->handle, LV2_ATOM__Int);
    const LV2_URID longType = map->map(map->handle, LV2_ATOM__Long);
    // The list ends with an option of key 0.
    for (const LV2_Options_Option* option = options; option->key != 0; ++option) {
        if (option->key != sequenceSize) continue;
        const std::uint64_t size = positiveSize(*option, intType, longType);
        // The first positive size wins; an unusable one lets the search go on. Larger values are
        // capped, not cut: a Long of 5000000000 gives UINT32_MAX, where a plain cast would wrap to
        // 705032704.
        if (size > 0) return size < UINT32_MAX ? static_cast<std::uint32_t>(size) : UINT32_MAX;
    }
    return kEventsMinimumSize;
}

}  // namespace lv2
