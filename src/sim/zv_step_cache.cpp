#include "sim/zv_step_cache.hpp"

#include <cstring>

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
}
