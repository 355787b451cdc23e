// The latest value from one writer thread to one reader thread, without either waiting: the writer
// fills a back copy and swaps it with the middle one; the reader swaps the middle one for its front
// copy when a newer one is there. Neither side ever sees a copy the other is using, and the reader
// always gets the newest whole value published. Three copies are allocated once, at construction.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace rt {

template <typename T>
class TripleBuffer {
    static_assert(std::is_trivially_copyable_v<T>, "values cross threads as plain bytes");

public:
    TripleBuffer() : copies(std::make_unique<T[]>(3)) {}
    TripleBuffer(const TripleBuffer&) = delete;
    TripleBuffer& operator=(const TripleBuffer&) = delete;

    // Writer side: the copy to fill, then publish it.
    T& back() noexcept { return copies[backIndex]; }
    void publish() noexcept {
        const std::uint32_t previous =
            middle.exchange(backIndex | kFresh, std::memory_order_acq_rel);
        backIndex = previous & kIndexMask;
    }

    // Reader side: takes the newest published copy when there is one; true when it was new.
    bool refresh() noexcept {
        if ((middle.load(std::memory_order_relaxed) & kFresh) == 0) return false;
        const std::uint32_t previous = middle.exchange(frontIndex, std::memory_order_acq_rel);
        frontIndex = previous & kIndexMask;
        return true;
    }
    // The reader's copy: what was newest at the last refresh (a value-initialised T before any).
    const T& front() const noexcept { return copies[frontIndex]; }

private:
    static constexpr std::uint32_t kIndexMask = 3;
    static constexpr std::uint32_t kFresh = 4;

    std::unique_ptr<T[]> copies;
    std::uint32_t backIndex = 0;  // the writer's alone
    alignas(64) std::atomic<std::uint32_t> middle{1};
    alignas(64) std::uint32_t frontIndex = 2;  // the reader's alone
};

}  // namespace rt
