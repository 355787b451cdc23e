// Whether the host is to hear that its project changed: once after the player changed the
// performance from inside the plugin, then not again until the host has saved or restored a state
// (the project then holds what plays, and a new change is news again).
#pragma once

#include <atomic>
#include <cstdint>

namespace plugin {

class ChangeNotice {
public:
    // Any thread, before a save takes what it holds, or with a restore.
    void hostHoldsWhatPlays() { held.store(true, std::memory_order_release); }
    // On the one thread that tells the host, with the core's count of the player's changes: true
    // when the host is to be told now. Real-time.
    bool due(std::uint32_t changes) {
        if (changes == seen) return false;
        seen = changes;
        return held.exchange(false, std::memory_order_acq_rel);
    }

private:
    std::atomic<bool> held{true};
    std::uint32_t seen = 0;
};

}  // namespace plugin
