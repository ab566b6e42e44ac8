#pragma once
// A fixed-size single-producer single-consumer queue: the main thread pushes,
// the mixing thread pops, neither waits nor allocates. A push into a full queue
// fails and the caller drops the item.
#include <array>
#include <atomic>
#include <cstddef>

template <class T, size_t N>
class ZVSpscQueue {
    static_assert((N & (N - 1)) == 0, "N is a power of two");

public:
    bool push(const T& item) {
        const size_t head = _head.load(std::memory_order_relaxed);
        if (head - _tail.load(std::memory_order_acquire) == N) return false;
        _items[head & (N - 1)] = item;
        _head.store(head + 1, std::memory_order_release);
        return true;
    }
    bool pop(T& out) {
        const size_t tail = _tail.load(std::memory_order_relaxed);
        if (tail == _head.load(std::memory_order_acquire)) return false;
        out = _items[tail & (N - 1)];
        _tail.store(tail + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<T, N> _items{};
    alignas(64) std::atomic<size_t> _head{0};
    alignas(64) std::atomic<size_t> _tail{0};
};
