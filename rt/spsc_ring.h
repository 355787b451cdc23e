// A lock-free ring for one producer thread and one consumer thread. The storage is allocated once
// by the constructor; push and pop never allocate, lock or wait, so a real-time thread may be
// either side. Items are copied in and out as plain values.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace rt {

template <typename T>
class SpscRing {
    static_assert(std::is_trivially_copyable_v<T>, "items cross threads as plain bytes");

public:
    // Room for at least minimumCapacity items (rounded up to a power of two).
    explicit SpscRing(std::size_t minimumCapacity)
        : mask(roundUp(minimumCapacity) - 1), items(std::make_unique<T[]>(mask + 1)) {}
    SpscRing(const SpscRing&) = delete;
    SpscRing& operator=(const SpscRing&) = delete;

    std::size_t capacity() const { return mask + 1; }

    // Producer side. Copies as many of the items as fit and returns that number.
    std::size_t push(const T* source, std::size_t count) noexcept {
        const std::size_t tail = writeIndex.load(std::memory_order_relaxed);
        const std::size_t head = readIndex.load(std::memory_order_acquire);
        const std::size_t n = std::min(count, capacity() - (tail - head));
        copyIn(tail, source, n);
        writeIndex.store(tail + n, std::memory_order_release);
        return n;
    }
    bool push(const T& item) noexcept { return push(&item, 1) == 1; }

    // Consumer side. Moves up to count items out and returns how many.
    std::size_t pop(T* destination, std::size_t count) noexcept {
        const std::size_t head = readIndex.load(std::memory_order_relaxed);
        const std::size_t tail = writeIndex.load(std::memory_order_acquire);
        const std::size_t n = std::min(count, tail - head);
        copyOut(head, destination, n);
        readIndex.store(head + n, std::memory_order_release);
        return n;
    }
    bool pop(T& item) noexcept { return pop(&item, 1) == 1; }

    // Items waiting; exact on the consumer side, a lower bound of the room on the producer side.
    std::size_t size() const noexcept {
        return writeIndex.load(std::memory_order_acquire) -
               readIndex.load(std::memory_order_acquire);
    }

private:
    static std::size_t roundUp(std::size_t n) {
        std::size_t power = 1;
        while (power < n)
            power <<= 1;
        return power;
    }
    void copyIn(std::size_t at, const T* source, std::size_t n) noexcept {
        const std::size_t start = at & mask;
        const std::size_t first = std::min(n, capacity() - start);
        std::copy(source, source + first, items.get() + start);
        std::copy(source + first, source + n, items.get());
    }
    void copyOut(std::size_t at, T* destination, std::size_t n) const noexcept {
        const std::size_t start = at & mask;
        const std::size_t first = std::min(n, capacity() - start);
        std::copy(items.get() + start, items.get() + start + first, destination);
        std::copy(items.get(), items.get() + (n - first), destination + first);
    }

    const std::size_t mask;
    std::unique_ptr<T[]> items;
    // Free-running counts; their difference is the fill. Apart, so the two sides do not share a
    // cache line.
    alignas(64) std::atomic<std::size_t> writeIndex{0};
    alignas(64) std::atomic<std::size_t> readIndex{0};
};

}  // namespace rt
