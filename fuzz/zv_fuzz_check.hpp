#pragma once
// Invariant checks for the fuzz targets. A broken invariant stops the run the
// way a crash does, so libFuzzer keeps the input that broke it.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <span>

#define ZV_FUZZ_CHECK(cond)                                                                                  \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "fuzz: %s:%d: invariant broken: %s\n", __FILE__, __LINE__, #cond);          \
            __builtin_trap();                                                                                \
        }                                                                                                    \
    } while (0)

namespace zvfuzz {
// Bit for bit: tells -0.0 from 0.0 and compares NaNs by payload.
inline bool same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

inline bool same(std::span<const double> a, std::span<const double> b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i])) return false;
    return true;
}
} // namespace zvfuzz
