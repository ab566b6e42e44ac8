#pragma once
#include <cstdint>
// Monotonic time in seconds, from an arbitrary origin fixed at first use.
class ZVClock {
public:
    static double now();
    static int64_t now_ms();
};
