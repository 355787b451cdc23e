// What the host tells an instance about its buffers when it is made.
#pragma once

#include <cstdint>

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

namespace lv2 {

// The bytes of the event port's buffer: the sequence size the host announces through the options
// feature, or else the minimum the plugin's description asks every host for.
std::uint32_t eventBufferCapacity(const LV2_Feature* const* features, LV2_URID_Map* map);

}  // namespace lv2
