// Walks the events of an atom sequence without assuming 8-byte alignment: some hosts hand over
// event buffers aligned to 4 bytes only, where reading an event's 64-bit time through a pointer
// would be undefined. Only the 32-bit atom headers are read in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>

namespace plugin {

// Calls visit(frames, atom) for each whole event of the sequence, in order.
template <typename Visit>
void forEachEvent(const LV2_Atom_Sequence* sequence, Visit&& visit) {
    const auto* body = reinterpret_cast<const std::uint8_t*>(&sequence->body);
    const std::uint32_t size = sequence->atom.size;
    std::uint32_t offset = sizeof(LV2_Atom_Sequence_Body);
    while (offset <= size && size - offset >= sizeof(LV2_Atom_Event)) {
        LV2_Atom_Event event;
        std::memcpy(&event, body + offset, sizeof event);
        const std::uint32_t room = size - offset - static_cast<std::uint32_t>(sizeof event);
        if (event.body.size > room) return;  // cut short: nothing more to trust
        visit(event.time.frames,
              reinterpret_cast<const LV2_Atom*>(body + offset + offsetof(LV2_Atom_Event, body)));
        offset += lv2_atom_pad_size(static_cast<std::uint32_t>(sizeof event) + event.body.size);
    }
}

// A number atom's body, read without assuming its alignment.
template <typename T>
T atomBody(const LV2_Atom* atom) {
    T value;
    std::memcpy(&value, LV2_ATOM_BODY_CONST(atom), sizeof value);
    return value;
}

}  // namespace plugin
