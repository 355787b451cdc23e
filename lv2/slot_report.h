// What came of the editor's patch slot requests, told on the notification output: a report
// (property_put.h) of the slot result's property whose value is a vector of three whole numbers
// (plugin_uris.h), one report a result. Results wait, a few at most, for room in the output.
// After them, at the end of the block's report, the performance's name (a string) whenever it was
// named again and when all is told.
#pragma once

#include <cstdint>

#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>

#include "lv2/property_put.h"
#include "plugin/instrument_core.h"
#include "plugin/slot_request.h"

namespace lv2 {

class SlotReport {
public:
    explicit SlotReport(LV2_URID_Map* map);

    // Real-time. The oldest result waiting gives way when more than kWaiting wait.
    void tell(const plugin::SlotResult& result);
    // The name is told again in the next report.
    void tellName() { nameDue = true; }
    // Append the waiting results to the forge's open sequence, each a report of its own, and
    // add the name when due once they are told to the block's report, each only when it fits
    // whole. Never allocate.
    void writeResults(LV2_Atom_Forge& forge, PropertyPut& put);
    void writeName(PropertyPut& put, const plugin::InstrumentCore& core);

private:
    static constexpr int kWaiting = 4;

    LV2_URID atomInt;
    LV2_URID atomString;
    LV2_URID property;
    LV2_URID nameProperty;
    plugin::SlotResult waiting[kWaiting];
    int first = 0;
    int count = 0;
    bool nameDue = true;
    std::uint32_t toldNamings = 0;
};

}  // namespace lv2
