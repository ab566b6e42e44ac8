// The step in its written order. Every expression is evaluated exactly as
// written, left to right, one rounding per operation: never simplify one.
// Contents: targets and mallets · substeps and spin · rails, end walls and goals · speed cap and
//   stalls · the substep loop and the step.
#include "sim/zv_sim.hpp"

#include <cmath>

#include "sim/zv_num.hpp"
#include "sim/zv_rules.hpp"
#include "sim/zv_state.hpp"
#include "sim/zv_step_context.hpp"

namespace {
inline double length(double x, double y) { return std::sqrt(x * x + y * y); }
} // namespace

// --- targets and mallets -------------------------------------------------------------------------

void ZVSim::step(ZVState& s, const ZVInput& in0, const ZVInput& in1) {
    const ZVInput inputs[2] = {in0, in1};
    step_all(s, inputs);
}

double ZVSim::clamp_target_x(const ZVTuning& t, const ZVSide& side, double x) {
    double lo = -t.half_w + side.mallet_r;
    double hi = t.half_w - side.mallet_r;
    return zvnum::clamp(x, lo, hi);
}

double ZVSim::clamp_target_y(const ZVTuning& t, const ZVSide& side, int64_t team, double y) {
    double mid = t.puck_r + side.mallet_r + MID_EPS;
    if (team == 0) return zvnum::clamp(y, -t.half_h + side.mallet_r, -mid);
    return zvnum::clamp(y, mid, t.half_h - side.mallet_r);
}

bool ZVSim::foe_of_super(const ZVState& s, int64_t seat) {
    return s.super_owner >= 0 && ZVState::team_of(seat) != ZVState::team_of(s.super_owner);
}

void ZVSim::set_mallet_velocity(ZVState& s, int64_t seat, double tx, double ty) {
    ZVStepContext c(s);
    zvstep::set_mallet_velocity(c, seat, tx, ty);
}

namespace {
// zvstep::set_mallet_velocity, made part of the step's own code.
[[gnu::always_inline]] inline void set_velocity(ZVStepContext& c, int64_t seat, double tx, double ty) {
    ZVState& s = c.s;
    double* m = c.mallet(seat);
    double dx = tx - m[0];
    double dy = ty - m[1];
    double dist = length(dx, dy);
    if (dist == 0.0) {
        m[2] = 0.0;
        m[3] = 0.0;
        return;
    }
    double needed = dist / ZVConfig::DT;
    double ceiling = c.side(seat).mallet_max_speed;
    if (s.super_fast > 0 && ZVSim::foe_of_super(s, seat)) {
        double slow = s.super_value(s.super_kind, ZVSuperField::SLOW, 0.0);
        if (slow > 0.0) ceiling *= slow;
    }
    // The hook leaves the ceiling alone without approach_speed or a slowing.
    const ZVSide& side = c.side(seat);
    if (side.approach_speed != 1.0 || s.tick < s.slow_until[static_cast<size_t>(seat)])
        ceiling = ZVRules::mallet_ceiling(s, seat, ceiling);
    double speed = zvnum::min(needed, ceiling);
    m[2] = dx / dist * speed;
    m[3] = dy / dist * speed;
}
} // namespace

void zvstep::set_mallet_velocity(ZVStepContext& c, int64_t seat, double tx, double ty) {
    set_velocity(c, seat, tx, ty);
}

void ZVSim::advance_mallets(ZVState& s, double dt) {
    ZVStepContext c(s);
    zvstep::advance_mallets(c, dt);
}

void zvstep::charge_strikes(ZVStepContext& c, double dt) {
    for (int64_t p = 0; p < c.seats; ++p) {
        double gain = c.side(p).charge_gain;
        if (gain > 0.0) {
            const double* m = c.mallet(p);
            double speed = length(m[2], m[3]);
            double& sc = c.s.strike_charge[static_cast<size_t>(p)];
            sc = zvnum::min(sc + speed * dt * gain, 1.0);
        }
    }
}

// --- substeps and spin ---------------------------------------------------------------------------

