/*
 * Replaces the global operator new and delete with versions built on the C allocator, and counts
 * allocations made while the calling thread's flag is up. The flag belongs to one thread, but the
 * total is shared by all and is not reset, so a test compares the total before and after the
 * stretch it measures. The forms of new go through two helpers whose memory std::free can release,
 * which lets the forms of delete be alike.
 */
#include "tests/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

thread_local bool gCounting = false;
std::atomic<std::size_t> gAllocations{0};

void* allocate(std::size_t size) {
    // Counted before the attempt, so a failed allocation counts as well.
    if (gCounting) gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc may answer a size of 0 with null, which the throwing forms would take for exhausted
    // memory; one byte avoids that.
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    if (gCounting) gAllocations.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(alignment);
    // Rounds the size up to a multiple of the alignment, as aligned_alloc expects: 100 bytes
    // aligned to 64 become 163 / 64 * 64 = 128.
    return std::aligned_alloc(align, (size + align - 1) / align * align);
}

}  // namespace

namespace probe {

void countAllocationsOnThisThread(bool on) {
    gCounting = on;
}

std::size_t countedAllocations() {
    return gAllocations.load();
}

}  // namespace probe

void* operator new(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
// The nothrow forms hand a failure back as null instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* p = allocateAligned(size, alignment)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    if (void* p = allocateAligned(size, alignment)) return p;
    throw std::bad_alloc();
}
// An over-aligned object made with nothrow (a plugin instance the host's factory makes) must come
// from here as well: its delete is one of those below.
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAligned(size, alignment);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
