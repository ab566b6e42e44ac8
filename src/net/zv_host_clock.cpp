/*
 * Implements the host's real clock: deadlines run on the steady clock, so setting the machine's
 * date cannot move them.
 */
#include "net/zv_host_clock.hpp"

#include <chrono>
#include <thread>

namespace {
class ZVSystemClock final : public ZVHostClock {
public:
    int64_t now_ns() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void sleep_until_ns(int64_t at_ns) override {
        // The count must come from now_ns(), whose origin this time point shares.
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(at_ns)));
    }
    int64_t utc_seconds() override {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
};
} // namespace

ZVHostClock& ZVHostClock::system() {
    // Built on the first call.
    static ZVSystemClock clock;
    return clock;
}