int64_t ZVSim::substep_count(const ZVState& s) {
    ZVStepContext c(const_cast<ZVState&>(s));
    return zvstep::substep_count(c);
}

namespace {
[[gnu::always_inline]] inline int64_t count_substeps(const ZVStepContext& c) {
    const ZVState& s = c.s;
    // The largest speed is the root of the largest squared speed: the square
    // root is monotonic and correctly rounded, so one root gives the same bits.
    double fastest2 = s.puck_vx * s.puck_vx + s.puck_vy * s.puck_vy;
    const int64_t seats = c.seats;
    for (int64_t p = 0; p < seats; ++p) {
        const double* m = c.mallet(p);
        fastest2 = zvnum::max(fastest2, m[2] * m[2] + m[3] * m[3]);
    }
    // substep_reach is min(puck_r, the smallest mallet_r) * 0.5
    return c.k.substeps(fastest2);
}
} // namespace

int64_t zvstep::substep_count(const ZVStepContext& c) { return count_substeps(c); }

void ZVSim::steer_spin(ZVState& s) {
    if (s.puck_spin == 0.0) return;
    const ZVTuning& t = *s.tuning;
    s.puck_spin *= t.spin_damping;
    if (zvnum::abs(s.puck_spin) < 0.01) {
        s.puck_spin = 0.0;
        return;
    }
    if (t.spin_force <= 0.0) return;
    double sp = length(s.puck_vx, s.puck_vy);
    if (sp == 0.0) return;
    double ux = s.puck_vx / sp;
    double uy = s.puck_vy / sp;
    double push = s.puck_spin * t.spin_force * ZVConfig::DT;
    s.puck_vx += -uy * push;
    s.puck_vy += ux * push;
}

double ZVSim::wall_factor(const ZVState& s) {
    double w = s.tuning->wall_restitution;
    if (s.super_fast > 0) w = zvnum::min(w + s.super_value(s.super_kind, ZVSuperField::RAIL_GAIN, 0.0), 1.0);
    return w;
}

namespace {
void bank_spin(ZVState& s, double sense) {
    const ZVTuning& t = *s.tuning;
    if (s.puck_spin == 0.0 || t.spin_bank <= 0.0) return;
    s.puck_vy += sense * s.puck_spin * t.spin_bank;
    s.puck_spin = -s.puck_spin * 0.45;
}

void heat(ZVState& s) {
    const ZVTuning& t = *s.tuning;
    if (t.heat_gain <= 0.0) return;
    s.heat_bounces += 1;
    s.puck_vx *= 1.0 + t.heat_gain;
    s.puck_vy *= 1.0 + t.heat_gain;
}
} // namespace

// --- rails, end walls and goals ------------------------------------------------------------------

void ZVSim::side_rails(ZVState& s) {
    ZVStepContext c(s);
    zvstep::side_rails(c);
}

void zvstep::side_rails(ZVStepContext& c) {
    ZVState& s = c.s;
    double limit = c.rail_limit;
    if (s.puck_x < -limit) {
        s.events.add(ZVStepEventKind::RAIL, -1, -limit, s.puck_y, zvnum::abs(s.puck_vx));
        s.puck_x = -limit + (-limit - s.puck_x);
        s.puck_vx = -s.puck_vx * ZVSim::wall_factor(s) * ZVRules::rail_factor(s);
        bank_spin(s, 1.0);
        heat(s);
        s.super_used += 1;
    } else if (s.puck_x > limit) {
        s.events.add(ZVStepEventKind::RAIL, -1, limit, s.puck_y, zvnum::abs(s.puck_vx));
        s.puck_x = limit - (s.puck_x - limit);
        s.puck_vx = -s.puck_vx * ZVSim::wall_factor(s) * ZVRules::rail_factor(s);
        bank_spin(s, -1.0);
        heat(s);
        s.super_used += 1;
    }
}

bool ZVSim::goal_allowed(const ZVState& s, int64_t team) {
    if (s.super_fast <= 0) return true;
    if (s.super_value(s.super_kind, ZVSuperField::LOCK, 0.0) > 0.0 && s.super_owner >= 0 &&
        team != ZVState::team_of(s.super_owner))
        return false;
    int64_t ricochet = zvnum::trunc(s.super_value(s.super_kind, ZVSuperField::RICOCHET, 0.0));
    if (ricochet > 0 && s.super_used < ricochet) return false;
    return true;
}

