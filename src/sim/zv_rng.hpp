#pragma once
// The 13-17-5 xorshift32 generator behind every seeded choice. The word is kept
// in a signed 64-bit integer and masked, so every platform computes the same
// sequence; the number of draws is part of the behaviour.
#include <cstdint>

class ZVRng {
public:
    static constexpr int64_t MASK = 4294967295LL;

    int64_t state = 1;

    explicit ZVRng(int64_t seed = 1) { set_seed(seed); }

    void set_seed(int64_t seed) {
        state = seed & MASK;
        if (state == 0) state = 2654435769LL;
    }
    // 1 ... 4294967295: the new state.
    int64_t next() {
        int64_t x = state;
        x = x ^ ((x << 13) & MASK);
        x = x ^ lsr(x, 17);
        x = x ^ ((x << 5) & MASK);
        x = x & MASK;
        state = x;
        return x;
    }
    // (0, 1)
    double next_float() { return static_cast<double>(next()) / 4294967296.0; }
    // Inclusive bounds; a one-value (or empty) range returns from and draws nothing.
    int64_t next_range(int64_t from, int64_t to) {
        if (to <= from) return from;
        int64_t span = to - from + 1;
        return from + next() % span;
    }
    ZVRng clone() const {
        ZVRng r;
        r.state = state;
        return r;
    }
    // Logical right shift of a 64-bit value.
    static int64_t lsr(int64_t x, int64_t k) {
        if (k <= 0) return x;
        if (k >= 64) return 0;
        return static_cast<int64_t>(static_cast<uint64_t>(x) >> k);
    }
};
