#include "sim/zv_step_cache.hpp"

#include <cstring>
#include <limits>

#include "sim/zv_num.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"

// The same operations, in the same order, as the uses they stand for.
void ZVStepCache::_derive(const ZVState& s) {
    const ZVTuning& t = *s.tuning;
    const int64_t seats = s.player_count();
    const int64_t side_count = static_cast<int64_t>(s.sides.size());
    const bool kept = seats <= SEATS && side_count >= seats;
    _seats = kept ? seats : -1; // -1 matches no state: derived afresh each time
    _side_count = side_count;
    kept_seats = kept ? seats : 0;
    _half_w = t.half_w;
    _half_h = t.half_h;
    _puck_r = t.puck_r;
    rail_limit = t.half_w - t.puck_r;
    end_guard = t.half_h - t.puck_r;
    if (!(end_guard <= t.half_h)) end_guard = t.half_h;
    any_charge_gain = false;
    double smallest = s.side(0).mallet_r;
    for (int64_t p = 0; p < seats; ++p) {
        const ZVSide& side = s.side(p);
        if (side.charge_gain > 0.0) any_charge_gain = true;
        smallest = zvnum::min(smallest, side.mallet_r);
        if (p >= SEATS) continue;
        _mallet_r[p] = side.mallet_r;
        _charge_gain[p] = side.charge_gain;
        rsum[p] = t.puck_r + side.mallet_r;
        rsum2[p] = rsum[p] * rsum[p];
        target_x_lo[p] = -t.half_w + side.mallet_r;
        target_x_hi[p] = t.half_w - side.mallet_r;
        double mid = t.puck_r + side.mallet_r + ZVSim::MID_EPS;
        if (ZVState::team_of(p) == 0) {
            target_y_lo[p] = -t.half_h + side.mallet_r;
            target_y_hi[p] = -mid;
        } else {
            target_y_lo[p] = mid;
            target_y_hi[p] = t.half_h - side.mallet_r;
        }
    }
    substep_reach = zvnum::min(t.puck_r, smallest) * 0.5;
    // Values that are not kept are derived every step: the direct quotient
    // costs less there than the bounds would.
    substep_bounded = false;
    if (kept) _bound_substeps();
}

// For each k the largest squared speed whose quotient is at most k, by
// bisection over the ordered bits of the non-negative doubles: the quotient of
// 0 is 0, that of +infinity is +infinity.
void ZVStepCache::_bound_substeps() {
    if (!(substep_reach > 0.0 && substep_reach < std::numeric_limits<double>::infinity())) return;
    const uint64_t infinity = zvcache::bits(std::numeric_limits<double>::infinity());
    for (int64_t k = 1; k < ZVConfig::MAX_SUBSTEPS; ++k) {
        uint64_t lo = 0, hi = infinity; // quotient(lo) <= k < quotient(hi)
        // The bound is within a few roundings of (k * reach / DT)²: a narrow
        // bracket around it, where it holds, saves most of the halvings.
        double guess = static_cast<double>(k) * substep_reach / ZVConfig::DT;
        guess *= guess;
        double below = guess * (1.0 - 1e-12), above = guess * (1.0 + 1e-12);
        if (below > 0.0 && zvcache::substep_quotient(below, substep_reach) <= static_cast<double>(k))
            lo = zvcache::bits(below);
        if (above < std::numeric_limits<double>::infinity() &&
            zvcache::substep_quotient(above, substep_reach) > static_cast<double>(k))
            hi = zvcache::bits(above);
        while (hi - lo > 1) {
            uint64_t mid = lo + (hi - lo) / 2;
            double f;
            std::memcpy(&f, &mid, sizeof f);
            if (zvcache::substep_quotient(f, substep_reach) <= static_cast<double>(k))
                lo = mid;
            else
                hi = mid;
        }
        std::memcpy(&substep_bound[k], &lo, sizeof lo);
    }
    substep_bounded = true;
}
