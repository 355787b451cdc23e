#include "lv2/slot_report.h"

#include <lv2/atom/atom.h>
#include <lv2/patch/patch.h>

#include "lv2/plugin_uris.h"

namespace plugin {

namespace {

// An event of one patch:Set whose value is a vector of three whole numbers: time and atom header,
// object body header, the property (key and context, atom header, URID padded to 8), the value
// (key and context, atom header, vector body header, 12 bytes padded to 16).
constexpr std::uint32_t kMessageBytes = 8 + 8 + 8 + (8 + 8 + 8) + (8 + 8 + 8 + 16);
// The name's message: the same with a string of the given bytes (and its NUL) padded to 8.
constexpr std::uint32_t nameMessageBytes(std::size_t nameBytes) {
    return 8 + 8 + 8 + (8 + 8 + 8) + (8 + 8) + std::uint32_t((nameBytes + 1 + 7) / 8 * 8);
}

}  // namespace

SlotReport::SlotReport(LV2_URID_Map* map)
    : patchSet(map->map(map->handle, LV2_PATCH__Set)),
      patchProperty(map->map(map->handle, LV2_PATCH__property)),
      patchValue(map->map(map->handle, LV2_PATCH__value)),
      atomInt(map->map(map->handle, LV2_ATOM__Int)),
      atomString(map->map(map->handle, LV2_ATOM__String)),
      property(map->map(map->handle, kSlotResultUri)),
      nameProperty(map->map(map->handle, kPerformanceNameUri)) {}

void SlotReport::tell(const SlotResult& result) {
    if (count == kWaiting) {
        first = (first + 1) % kWaiting;
        --count;
    }
    waiting[(first + count) % kWaiting] = result;
    ++count;
}

// An event of a patch:Set of the property, up to its value.
void SlotReport::beginSet(LV2_Atom_Forge& forge, LV2_Atom_Forge_Frame& object,
                          LV2_URID ofProperty) const {
    lv2_atom_forge_frame_time(&forge, 0);
    lv2_atom_forge_object(&forge, &object, 0, patchSet);
    lv2_atom_forge_key(&forge, patchProperty);
    lv2_atom_forge_urid(&forge, ofProperty);
    lv2_atom_forge_key(&forge, patchValue);
}

void SlotReport::writeResults(LV2_Atom_Forge& forge) {
    while (count > 0 && forge.offset + kMessageBytes <= forge.size) {
        const SlotResult& result = waiting[first];
        const std::int32_t fields[3] = {std::int32_t(result.kind), result.slot,
                                        result.done ? 1 : 0};
        LV2_Atom_Forge_Frame object;
        beginSet(forge, object, property);
        lv2_atom_forge_vector(&forge, sizeof(std::int32_t), atomInt, 3, fields);
        lv2_atom_forge_pop(&forge, &object);
        first = (first + 1) % kWaiting;
        --count;
    }
}

// After the results, so that an editor reads a save's answer before the name it was saved under.
void SlotReport::writeName(LV2_Atom_Forge& forge, const InstrumentCore& core) {
    // The editor's name entry holds 22 bytes; a longer name from a file is told cut there.
    const std::string_view name = core.performanceName().substr(0, kMaxSlotNameBytes);
    if (count > 0 || (!nameDue && core.namings() == toldNamings) ||
        forge.offset + nameMessageBytes(name.size()) > forge.size)
        return;
    LV2_Atom_Forge_Frame object;
    beginSet(forge, object, nameProperty);
    lv2_atom_forge_string(&forge, name.data(), std::uint32_t(name.size()));
    lv2_atom_forge_pop(&forge, &object);
    toldNamings = core.namings();
    nameDue = false;
}

}  // namespace plugin