bool ZVSim::end_walls(ZVState& s) {
    ZVStepContext c(s);
    return zvstep::end_walls(c);
}

bool zvstep::end_walls(ZVStepContext& c) {
    ZVState& s = c.s;
    const ZVTuning& t = c.t;
    // The keeper of team k is seat k; its mouth is its goal_half_w times its shrink.
    int64_t keeper = s.puck_y > 0.0 ? 1 : 0;
    double mouth = c.side(keeper).goal_half_w * s.goal_shrink[static_cast<size_t>(keeper)];
    bool in_mouth = zvnum::abs(s.puck_x) < mouth;
    bool beyond_top = s.puck_y > t.half_h;
    bool beyond_bottom = !beyond_top && s.puck_y < -t.half_h;
    if (beyond_top) {
        if (in_mouth && ZVSim::goal_allowed(s, 0)) {
            ZVSim::score(s, 0);
            return true;
        }
    } else if (beyond_bottom) {
        if (in_mouth && ZVSim::goal_allowed(s, 1)) {
            ZVSim::score(s, 1);
            return true;
        }
    }
    // Reaching here beyond an end line means the mouth was closed or refused.
    if (!in_mouth || beyond_top || beyond_bottom) {
        double limit = t.half_h - t.puck_r;
        if (s.puck_y < -limit) {
            s.events.add(ZVStepEventKind::CUSHION, -1, s.puck_x, -limit, zvnum::abs(s.puck_vy));
            s.puck_y = -limit + (-limit - s.puck_y);
            s.puck_vy = -s.puck_vy * ZVSim::wall_factor(s) * ZVRules::rail_factor(s);
        } else if (s.puck_y > limit) {
            s.events.add(ZVStepEventKind::CUSHION, -1, s.puck_x, limit, zvnum::abs(s.puck_vy));
            s.puck_y = limit - (s.puck_y - limit);
            s.puck_vy = -s.puck_vy * ZVSim::wall_factor(s) * ZVRules::rail_factor(s);
        }
    }
    return false;
}

void ZVSim::score(ZVState& s, int64_t scorer) {
    const ZVTuning& t = *s.tuning;
    if (ZVRules::rewound(s, scorer)) {
        s.events.add(ZVStepEventKind::REWIND, s.rewind_event, s.puck_x, s.puck_y);
        s.reset_positions(scorer);
        s.phase = Phase::GOAL_PAUSE;
        s.phase_timer = t.goal_pause_ticks;
        return;
    }
    int64_t before0 = s.score0;
    int64_t before1 = s.score1;
    int64_t points = ZVRules::goal_points(s, scorer);
    if (scorer == 0)
        s.score0 += points;
    else
        s.score1 += points;
    s.goal_event = scorer;
    s.events.add(ZVStepEventKind::GOAL, scorer, s.puck_x, s.puck_y);
    ZVRules::on_goal(s, scorer);
    s.reset_positions(scorer);
    if (s.score0 >= t.goals_to_win || s.score1 >= t.goals_to_win ||
        ZVRules::sudden_death(s, before0, before1)) {
        s.phase = Phase::FINISHED;
    } else {
        s.phase = Phase::GOAL_PAUSE;
        s.phase_timer = t.goal_pause_ticks;
    }
}

// --- speed cap and stalls ------------------------------------------------------------------------

