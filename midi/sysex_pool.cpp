// The preallocated pool of system-exclusive entries between the MIDI thread and the reader.
#include "midi/sysex_pool.h"

#include <algorithm>
#include <cstring>

namespace midi {

// Slot numbers circulate between the two rings: every slot starts out free, store fills one and
// queues it, and take copies an entry out before it frees the slot, so neither thread touches an
// entry the other holds.
SysexPool::SysexPool() : freeSlots(kSlots), filledSlots(kSlots), entries(new Entry[kSlots]) {
    for (std::uint32_t slot = 0; slot < kSlots; ++slot)
        freeSlots.push(slot);
}

void SysexPool::store(const unsigned char* bytes, std::size_t count) noexcept {
    for (std::size_t start = 0; start < count; start += kSystemExclusiveEntryBytes) {
        std::uint32_t slot = 0;
        if (!freeSlots.pop(slot)) return;
        Entry& entry = entries[slot];
        entry.size = std::min(count - start, kSystemExclusiveEntryBytes);
        std::memcpy(entry.bytes, bytes + start, entry.size);
        filledSlots.push(slot);
    }
}

bool SysexPool::take(std::vector<unsigned char>& out) {
    std::uint32_t slot = 0;
    // The surplus goes back to the free ring oldest first; the pool has twice the limit in slots,
    // leaving room for new data meanwhile.
    while (filledSlots.size() > kMaxQueuedSystemExclusive) {
        if (filledSlots.pop(slot)) freeSlots.push(slot);
    }
    if (!filledSlots.pop(slot)) return false;
    const Entry& entry = entries[slot];
    out.assign(entry.bytes, entry.bytes + entry.size);
    freeSlots.push(slot);
    return true;
}

}  // namespace midi
