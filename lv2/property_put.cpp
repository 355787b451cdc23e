// Forging a report's body aside and sending it as one patch:Put.
#include "lv2/property_put.h"

#include <algorithm>

#include <lv2/atom/atom.h>
#include <lv2/patch/patch.h>

namespace lv2 {

PropertyPut::PropertyPut(LV2_URID_Map* map)
    : patchPut(map->map(map->handle, LV2_PATCH__Put)),
      patchBody(map->map(map->handle, LV2_PATCH__body)) {
    lv2_atom_forge_init(&forge, map);
}

void PropertyPut::begin(std::uint32_t room) {
    const std::uint32_t bodyRoom = room > kOutsideBytes ? room - kOutsideBytes : 0;
    lv2_atom_forge_set_buffer(&forge, bytes, std::min(bodyRoom, kBodyBytes));
    telling = false;
    // A body too small for its own header is left without one: nothing fits in it then.
    if (lv2_atom_forge_object(&forge, &body, 0, 0) == 0) forge.size = forge.offset;
}

LV2_Atom_Forge& PropertyPut::property(LV2_URID key) {
    lv2_atom_forge_key(&forge, key);
    telling = true;
    return forge;
}

void PropertyPut::finish(LV2_Atom_Forge& output) {
    if (!telling) return;
    lv2_atom_forge_pop(&forge, &body);
    const auto* atom = reinterpret_cast<const LV2_Atom*>(bytes);
    LV2_Atom_Forge_Frame message;
    lv2_atom_forge_frame_time(&output, 0);
    lv2_atom_forge_object(&output, &message, 0, patchPut);
    lv2_atom_forge_key(&output, patchBody);
    lv2_atom_forge_write(&output, atom, std::uint32_t(sizeof(LV2_Atom)) + atom->size);
    lv2_atom_forge_pop(&output, &message);
    telling = false;
}

}  // namespace lv2