namespace {
// The clamp, returning the puck speed after it: unchanged or zero velocities
// need no second root.
double clamp_and_measure(ZVState& s) {
    double cap = s.speed_cap();
    if (s.super_fast > 0) cap *= s.super_value(s.super_kind, ZVSuperField::CAP, ZVConfig::SUPER_SPEED_MULT);
    double sp = length(s.puck_vx, s.puck_vy);
    if (sp > cap) {
        double f = cap / sp;
        s.puck_vx *= f;
        s.puck_vy *= f;
        return length(s.puck_vx, s.puck_vy);
    }
    if (sp < s.tuning->puck_sleep_speed) {
        s.puck_vx = 0.0;
        s.puck_vy = 0.0;
        return length(0.0, 0.0);
    }
    return sp;
}

void watch_stall(ZVState& s, double speed) {
    const ZVTuning& t = *s.tuning;
    if (speed > t.puck_stall_speed) {
        s.stall_ticks = 0;
        return;
    }
    s.stall_ticks += 1;
    if (s.stall_ticks >= ZVConfig::STALL_TICKS) {
        s.reset_positions(s.puck_y > 0.0 ? 1 : 0);
        s.phase = Phase::GOAL_PAUSE;
        s.phase_timer = t.goal_pause_ticks;
    }
}
} // namespace

void ZVSim::clamp_puck_speed(ZVState& s) { clamp_and_measure(s); }

void ZVSim::stall_watch(ZVState& s) { watch_stall(s, length(s.puck_vx, s.puck_vy)); }

// --- the substep loop and the step ---------------------------------------------------------------

namespace {
// Each seat in turn tests the puck where the contacts before it left it;
// whether any seat touched it.
[[gnu::noinline]] bool contact_pass(ZVStepContext& c) {
    ZVState& s = c.s;
    bool touched = false;
    double px = s.puck_x, py = s.puck_y;
    for (int64_t p = 0; p < c.seats; ++p) {
        if (c.overlaps(p, px, py)) {
            touched = true;
            zvstep::mallet_contact(c, p);
            px = s.puck_x;
            py = s.puck_y;
        }
    }
    return touched;
}

// The substep loop (step 11.), for a seat count fixed when compiled
// (SEATS > 0: the per-seat loops unroll and stay in registers) or read
// from the context (SEATS == 0). The same operations in the same order.
template <int64_t SEATS>
[[gnu::noinline]] void run_substeps(ZVStepContext& c, int64_t n, double d) {
    ZVState& s = c.s;
    const int64_t count = SEATS > 0 ? SEATS : c.seats;
    const bool cached_seats = count <= ZVStepContext::CACHED;
    // Locals the loop keeps in registers (no call can change them).
    const double rail_limit = c.rail_limit;
    const double end_guard = c.end_guard;
    double* const mallets = c.mallets;
    const bool any_charge_gain = c.any_charge_gain;
    const double* rsum2 = c.k.rsum2;
    double own_rsum2[SEATS > 0 ? SEATS : 1];
    if constexpr (SEATS > 0 && SEATS <= ZVStepContext::CACHED) {
        for (int64_t p = 0; p < SEATS; ++p) own_rsum2[p] = rsum2[p];
        rsum2 = own_rsum2; // out of reach of the loop's stores
    }
    for (int64_t k = 0; k < n; ++k) {
        // zvstep::advance_mallets over the locals
        for (int64_t p = 0; p < count; ++p) {
            double* m = mallets + p * 4;
            m[0] += m[2] * d;
            m[1] += m[3] * d;
        }
        if (any_charge_gain) zvstep::charge_strikes(c, d);
        s.puck_x += s.puck_vx * d;
        s.puck_y += s.puck_vy * d;
        // The rails and the end walls only act beyond their lines.
        // |x| > limit is x < -limit || x > limit, NaN included; fabs, without
        // a branch, tests the same (it differs from zvnum::abs only in the
        // sign of a zero or a NaN, which no comparison sees).
        if (std::fabs(s.puck_x) > rail_limit) zvstep::side_rails(c);
        bool touched = true; // while arming every overlap is left to the freeing
        if (s.super_phase != Super::ARMING) {
            touched = false;
            if (cached_seats) {
                // Only a contact moves the puck: when no seat overlaps it where
                // it stands, the contact pass would find nothing.
                const double px = s.puck_x, py = s.puck_y;
                bool any = false;
                for (int64_t p = 0; p < count; ++p) {
                    const double* m = mallets + p * 4;
                    double dx = px - m[0];
                    double dy = py - m[1];
                    any |= dx * dx + dy * dy < rsum2[p]; // c.overlaps(p)
                }
                if (any) touched = contact_pass(c);
            } else {
                touched = contact_pass(c);
            }
        }
        if (std::fabs(s.puck_y) > end_guard) {
            if (zvstep::end_walls(c)) return;
            touched = true;
        }
        // Untouched, strictly between the rails and with no ghost, the pass
        // would change nothing.
        const double x = s.puck_x;
        if (touched || !(x > -rail_limit && x < rail_limit) || s.super_ghost_seat >= 0)
            zvstep::resolve_overlaps(c, touched);
    }
}
} // namespace

