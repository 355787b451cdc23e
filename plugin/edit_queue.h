// An editor's edits on their way from the host's main thread to the thread that plays, for a
// format whose editor lives in the instrument's process (CLAP, VST3): a ring allocated once, so
// that neither side allocates, locks or waits, and on the main thread the edits the ring had no
// room for, which leave first, in the order they were made, at the next chance.
#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

#include "plugin/knob_edit.h"
#include "plugin/sequence_edit.h"
#include "rt/spsc_ring.h"

namespace plugin {

// What the rings hold: a second of frantic turning, and of frantic clicking, between two blocks.
inline constexpr std::size_t kKnobEditRoom = 1024;
inline constexpr std::size_t kPatternEditRoom = 256;

template <typename Edit>
class EditQueue {
public:
    explicit EditQueue(std::size_t room) : ring(room) { waiting.reserve(64); }

    // Main thread: the edit waits for the next send.
    void post(const Edit& edit) { waiting.push_back(edit); }
    // Main thread: what waits, oldest first, as much as the ring has room for; how many went.
    std::size_t send() {
        std::size_t sent = 0;
        while (sent < waiting.size() && ring.push(waiting[sent]))
            ++sent;
        waiting.erase(waiting.begin(), waiting.begin() + std::ptrdiff_t(sent));
        return sent;
    }
    bool empty() const { return waiting.empty(); }

    // The playing side: the oldest edit sent. Real-time.
    bool take(Edit& edit) { return ring.pop(edit); }

private:
    rt::SpscRing<Edit> ring;
    std::vector<Edit> waiting;
};

}  // namespace plugin
