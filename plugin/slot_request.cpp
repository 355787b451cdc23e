/*
 * Checks a request's raw fields and builds it in a local, assigning out only once every check has
 * passed.
 */
#include "plugin/slot_request.h"

#include <cstring>

#include "formats/patch_slots.h"

namespace plugin {

bool readSlotRequest(std::int32_t kind, std::int32_t slot, const char* name, std::size_t nameBytes,
                     SlotRequest& out) {
    const bool save = kind == std::int32_t(SlotRequest::Kind::Save);
    if (!save && kind != std::int32_t(SlotRequest::Kind::Load)) return false;
    if (slot < 0 || slot >= formats::kPatchSlots) return false;
    SlotRequest request;
    request.kind = SlotRequest::Kind(kind);
    request.slot = slot;
    if (save) {
        if (name == nullptr) nameBytes = 0;
        // Four letters and two NULs count as 4 bytes; NULs alone count as 0 and are refused.
        while (nameBytes > 0 && name[nameBytes - 1] == '\0')
            --nameBytes;
        if (nameBytes == 0 || nameBytes > kMaxSlotNameBytes) return false;
        for (std::size_t i = 0; i < nameBytes; ++i) {
            if (name[i] < 0x20 || name[i] > 0x7e) return false;
        }
        // At most 22 bytes go into 23 zeroed ones, so a NUL always follows.
        std::memcpy(request.name, name, nameBytes);
    }
    out = request;
    return true;
}

}  // namespace plugin
