// How much received input the service keeps for its reader: the newest events and
// system-exclusive entries, and the size an entry is split at.
#pragma once

#include <cstddef>

namespace midi {

inline constexpr std::size_t kMaxQueuedEvents = 4096;
inline constexpr std::size_t kMaxQueuedSystemExclusive = 64;
inline constexpr std::size_t kSystemExclusiveEntryBytes = 65536;

}  // namespace midi
