#pragma once
// Heap allocations counted while a ZVAllocCounter is alive, in every thread.
// A test program that uses it compiles tests/support/zv_alloc_counter.cpp,
// which replaces the global operator new and delete (every variant, aligned
// and non-throwing ones included) for the whole program: one per program.

class ZVAllocCounter {
public:
    ZVAllocCounter();
    ~ZVAllocCounter();
    ZVAllocCounter(const ZVAllocCounter&) = delete;
    ZVAllocCounter& operator=(const ZVAllocCounter&) = delete;

    // Allocations since this counter started.
    long allocations() const;

private:
    long _start;
};
