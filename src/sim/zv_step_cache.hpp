#pragma once
// What the step derives from the tuning and the sides' radii alone (contact
// distances, target bounds, the substep length), kept with the match and rebuilt only when one of the values
// it was derived from changed. Each value is computed by the same operations on the same operands as at its
// point of use, so a cached value has the same bits as a fresh one. The keys are those values' bits alone,
// not the records holding them: a clone, or a record replaced by one with the same values, keeps what was
// derived. Derived data, never part of the match: no fingerprint or record reads it.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "sim/zv_config.hpp"

class ZVState;
struct ZVSide;

namespace zvcache {
// Bitwise equality: -0.0 and 0.0 differ, a NaN equals its own bits.
inline uint64_t bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
inline bool same_bits(double a, double b) { return bits(a) == bits(b); }

// The substep count of the step: the quotient of the fastest travel by the
// reach, rounded up into 1 ... MAX_SUBSTEPS. A zero or negative reach (an
// unsanitised tuning) makes the quotient infinite, NaN or negative: the cap
// for +infinity, a single substep otherwise.
inline double substep_quotient(double fastest2, double reach) {
    double travel = std::sqrt(fastest2) * ZVConfig::DT;
    return travel / reach;
}
inline int64_t substeps_of_quotient(double q) {
    if (!(q > 0.0)) return 1;
    if (!(q < static_cast<double>(ZVConfig::MAX_SUBSTEPS))) return ZVConfig::MAX_SUBSTEPS;
    // ceil by hand: exact for 0 <= q < 16, and no library call on baseline x86-64.
    int64_t count = static_cast<int64_t>(q);
    if (static_cast<double>(count) < q) count += 1;
    return count < 1 ? 1 : count;
}
} // namespace zvcache

class ZVStepCache {
public:
    // Seats beyond this are derived afresh at each use (matches have two or four).
    static constexpr int64_t SEATS = 8;

    // --- derived --------------------------------------------------------------
    double rail_limit = 0.0; // half_w - puck_r
    double end_guard = 0.0;  // min(half_h - puck_r, half_h)
    // min(puck_r, smallest mallet_r) * 0.5: the travel one substep may cover
    double substep_reach = 0.0;
    // With a positive, finite reach the quotient is a non-decreasing function
    // of the squared speed (a root, a product and a quotient by positive
    // numbers, each correctly rounded), so the count is a lookup:
    // substep_bound[k] is the largest squared speed whose quotient is at most
    // k, and the count is 1 + the number of bounds below the squared speed.
    bool substep_bounded = false;
    double substep_bound[ZVConfig::MAX_SUBSTEPS] = {}; // [1 ... MAX_SUBSTEPS - 1]
    // The count for a squared speed, as zvcache::substeps_of_quotient gives it.
    int64_t substeps(double fastest2) const {
        if (!substep_bounded)
            return zvcache::substeps_of_quotient(zvcache::substep_quotient(fastest2, substep_reach));
        // Counts are small: a scan from the bottom, the bounds ascending.
        int64_t n = 1;
        while (n < ZVConfig::MAX_SUBSTEPS && fastest2 > substep_bound[n]) ++n;
        return n;
    }
    bool any_charge_gain = false;
    // Seats whose values below are kept: the seat count when it is at most
    // SEATS and every seat has its own side, 0 otherwise.
    int64_t kept_seats = 0;
    double rsum[SEATS] = {};  // puck_r + mallet_r
    double rsum2[SEATS] = {}; // rsum * rsum
    // ZVSim::clamp_target_x / clamp_target_y's bounds for each seat
    double target_x_lo[SEATS] = {}, target_x_hi[SEATS] = {};
    double target_y_lo[SEATS] = {}, target_y_hi[SEATS] = {};

    // Brings the derived values up to date with the state's tuning and sides.
    // With more than SEATS seats, or fewer sides than seats, they are derived
    // afresh every time.
    void refresh(const ZVState& s); // inline, in zv_step_context.hpp

private:
    // --- what they were derived from ------------------------------------------
    int64_t _seats = -1;     // the state's seat count
    int64_t _side_count = 0; // its number of side records
    double _half_w = 0.0, _half_h = 0.0, _puck_r = 0.0;
    double _mallet_r[SEATS] = {};
    double _charge_gain[SEATS] = {};

    bool _matches(const ZVState& s) const;
    void _derive(const ZVState& s);
    void _bound_substeps();
};
