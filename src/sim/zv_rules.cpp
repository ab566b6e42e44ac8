/*
 * Turns per-seat powers and tuning fields into forces, speed ceilings, bounce factors and goal
 * effects on the shared state. Timed effects are stored as ticks, such as slow_until and
 * ice_until, and compared with s.tick, which the step advances last. When a goal falls, rewound is
 * asked first, then goal_points prices it, and on_goal runs once the score is added. Seats are
 * read through side(p), with team 0 defending negative y.
 */
#include "sim/zv_rules.hpp"

#include <cmath>

#include "sim/zv_num.hpp"
#include "sim/zv_state.hpp"

// A puck exactly on the centre line is in neither half, so no home damping applies there.
bool ZVRules::puck_in_half_of(const ZVState& s, int64_t seat) {
    return ZVState::team_of(seat) == 0 ? s.puck_y < 0.0 : s.puck_y > 0.0;
}

bool ZVRules::puck_comes_toward(const ZVState& s, int64_t seat) {
    return ZVState::team_of(seat) == 0 ? s.puck_vy < 0.0 : s.puck_vy > 0.0;
}

// Restarts the window that rewinds, quick goals and pulses measure from. The tick still advances
// after this call, so the first played tick is 1 after the serve.
void ZVRules::on_play_resumed(ZVState& s) { s.serve_tick = s.tick; }

void ZVRules::attract(ZVState& s) {
    const ZVTuning& t = *s.tuning;
    int64_t n = s.player_count();
    for (int64_t p = 0; p < n; ++p) {
        const ZVSide& side = s.side(p);
        double m = side.magnet;
        if (!(m > 0.0)) continue;
        const double* mallet = &s.mallets[static_cast<size_t>(p) * 4];
        double dx = mallet[0] - s.puck_x;
        double dy = mallet[1] - s.puck_y;
        double dist = std::sqrt(dx * dx + dy * dy);
        double reach = MAGNET_REACH * (t.puck_r + side.mallet_r);
        // Zero distance has no direction and would divide by zero below.
        if (dist <= 0.0 || dist >= reach) continue;
        // The pull fades linearly to nothing at the reach: a magnet of 2.0 at half the reach adds
        // 2.0 * DT * 0.5 to the velocity.
        double pull = m * ZVConfig::DT * (1.0 - dist / reach);
        s.puck_vx += dx / dist * pull;
        s.puck_vy += dy / dist * pull;
    }
}

// The factors compound: approach_speed 1.5 while slowed gives 1.5 * 0.6 = 0.9 of the ceiling. The
// step skips this call when neither applies, so a new factor here needs that condition widened
// too.
double ZVRules::mallet_ceiling(const ZVState& s, int64_t seat, double ceiling) {
    const ZVSide& side = s.side(seat);
    if (side.approach_speed != 1.0 && puck_comes_toward(s, seat)) ceiling *= side.approach_speed;
    if (s.tick < s.slow_until[static_cast<size_t>(seat)]) ceiling *= SLOWED;
    return ceiling;
}

double ZVRules::rail_factor(const ZVState& s) {
    double k = 1.0;
    int64_t half = s.puck_y < 0.0 ? 0 : 1;
    int64_t n = s.player_count();
    for (int64_t p = 0; p < n; ++p) {
        const ZVSide& side = s.side(p);
        // Every seat contributes, so own_wall 0.5 on one side and foe_wall 1.2 on the other
        // multiply to 0.6.
        k *= ZVState::team_of(p) == half ? side.own_wall : side.foe_wall;
    }
    if (s.last_touch >= 0) k *= s.side(s.last_touch).wall_boost;
    return k;
}

double ZVRules::on_hit(ZVState& s, int64_t seat, bool striking) {
    double factor = 1.0;
    const ZVSide& side = s.side(seat);
    int64_t n = s.player_count();
    int64_t team = ZVState::team_of(seat);
    if (striking && side.counter_boost != 1.0) {
        for (int64_t q = 0; q < n; ++q) {
            if (ZVState::team_of(q) == team) continue;
            // Inclusive: at tick 100 a foe's hit at tick 91 still counts. One recent foe is
            // enough, and several do not stack.
            if (s.tick - s.last_hit_tick[static_cast<size_t>(q)] <= COUNTER_TICKS) {
                factor = side.counter_boost;
                break;
            }
        }
    }
    s.last_touch = seat;
    s.last_hit_tick[static_cast<size_t>(seat)] = static_cast<int32_t>(s.tick);
    int64_t lag = zvnum::trunc(side.foe_slow_ticks);
    if (lag > 0) {
        for (int64_t q = 0; q < n; ++q) {
            if (ZVState::team_of(q) == team) continue;
            int32_t& until = s.slow_until[static_cast<size_t>(q)];
            // Taking the later end keeps a short slowing from cutting a longer one. A lag of 30
            // set at tick 100 slows through tick 129.
            until = static_cast<int32_t>(zvnum::max(static_cast<int64_t>(until), s.tick + lag));
        }
    }
    return factor;
}