void ZVSim::step_all(ZVState& s, std::span<const ZVInput> inputs) {
    // 1. events describe this step only
    s.goal_event = -1;
    s.rewind_event = -1;
    s.serve_event = false;
    s.events.clear();
    // 2. the super queue
    if (s.super_next < 0 || s.super_after < 0 || s.super_third < 0) fill_super_queue(s);
    // 3. (stores only where needed: most steps have no drive to clear)
    for (double& d : s.hit_drives)
        if (!zvcache::same_bits(d, 0.0)) d = 0.0;
    // 4.
    if (s.phase == Phase::FINISHED) {
        s.tick += 1;
        return;
    }
    // 5. mallet velocities toward the clamped targets
    ZVStepContext c(s);
    const ZVTuning& t = c.t;
    int64_t count = c.seats;
    int64_t given = zvnum::min(count, static_cast<int64_t>(inputs.size()));
    for (int64_t i = 0; i < given; ++i) {
        const ZVInput& in = inputs[static_cast<size_t>(i)];
        double tx, ty;
        if (i < ZVStepContext::CACHED) {
            // clamp_target_x and clamp_target_y over their cached bounds
            tx = zvnum::clamp(in.x, c.k.target_x_lo[i], c.k.target_x_hi[i]);
            ty = zvnum::clamp(in.y, c.k.target_y_lo[i], c.k.target_y_hi[i]);
        } else {
            const ZVSide& side = c.side(i);
            tx = clamp_target_x(t, side, in.x);
            ty = clamp_target_y(t, side, ZVState::team_of(i), in.y);
        }
        set_velocity(c, i, tx, ty);
    }
    // 6. the goal pause: mallets move, the puck rests
    if (s.phase == Phase::GOAL_PAUSE) {
        zvstep::advance_mallets(c, ZVConfig::DT);
        s.phase_timer -= 1;
        if (s.phase_timer <= 0) {
            s.phase = Phase::PLAY;
            ZVRules::on_play_resumed(s);
        }
        s.tick += 1;
        return;
    }
    c.find_rules();
    // 7.
    if (s.super_phase != Super::NONE) advance_super(s, inputs); // nothing to do otherwise
    // 8.
    int64_t n = count_substeps(c);
    // count_substeps gives 1 ... MAX_SUBSTEPS
    double d = zvstep::SUBSTEP_DT[static_cast<size_t>(n)];
    // 9., 10.
    if (s.puck_spin != 0.0) steer_spin(s); // which does nothing otherwise
    if (c.any_magnet) ZVRules::attract(s);
    // 11.
    if (count == 2)
        run_substeps<2>(c, n, d);
    else if (count == 4)
        run_substeps<4>(c, n, d);
    else
        run_substeps<0>(c, n, d);
    // 12.
    if (c.any_drive) settle_gauges(s); // without a drive every gauge stays as it is
    // 13.
    if (s.phase == Phase::PLAY) {
        // Without ice, a centre band or a home damping the factor is the table's.
        double k = c.any_home_damping || t.center_damping != 1.0 || s.tick < s.ice_until ? ZVRules::damping(s)
                                                                                         : t.puck_damping;
        s.puck_vx *= k;
        s.puck_vy *= k;
        if (t.pulse_ticks > 0) ZVRules::pulse(s); // which does nothing otherwise
        if (c.any_clock) ZVRules::clock(s);
        watch_stall(s, clamp_and_measure(s));
    }
    // 14.
    s.tick += 1;
}
