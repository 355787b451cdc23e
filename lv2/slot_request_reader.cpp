/*
 * Turns an object atom from the event input into a slot request, in one pass over its properties
 * that takes them in any order. The pass only gathers the action, the slot and the name, skipping
 * values of the wrong type, and plugin::readSlotRequest then decides whether together they make a
 * request.
 */
#include "lv2/slot_request_reader.h"

#include <cstdint>

#include <lv2/atom/atom.h>

#include "lv2/plugin_uris.h"

namespace lv2 {

SlotRequestReader::SlotRequestReader(LV2_URID_Map* map)
    : atomObject(map->map(map->handle, LV2_ATOM__Object)),
      atomBlank(map->map(map->handle, LV2_ATOM__Blank)),
      atomInt(map->map(map->handle, LV2_ATOM__Int)),
      atomString(map->map(map->handle, LV2_ATOM__String)),
      requestType(map->map(map->handle, kSlotRequestUri)),
      action(map->map(map->handle, kSlotActionUri)),
      slot(map->map(map->handle, kSlotUri)),
      name(map->map(map->handle, kSlotNameUri)) {}

bool SlotRequestReader::read(const AtomRef& atom, plugin::SlotRequest& out) const {
    if (atom.type != atomObject && atom.type != atomBlank) return false;
    ObjectReader object(atom);
    if (!object.valid() || object.objectType() != requestType) return false;
    std::int32_t actionValue = 0;
    std::int32_t slotValue = -1;
    bool hasAction = false;
    bool hasSlot = false;
    AtomRef nameValue;
    std::uint32_t key = 0;
    AtomRef value;
    while (object.next(key, value)) {
        const bool whole = value.type == atomInt && value.size == sizeof(std::int32_t);
        if (key == action && whole) {
            actionValue = atomBody<std::int32_t>(value);
            hasAction = true;
        } else if (key == slot && whole) {
            slotValue = atomBody<std::int32_t>(value);
            hasSlot = true;
        } else if (key == name && value.type == atomString) {
            nameValue = value;
        }
    }
    // Only the action and the slot are demanded here. A missing name is left to readSlotRequest,
    // which is handed the action as well, since a load needs none.
    if (!hasAction || !hasSlot) return false;
    // The name goes on as a pointer and a size, not copied here; an LV2 string atom's size counts
    // its closing NUL.
    return plugin::readSlotRequest(
        actionValue, slotValue, reinterpret_cast<const char*>(nameValue.body), nameValue.size, out);
}

}  // namespace lv2
