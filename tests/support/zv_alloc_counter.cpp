/*
 * Replaces the program's global operator new and delete so that heap allocations can be counted.
 * Each form of new goes through allocate or allocate_aligned, which add to one running total while
 * at least one ZVAllocCounter is alive. The total is never reset: a counter remembers its value at
 * construction and reports the difference, so counters may nest or overlap.
 */
#include "support/zv_alloc_counter.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// The number of live counters rather than a flag, so the end of an inner one leaves an outer one
// counting.
std::atomic<int> g_armed{0};
std::atomic<long> g_allocations{0};

// Counts the request before malloc, so a failed one counts too. Zero bytes become one because
// malloc(0) may return null, which or_throw would turn into bad_alloc.
void* allocate(std::size_t size) noexcept {
    if (g_armed.load(std::memory_order_relaxed) > 0) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

void* allocate_aligned(std::size_t size, std::align_val_t align) noexcept {
    if (g_armed.load(std::memory_order_relaxed) > 0) g_allocations.fetch_add(1, std::memory_order_relaxed);
    // With size 20 and alignment 16, rounded is 35 / 16 * 16 = 32; size 0 gives 16.
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc wants a non-zero size that is a multiple of the alignment.
    const std::size_t rounded = size == 0 ? a : (size + a - 1) / a * a;
    return std::aligned_alloc(a, rounded);
}

void* or_throw(void* p) {
    if (!p) throw std::bad_alloc();
    return p;
}
} // namespace

ZVAllocCounter::ZVAllocCounter() : _start(g_allocations.load()) { g_armed.fetch_add(1); }
ZVAllocCounter::~ZVAllocCounter() { g_armed.fetch_sub(1); }
long ZVAllocCounter::allocations() const { return g_allocations.load() - _start; }

// Every replaceable form, so that no allocation made by a library's own
// operator new (a sanitizer's among them) is freed by ours or the other way.
// g++ cannot see that these pair malloc with free themselves.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t n) { return or_throw(allocate(n)); }
void* operator new[](std::size_t n) { return or_throw(allocate(n)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return or_throw(allocate_aligned(n, a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return or_throw(allocate_aligned(n, a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate_aligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate_aligned(n, a);
}
// Memory from malloc and from aligned_alloc both goes back through free, so the forms below ignore
// size and alignment; null is a no-op.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
