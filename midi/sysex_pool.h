// System-exclusive data from one input source. Entries live in a preallocated pool; slot numbers
// travel through two rings, free ones to the MIDI thread and filled ones back, so storing never
// allocates, locks or waits. The reader keeps the newest kMaxQueuedSystemExclusive entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "midi/input_limits.h"
#include "rt/spsc_ring.h"

namespace midi {

class SysexPool {
public:
    SysexPool();
    SysexPool(const SysexPool&) = delete;
    SysexPool& operator=(const SysexPool&) = delete;

    // MIDI thread. One entry per kSystemExclusiveEntryBytes, as a driver buffer would return
    // them; when the pool is used up the rest is dropped.
    void store(const unsigned char* bytes, std::size_t count) noexcept;
    // Reader thread. The oldest entry kept; out is left alone when there is none.
    bool take(std::vector<unsigned char>& out);

private:
    static constexpr std::uint32_t kSlots = 2 * kMaxQueuedSystemExclusive;
    struct Entry {
        std::size_t size;
        unsigned char bytes[kSystemExclusiveEntryBytes];
    };
    rt::SpscRing<std::uint32_t> freeSlots;
    rt::SpscRing<std::uint32_t> filledSlots;
    std::unique_ptr<Entry[]> entries;  // left uninitialised: pages are touched only when used
};

}  // namespace midi
