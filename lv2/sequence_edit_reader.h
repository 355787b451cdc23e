// An editor's pattern edit as it arrives on the event input: an object of the edit's type whose
// four whole-number properties (plugin_uris.h) all lie inside it and keep their ranges. Anything
// else is not an edit, and changes nothing.
#pragma once

#include <lv2/urid/urid.h>

#include "lv2/atom_reader.h"
#include "plugin/sequence_edit.h"

namespace lv2 {

class SequenceEditReader {
public:
    explicit SequenceEditReader(LV2_URID_Map* map);

    // Whether the atom is an edit's object at all, whole or not.
    bool isEdit(const AtomRef& atom) const;
    // The edit the atom holds; false for one that is not a whole, valid edit. Real-time.
    bool read(const AtomRef& atom, plugin::SequenceEdit& out) const;

private:
    enum Field { Kind, Step, Note, Velocity, kFields };

    LV2_URID atomObject;
    LV2_URID atomBlank;
    LV2_URID atomInt;
    LV2_URID editType;
    LV2_URID fields[kFields];
};

}  // namespace lv2
