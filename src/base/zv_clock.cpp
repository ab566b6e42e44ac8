/*
 * Measures time on a steady clock that does not run backwards; both readings subtract one shared
 * origin, fixed by the first call, which reads about zero.
 */
#include "base/zv_clock.hpp"

#include <chrono>

namespace {
std::chrono::steady_clock::time_point origin() {
    static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    return start;
}
} // namespace

double ZVClock::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin()).count();
}

int64_t ZVClock::now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - origin())
        .count();
}
