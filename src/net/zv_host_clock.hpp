#pragma once
// The time the dedicated host runs by: a monotonic clock it can sleep on and
// the UTC time for its status lines. Tests drive their own instead of waiting.
#include <cstdint>

class ZVHostClock {
public:
    virtual ~ZVHostClock() = default;
    // Monotonic nanoseconds from an arbitrary origin.
    virtual int64_t now_ns() = 0;
    // Returns at once when that time has already passed.
    virtual void sleep_until_ns(int64_t at_ns) = 0;
    // Seconds since the Unix epoch.
    virtual int64_t utc_seconds() = 0;

    // The machine's steady and system clocks. Stateless, shared by everyone.
    static ZVHostClock& system();
};

// Moves only when told to: sleeping jumps straight to the wake-up time.
class ZVDrivenClock : public ZVHostClock {
public:
    int64_t now = 0;
    int64_t utc = 0;
    int64_t sleeps = 0;

    int64_t now_ns() override { return now; }
    void sleep_until_ns(int64_t at_ns) override {
        ++sleeps;
        if (at_ns > now) now = at_ns;
    }
    int64_t utc_seconds() override { return utc; }

    void advance_ns(int64_t ns) { now += ns; }
    void advance_seconds(double seconds) { now += static_cast<int64_t>(seconds * 1e9); }
};
