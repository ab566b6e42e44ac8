// Super gauges, the queue of coming supers, launch, arming and fired steering.
#include <cmath>

#include "sim/zv_num.hpp"
#include "sim/zv_rules.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"

int64_t ZVSim::draw_kind(ZVState& s) {
    int64_t kinds = s.super_count();
    if (kinds <= 0) return 0;
    return s.rng.next_range(0, zvnum::max(kinds - 1, int64_t{0}));
}

// A negative slot is an empty one. Filled slots keep their kinds, so a call with a full queue
// draws nothing.
void ZVSim::fill_super_queue(ZVState& s) {
    if (s.super_next < 0) s.super_next = draw_kind(s);
    if (s.super_after < 0) s.super_after = draw_kind(s);
    if (s.super_third < 0) s.super_third = draw_kind(s);
}

// Seats are taken in order, and the first that struck with a full gauge launches and ends the
// pass, so later seats gain nothing from this call. Fullness is tested before the gain is added: a
// strike that brings a gauge to 1.0 needs a further strike to launch.
void ZVSim::settle_gauges(ZVState& s) {
    if (s.super_phase != Super::NONE) return;
    int64_t n = s.player_count();
    for (int64_t p = 0; p < n; ++p) {
        size_t i = static_cast<size_t>(p);
        double drive = s.hit_drives[i];
        if (!(drive > 0.0)) continue;
        if (s.charges[i] >= 1.0) {
            launch_super(s, p);
            return;
        }
        double gain =
            (ZVConfig::SUPER_CHARGE_FLOOR + drive * ZVConfig::SUPER_CHARGE_RATE) * s.side(p).super_charge;
        s.charges[i] = zvnum::min(s.charges[i] + gain, 1.0);
    }
}

void ZVSim::launch_super(ZVState& s, int64_t p) {
    // The queue shifts by one before a new third is drawn: 2, 0, 1 launches kind 2 and leaves 0, 1
    // and a fresh draw.
    s.super_kind = s.super_next >= 0 ? s.super_next : draw_kind(s);
    s.super_next = s.super_after >= 0 ? s.super_after : draw_kind(s);
    s.super_after = s.super_third >= 0 ? s.super_third : draw_kind(s);
    s.super_third = draw_kind(s);
    const ZVSide& side = s.side(p);
    double ticks =
        s.super_value(s.super_kind, ZVSuperField::TICKS, static_cast<double>(ZVConfig::SUPER_FAST_TICKS));
    s.super_span = zvnum::trunc(ticks * side.super_span);
    s.super_used = 0;
    s.super_phase = Super::ARMING;
    s.super_owner = p;
    s.super_timer = ZVConfig::SUPER_ARM_TICKS;
    double boost =
        s.super_value(s.super_kind, ZVSuperField::SPEED, ZVConfig::SUPER_SPEED_MULT) * side.super_power;
    // The boosted velocity waits here while the puck stands still, so it must be taken before the
    // puck's own is zeroed.
    s.super_vx = s.puck_vx * boost;
    s.super_vy = s.puck_vy * boost;
    s.puck_vx = 0.0;
    s.puck_vy = 0.0;
    s.charges[static_cast<size_t>(p)] = 0.0;
    s.events.add(ZVStepEventKind::SUPER, p, s.puck_x, s.puck_y, 0.0, static_cast<double>(s.super_kind));
    ZVRules::on_super(s, p);
}

void ZVSim::advance_super(ZVState& s, std::span<const ZVInput> inputs) {
    if (s.super_phase == Super::ARMING) {
        int64_t owner = s.super_owner;
        if (s.super_value(s.super_kind, ZVSuperField::AIM, 0.0) > 0.0 && owner >= 0 &&
            owner < static_cast<int64_t>(inputs.size())) {
            const ZVInput& in = inputs[static_cast<size_t>(owner)];
            double dx = in.x - s.puck_x;
            double dy = in.y - s.puck_y;
            double len = std::sqrt(dx * dx + dy * dy);
            // A target this close gives no usable direction and could divide by zero, so the
            // stored heading stays. Otherwise only the heading changes: a stored (3, 4) aimed
            // straight along +x becomes (5, 0).
            if (len >= 0.05) {
                double sp = std::sqrt(s.super_vx * s.super_vx + s.super_vy * s.super_vy);
                s.super_vx = dx / len * sp;
                s.super_vy = dy / len * sp;
            }
        }
        s.super_timer -= 1;
        if (s.super_timer <= 0) {
            s.super_phase = Super::FIRED;
            // At least one fired tick, even when the span truncates to 0.
            s.super_fast = zvnum::max(s.super_span, int64_t{1});
            s.puck_vx = s.super_vx;
            s.puck_vy = s.super_vy;
        }
        return;
    }
    if (s.super_phase != Super::FIRED) return;

    double sp = std::sqrt(s.puck_vx * s.puck_vx + s.puck_vy * s.puck_vy);
    if (sp != 0.0) {
        double ux = s.puck_vx / sp;
        double uy = s.puck_vy / sp;
        int64_t elapsed = s.super_span - s.super_fast;
        double along = s.super_value(s.super_kind, ZVSuperField::ACCEL, 0.0);
        int64_t brake = zvnum::trunc(s.super_value(s.super_kind, ZVSuperField::BRAKE, 0.0));
        // Until elapsed reaches brake the puck is slowed at 0.8 of the acceleration's size: an
        // ACCEL of 10 gives -8, then 10.
        if (brake > 0 && elapsed < brake) along = -zvnum::abs(along) * 0.8;
        s.puck_vx += ux * along * ZVConfig::DT;
        s.puck_vy += uy * along * ZVConfig::DT;
        double curve = s.super_value(s.super_kind, ZVSuperField::CURVE, 0.0);
        if (curve != 0.0) {
            int64_t flips = zvnum::trunc(s.super_value(s.super_kind, ZVSuperField::FLIPS, 0.0));
            if (flips > 0 && s.super_span > 0) {
                // With a span of 90 and 2 flips a slice is 30 ticks: the curve keeps its sign for
                // elapsed 0 to 29, is reversed for 30 to 59 and returns for 60 to 89. A span
                // shorter than flips + 1 gives slice 0, which must not divide.
                int64_t slice = s.super_span / (flips + 1);
                if (slice > 0 && (elapsed / slice) % 2 != 0) curve = -curve;
            }
            // (-uy, ux) is the heading turned a quarter, so this push bends the path rather than
            // driving the puck along it.
            s.puck_vx += -uy * curve * ZVConfig::DT;
            s.puck_vy += ux * curve * ZVConfig::DT;
        }
    }
    s.super_fast -= 1;
    if (s.super_fast <= 0) {
        s.super_phase = Super::NONE;
        s.super_owner = -1;
        s.super_ghost_seat = -1;
    }
}
