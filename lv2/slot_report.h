// What came of the editor's patch slot requests, told on the notification output: a patch:Set of
// the slot result's property whose value is a vector of three whole numbers (plugin_uris.h).
// Results wait, a few at most, for room in the output.
#pragma once

#include <cstdint>

#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>

#include "plugin/slot_request.h"

namespace plugin {

class SlotReport {
public:
    explicit SlotReport(LV2_URID_Map* map);

    // Real-time. The oldest result waiting gives way when more than kWaiting wait.
    void tell(const SlotResult& result);
    // Appends the waiting results to the forge's open sequence, each only when it fits whole.
    void write(LV2_Atom_Forge& forge);

private:
    static constexpr int kWaiting = 4;

    LV2_URID patchSet;
    LV2_URID patchProperty;
    LV2_URID patchValue;
    LV2_URID atomInt;
    LV2_URID property;
    SlotResult waiting[kWaiting];
    int first = 0;
    int count = 0;
};

}  // namespace plugin
