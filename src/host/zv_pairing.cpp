/*
 * Picks two or four queue entries to seat together. Both searches take one settled entry as
 * anchor, then scan the whole queue for the entries nearest to it that the tolerance admits. The
 * results are indices into the queue with the anchor first, and come back empty when too few
 * entries qualify.
 */
#include "host/zv_pairing.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

double ZVPairing::tolerance_ms(int64_t wait) {
    if (wait >= PATIENCE_TICKS) return std::numeric_limits<double>::infinity();
    // A wait of 90 ticks gives 25 + 1.5 × 40 = 85 ms.
    return LATENCY_TOLERANCE_MS + (static_cast<double>(wait) / 60.0) * LATENCY_TOLERANCE_GROWTH;
}

std::optional<size_t> ZVPairing::_anchor(std::span<const int64_t> waits, size_t count) {
    std::optional<size_t> anchor;
    for (size_t i = 0; i < count; ++i) {
        if (waits[i] < LATENCY_SETTLE_TICKS) continue;
        if (!anchor || waits[i] > waits[*anchor]) anchor = i;
    }
    return anchor;
}

bool ZVPairing::_within(std::span<const double> rtt_ms, std::span<const int64_t> waits, size_t a, size_t i) {
    if (i == a || waits[i] < LATENCY_SETTLE_TICKS) return false;
    // The anchor has waited at least as long as any other settled entry, so its tolerance decides:
    // an entry that has just settled can join a patient anchor far beyond its own 45 ms.
    const double limit = std::max(tolerance_ms(waits[i]), tolerance_ms(waits[a]));
    return !(std::fabs(rtt_ms[i] - rtt_ms[a]) > limit);
}

std::optional<ZVPairing::Pair> ZVPairing::best_pair(std::span<const double> rtt_ms,
                                                    std::span<const int64_t> waits) {
    // Entries without a counterpart in the other list are ignored, which keeps every index valid
    // in both.
    const size_t count = std::min(rtt_ms.size(), waits.size());
    if (count < 2) return std::nullopt;
    const std::optional<size_t> anchor = _anchor(waits, count);
    if (!anchor) return std::nullopt;
    std::optional<size_t> best;
    double best_diff = 0.0;
    for (size_t i = 0; i < count; ++i) {
        if (!_within(rtt_ms, waits, *anchor, i)) continue;
        const double diff = std::fabs(rtt_ms[i] - rtt_ms[*anchor]);
        if (!best || diff < best_diff) {
            best = i;
            best_diff = diff;
        }
    }
    if (!best) return std::nullopt;
    return Pair{*anchor, *best};
}

std::optional<ZVPairing::Four> ZVPairing::best_four(std::span<const double> rtt_ms,
                                                    std::span<const int64_t> waits) {
    const size_t count = std::min(rtt_ms.size(), waits.size());
    if (count < 4) return std::nullopt;
    const std::optional<size_t> anchor = _anchor(waits, count);
    if (!anchor) return std::nullopt;
    // The three closest, kept in order while scanning in queue order: a
    // strictly smaller difference moves ahead, an equal one stays behind.
    std::array<size_t, 3> near{};
    std::array<double, 3> diff{};
    size_t found = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!_within(rtt_ms, waits, *anchor, i)) continue;
        const double d = std::fabs(rtt_ms[i] - rtt_ms[*anchor]);
        // Starts behind the entries kept so far and walks forward past the larger differences.
        size_t at = std::min<size_t>(found, 3);
        while (at > 0 && d < diff[at - 1]) --at;
        if (at >= 3) continue;
        // Shifts from the back so that nothing is overwritten before it is copied; with three
        // kept, the farthest drops out.
        for (size_t k = 2; k > at; --k) {
            near[k] = near[k - 1];
            diff[k] = diff[k - 1];
        }
        near[at] = i;
        diff[at] = d;
        if (found < 3) ++found;
    }
    if (found < 3) return std::nullopt;
    return Four{*anchor, near[0], near[1], near[2]};
}