void ZVRules::on_super(ZVState& s, int64_t seat) {
    int64_t recoil = zvnum::trunc(s.side(seat).super_recoil);
    if (recoil <= 0) return;
    int32_t& until = s.slow_until[static_cast<size_t>(seat)];
    // The arming time is added, so the slowing covers it and the full recoil after it.
    until = static_cast<int32_t>(
        zvnum::max(static_cast<int64_t>(until), s.tick + ZVConfig::SUPER_ARM_TICKS + recoil));
}

// Returns true when the goal is cancelled, at the cost of one rewind. Only the conceding team's
// keeper can pay; rewinds held by its other seats are not consulted.
bool ZVRules::rewound(ZVState& s, int64_t scorer) {
    if (s.tick - s.serve_tick > REWIND_TICKS) return false;
    int64_t conceding = scorer ^ 1;
    int64_t keeper = ZVState::goal_keeper(conceding);
    int32_t& used = s.rewinds_used[static_cast<size_t>(keeper)];
    if (used < zvnum::trunc(s.side(keeper).rewinds)) {
        used += 1;
        s.rewind_event = conceding;
        return true;
    }
    return false;
}

int64_t ZVRules::goal_points(const ZVState& s, int64_t scorer) {
    int64_t n = s.player_count();
    double points = 1.0;
    if (s.tick - s.serve_tick <= QUICK_GOAL_TICKS) {
        for (int64_t p = 0; p < n; ++p)
            if (ZVState::team_of(p) == scorer) points = zvnum::max(points, s.side(p).quick_goal_points);
    }
    double stakes = 1.0;
    // Stakes come from all seats, so the conceding side's stakes raise the goal's worth too.
    for (int64_t p = 0; p < n; ++p) stakes = zvnum::max(stakes, s.side(p).stakes);
    // Points 1.5 with stakes 1.5 make 2.25, which scores 2; 1.5 alone scores 2.
    return zvnum::round_half_away(points * stakes);
}

void ZVRules::on_goal(ZVState& s, int64_t scorer) {
    int64_t n = s.player_count();
    for (int64_t p = 0; p < n; ++p) {
        const ZVSide& side = s.side(p);
        size_t i = static_cast<size_t>(p);
        bool ours = ZVState::team_of(p) == scorer;
        // Conceding empties the gauge of a seat with this field.
        if (side.goal_charge > 0.0)
            s.charges[i] = ours ? zvnum::min(s.charges[i] + side.goal_charge, 1.0) : 0.0;
        if (side.firewall > 0.0 && ZVState::goal_keeper(ZVState::team_of(p)) == p) {
            // With firewall 0.3 the mouth goes 1.0, 0.7, then 0.6, as 0.49 is below the floor.
            // Conceding restores it.
            s.goal_shrink[i] =
                ours ? zvnum::max(s.goal_shrink[i] * (1.0 - side.firewall), FIREWALL_FLOOR) : 1.0;
        }
        if (ours && side.ice_ticks > 0.0) {
            // The pause is added so that the ice is not spent while the puck rests.
            s.ice_until =
                zvnum::max(s.ice_until, s.tick + s.tuning->goal_pause_ticks + zvnum::trunc(side.ice_ticks));
        }
        if (ours && side.pressure > 0.0) s.pressure *= 1.0 + side.pressure;
    }
}

// Needs the scores from before the goal: with a threshold of 3, a goal at 3-3 ends the match, one
// at 2-2 does not.
bool ZVRules::sudden_death(const ZVState& s, int64_t score0_before, int64_t score1_before) {
    int64_t at = s.tuning->sudden_death_at;
    return at > 0 && score0_before == score1_before && score0_before >= at;
}

double ZVRules::damping(const ZVState& s) {
    const ZVTuning& t = *s.tuning;
    double k = t.puck_damping;
    // Scales the loss, not the factor: 0.99 becomes 1 - 0.01 * 0.1 = 0.999.
    if (s.tick < s.ice_until) k = 1.0 - (1.0 - k) * ICE_FRICTION;
    if (t.center_damping != 1.0 && zvnum::abs(s.puck_y) < t.half_h * CENTER_BAND) k *= t.center_damping;
    int64_t n = s.player_count();
    for (int64_t p = 0; p < n; ++p) {
        const ZVSide& side = s.side(p);
        if (side.home_damping != 1.0 && puck_in_half_of(s, p)) k *= side.home_damping;
    }
    return k;
}

void ZVRules::pulse(ZVState& s) {
    int64_t every = s.tuning->pulse_ticks;
    if (every <= 0) return;
    int64_t since = s.tick - s.serve_tick;
    if (since > 0 && since % every == 0) {
        s.puck_vx *= s.tuning->pulse_gain;
        s.puck_vy *= s.tuning->pulse_gain;
    }
}

void ZVRules::clock(ZVState& s) {
    int64_t n = s.player_count();
    for (int64_t p = 0; p < n; ++p) {
        int64_t every = zvnum::trunc(s.side(p).super_clock);
        // Counts match ticks, not ticks since the serve; a multiple that falls in a goal pause is
        // missed, since the step calls this only in play.
        if (every > 0 && s.tick > 0 && s.tick % every == 0) s.charges[static_cast<size_t>(p)] = 1.0;
    }
}
