#pragma once
// Who plays whom in a queue: waiting players are matched by similar
// round-trip time, with a tolerance that grows the longer they wait. Pure
// functions over two parallel lists (round-trip times in milliseconds, waits
// in host ticks), in queue order.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

class ZVPairing {
public:
    // Tolerance on the round-trip difference at the start of a wait.
    static constexpr double LATENCY_TOLERANCE_MS = 25.0;
    // Milliseconds added per second waited.
    static constexpr double LATENCY_TOLERANCE_GROWTH = 40.0;
    // From this wait on, any difference is accepted.
    static constexpr int64_t PATIENCE_TICKS = 6 * 60;
    // Nobody is paired before waiting this long: its round-trip time settles.
    static constexpr int64_t LATENCY_SETTLE_TICKS = 30;

    using Pair = std::array<size_t, 2>;
    using Four = std::array<size_t, 4>;

    // 25 + (wait / 60) x 40 ms; infinite from PATIENCE_TICKS.
    static double tolerance_ms(int64_t wait);
    // The longest-waiting settled entry (seat 0) and the settled entry
    // closest to it in round-trip time within the larger of their two
    // tolerances (seat 1). Earlier entries win ties.
    static std::optional<Pair> best_pair(std::span<const double> rtt_ms, std::span<const int64_t> waits);
    // The same anchor followed by the three closest settled entries within
    // tolerance, closest first; equal differences keep queue order.
    static std::optional<Four> best_four(std::span<const double> rtt_ms, std::span<const int64_t> waits);

private:
    // The entry with the longest wait among the settled ones, the earlier on
    // equal waits.
    static std::optional<size_t> _anchor(std::span<const int64_t> waits, size_t count);
    // Whether entry i may sit with the anchor a.
    static bool _within(std::span<const double> rtt_ms, std::span<const int64_t> waits, size_t a, size_t i);
};
