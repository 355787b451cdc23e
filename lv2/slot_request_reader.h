// An editor's patch slot request as it arrives on the event input: an object of the request's
// type whose action and slot are whole numbers and whose name, for a save, is a string, all lying
// inside it. Anything else is not a request, and changes nothing.
#pragma once

#include <lv2/urid/urid.h>

#include "lv2/atom_reader.h"
#include "plugin/slot_request.h"

namespace lv2 {

class SlotRequestReader {
public:
    explicit SlotRequestReader(LV2_URID_Map* map);

    // The request the atom holds; false for one that is not a whole, valid request. Real-time.
    bool read(const AtomRef& atom, plugin::SlotRequest& out) const;

private:
    LV2_URID atomObject;
    LV2_URID atomBlank;
    LV2_URID atomInt;
    LV2_URID atomString;
    LV2_URID requestType;
    LV2_URID action;
    LV2_URID slot;
    LV2_URID name;
};

}  // namespace lv2
