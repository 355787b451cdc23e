// Reading an edit's object property by property, within its bounds.
#include "lv2/sequence_edit_reader.h"

#include <cstdint>

#include <lv2/atom/atom.h>

#include "lv2/plugin_uris.h"

namespace lv2 {

// The URIs are mapped to integers once here, so reading only compares numbers. The order of fields
// must follow the Field enum, for read files each value under the index of the key it matched.
SequenceEditReader::SequenceEditReader(LV2_URID_Map* map)
    : atomObject(map->map(map->handle, LV2_ATOM__Object)),
      atomBlank(map->map(map->handle, LV2_ATOM__Blank)),
      atomInt(map->map(map->handle, LV2_ATOM__Int)),
      editType(map->map(map->handle, kSequenceEditUri)),
      fields{map->map(map->handle, kEditKindUri), map->map(map->handle, kEditStepUri),
             map->map(map->handle, kEditNoteUri), map->map(map->handle, kEditVelocityUri)} {}

bool SequenceEditReader::isEdit(const AtomRef& atom) const {
    // Blank is LV2's older type for an object; both are read alike.
    if (atom.type != atomObject && atom.type != atomBlank) return false;
    const ObjectReader object(atom);
    return object.valid() && object.objectType() == editType;
}

bool SequenceEditReader::read(const AtomRef& atom, plugin::SequenceEdit& out) const {
    if (!isEdit(atom)) return false;
    ObjectReader object(atom);
    std::int32_t values[kFields] = {};
    bool present[kFields] = {};
    std::uint32_t key = 0;
    AtomRef value;
    while (object.next(key, value)) {
        // A value of another type or size is passed over and its property counts as absent; the
        // size is checked before four bytes are read as a number.
        if (value.type != atomInt || value.size != sizeof(std::int32_t)) continue;
        for (int f = 0; f < kFields; ++f) {
            if (key != fields[f]) continue;
            values[f] = atomBody<std::int32_t>(value);
            present[f] = true;
        }
    }
    // Zero can be a real value, so the flags, not the values, tell a missing property. Of a key
    // given twice, the last whole number stands.
    for (const bool found : present)
        if (!found) return false;
    return plugin::readSequenceEdit(values[Kind], values[Step], values[Note], values[Velocity],
                                    out);
}

}  // namespace lv2
