// Forging the slot results and the performance's name.
#include "lv2/slot_report.h"

#include <lv2/atom/atom.h>

#include "lv2/plugin_uris.h"

namespace lv2 {

namespace {

// A result: its property with a vector of three whole numbers (the vector's body header, 12 bytes
// padded to 16).
constexpr std::uint32_t kResultBytes = PropertyPut::kPropertyHeadBytes + 8 + 16;
// The name: its property with a string of the given bytes (and its NUL) padded to 8.
constexpr std::uint32_t nameBytes(std::size_t bytes) {
    return PropertyPut::kPropertyHeadBytes + std::uint32_t((bytes + 1 + 7) / 8 * 8);
}

}  // namespace

SlotReport::SlotReport(LV2_URID_Map* map)
    : atomInt(map->map(map->handle, LV2_ATOM__Int)),
      atomString(map->map(map->handle, LV2_ATOM__String)),
      property(map->map(map->handle, kSlotResultUri)),
      nameProperty(map->map(map->handle, kPerformanceNameUri)) {}

void SlotReport::tell(const plugin::SlotResult& result) {
    if (count == kWaiting) {
        first = (first + 1) % kWaiting;
        --count;
    }
    waiting[(first + count) % kWaiting] = result;
    ++count;
}

void SlotReport::writeResults(LV2_Atom_Forge& forge, PropertyPut& put) {
    while (count > 0) {
        put.begin(forge.size - forge.offset);
        if (!put.fits(kResultBytes)) return;
        const plugin::SlotResult& result = waiting[first];
        const std::int32_t fields[3] = {std::int32_t(result.kind), result.slot,
                                        result.done ? 1 : 0};
        lv2_atom_forge_vector(&put.property(property), sizeof(std::int32_t), atomInt, 3, fields);
        put.finish(forge);
        first = (first + 1) % kWaiting;
        --count;
    }
}

// After the results, so that an editor reads a save's answer before the name it was saved under.
void SlotReport::writeName(PropertyPut& put, const plugin::InstrumentCore& core) {
    // The editor's name entry holds 22 bytes; a longer name from a file is told cut there.
    const std::string_view name = core.performanceName().substr(0, plugin::kMaxSlotNameBytes);
    if (count > 0 || (!nameDue && core.namings() == toldNamings) ||
        !put.fits(nameBytes(name.size())))
        return;
    lv2_atom_forge_string(&put.property(nameProperty), name.data(), std::uint32_t(name.size()));
    toldNamings = core.namings();
    nameDue = false;
}

}  // namespace lv2
