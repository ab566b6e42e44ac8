#pragma once
// What the step derives from the tuning and the sides' radii alone (contact
// distances, target bounds, the substep length), kept with the match and rebuilt only when one of the values
// it was derived from changed. Each value is computed by the same operations on the same operands as at its
// point of use, so a cached value has the same bits as a fresh one. The keys are those values' bits alone,
// not the records holding them: a clone, or a record replaced by one with the same values, keeps what was
// derived. Derived data, never part of the match: no fingerprint or record reads it.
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
};
