/*
 * Replaces the C allocation entry points with versions that call glibc's __libc_ functions and,
 * while counting is on, add or subtract each block's usable size, which can exceed the size asked
 * for. The sums go into a shared running total that lifts a peak mark. start() zeroes both figures
 * before turning counting on, current() reads the total, and stop() turns counting off and returns
 * the peak. The counters are relaxed atomics, so allocations on any thread move the same figures.
 */
#include "countingallocator.h"

#include <atomic>
#include <cerrno>
#include <malloc.h>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

std::atomic<bool> counting{false};
std::atomic<std::ptrdiff_t> used{0};
std::atomic<std::ptrdiff_t> peak{0};

void add(std::ptrdiff_t bytes) {
    // fetch_add returns the total before the addition, so adding bytes again gives the new total.
    // The loop retries only while that total still beats the peak, because a failed exchange
    // reloads highest. Example: used 100 plus 50 gives 150, raising a peak of 120 to 150.
    const auto now = used.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    auto highest = peak.load(std::memory_order_relaxed);
    while (now > highest && !peak.compare_exchange_weak(highest, now, std::memory_order_relaxed)) {
    }
}

std::ptrdiff_t sizeOf(void* pointer) {
    return pointer ? static_cast<std::ptrdiff_t>(malloc_usable_size(pointer)) : 0;
}

void taken(void* pointer) {
    if (pointer && counting.load(std::memory_order_relaxed))
        add(sizeOf(pointer));
}

void given(void* pointer) {
    if (pointer && counting.load(std::memory_order_relaxed))
        used.fetch_sub(sizeOf(pointer), std::memory_order_relaxed);
}

} // namespace

namespace countingallocator {

void start() {
    used = 0;
    peak = 0;
    counting = true;
}

std::size_t stop() {
    counting = false;
    return static_cast<std::size_t>(peak.load());
}

std::ptrdiff_t current() {
    return used.load();
}

} // namespace countingallocator

extern "C" {

void* malloc(std::size_t size) {
    void* pointer = __libc_malloc(size);
    taken(pointer);
    return pointer;
}

void* calloc(std::size_t count, std::size_t size) {
    void* pointer = __libc_calloc(count, size);
    taken(pointer);
    return pointer;
}

void* realloc(void* pointer, std::size_t size) {
    const bool isCounting = counting.load(std::memory_order_relaxed);
    const std::ptrdiff_t before = isCounting ? sizeOf(pointer) : 0;
    void* moved = __libc_realloc(pointer, size);
    // A failed realloc with a nonzero size leaves the old block as it was, so nothing changes. A
    // size of 0 goes on, so the freed old block is subtracted.
    if (!isCounting || (!moved && size != 0))
        return moved;
    if (moved != pointer) {
        // A moved block existed beside the old one for the copy.
        add(sizeOf(moved));
        used.fetch_sub(before, std::memory_order_relaxed);
    } else {
        // Grown in place, only the difference counts: 64 usable bytes grown to 128 adds 64.
        add(sizeOf(moved) - before);
    }
    return moved;
}

void free(void* pointer) {
    given(pointer);
    __libc_free(pointer);
}

void* memalign(std::size_t alignment, std::size_t size) {
    void* pointer = __libc_memalign(alignment, size);
    taken(pointer);
    return pointer;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    void* pointer = memalign(alignment, size);
    if (!pointer)
        return ENOMEM;
    *out = pointer;
    return 0;
}

} // extern "C"
