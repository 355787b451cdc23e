// Edits an editor made that wait on the host's main thread for room in the ring to the thread that
// plays: they leave in the order they were made, as many as the ring takes at a time, and the rest
// wait for the next tick.
#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

namespace plugin {

template <typename Edit>
class WaitingEdits {
public:
    WaitingEdits() { waiting.reserve(64); }

    void add(const Edit& edit) { waiting.push_back(edit); }
    template <typename Range>
    void addAll(const Range& edits) {
        waiting.insert(waiting.end(), std::begin(edits), std::end(edits));
    }

    // Offers the edits in order to send, which returns false when it has no room; returns how
    // many were sent.
    template <typename Send>
    std::size_t sendInOrder(Send&& send) {
        std::size_t sent = 0;
        while (sent < waiting.size() && send(waiting[sent]))
            ++sent;
        waiting.erase(waiting.begin(), waiting.begin() + std::ptrdiff_t(sent));
        return sent;
    }

    bool empty() const { return waiting.empty(); }

private:
    std::vector<Edit> waiting;
};

}  // namespace plugin
