// Mallet contacts and the overlap resolution that runs inside every substep.
// Mallets are kinematic: a contact only ever changes the puck.
#include <cmath>

#include "sim/zv_num.hpp"
#include "sim/zv_rules.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"
#include "sim/zv_step_context.hpp"

// Builds a step context for this one call and leaves the work to the zvstep function of the same
// name, as do the four wrappers below.
void ZVSim::mallet_contact(ZVState& s, int64_t p) {
    ZVStepContext c(s);
    zvstep::mallet_contact(c, p);
}

void ZVSim::free_from_mallet(ZVState& s, int64_t p) {
    ZVStepContext c(s);
    zvstep::free_from_mallet(c, p);
}

void ZVSim::release_ghost(ZVState& s) {
    ZVStepContext c(s);
    zvstep::release_ghost(c);
}

void ZVSim::free_from_pinch(ZVState& s) {
    ZVStepContext c(s);
    zvstep::free_from_pinch(c);
}

void ZVSim::resolve_overlaps(ZVState& s) {
    ZVStepContext c(s);
    zvstep::resolve_overlaps(c);
}

// Handles one seat's contact in a fixed order: ghost pass, push out of the mallet, impulse, spin,
// super effects, then the event and the speed limit. The push happens even when no hit is counted.
void zvstep::mallet_contact(ZVStepContext& c, int64_t p) {
    ZVState& s = c.s;
    if (s.super_phase == Super::ARMING) return;
    const double* m = c.mallet(p);
    const double mx = m[0], my = m[1], mvx = m[2], mvy = m[3];
    double dx = s.puck_x - mx;
    double dy = s.puck_y - my;
    double rsum = c.rsum(p);
    double d2 = dx * dx + dy * dy;
    if (d2 >= rsum * rsum) return;

    const ZVSide& side = c.side(p);
    bool foe_super = s.super_fast > 0 && ZVSim::foe_of_super(s, p);
    // A ghost super passes through the first foe it meets while approaching. The seat is
    // remembered so that later calls also let the puck through, until release_ghost sees it clear.
    // super_used is shared with the counter below, so one super gets one of the two.
    if (foe_super && s.super_used < 1 && s.super_value(s.super_kind, ZVSuperField::GHOST, 0.0) > 0.0) {
        double away = dx * s.puck_vx + dy * s.puck_vy;
        if (away < 0.0) {
            s.super_used += 1;
            s.super_ghost_seat = p;
            return;
        }
    }
    if (p == s.super_ghost_seat) return;

    double nx = 0.0, ny = 1.0;
    if (d2 > 0.0) {
        double len = std::sqrt(d2);
        nx = dx / len;
        ny = dy / len;
        s.puck_x = mx + nx * rsum;
        s.puck_y = my + ny * rsum;
    } else {
        // Coinciding centres have no direction; the puck goes out along the default normal (0, 1),
        // without a division by zero.
        s.puck_x = mx;
        s.puck_y = my + rsum;
    }

    double vn = (s.puck_vx - mvx) * nx + (s.puck_vy - mvy) * ny;
    // The puck is already moving away from the mallet or level with it; an impulse now would pull
    // it back, and the rally would count an extra hit.
    if (vn >= 0.0) return;

    s.rally_hits += 1;
    s.heat_bounces = 0;
    // With restitution 0.95 and vn -4, j is 7.8, turning the relative normal speed from -4 into
    // 3.8. The mallet takes no reaction.
    double j = -(1.0 + side.mallet_restitution) * vn;
    // The mallet's own speed along the normal, so a fast puck meeting a still mallet is not a
    // strike.
    double drive = mvx * nx + mvy * ny;
    bool strike = drive > side.strike_threshold;
    if (strike) {
        j *= side.strike_boost;
        if (side.charge_boost > 0.0) {
            double& sc = s.strike_charge[static_cast<size_t>(p)];
            j *= 1.0 + sc * side.charge_boost;
            // The stored charge is spent by the strike it strengthens; softer hits leave it alone.
            sc = 0.0;
        }
    }
    j *= ZVRules::on_hit(s, p, strike);
    s.puck_vx += j * nx;
    s.puck_vy += j * ny;
    if (side.spin_transfer > 0.0) {
        // Mallet speed along the tangent (-ny, nx). A purely head-on push adds no spin but still
        // cuts the old spin to 35%.
        double slide = mvx * -ny + mvy * nx;
        s.puck_spin = s.puck_spin * 0.35 + slide * side.spin_transfer;
    }
    // After the impulse, so it is the returning velocity that doubles.
    if (foe_super && s.super_used < 1 && s.super_value(s.super_kind, ZVSuperField::COUNTER, 0.0) > 0.0) {
        s.super_used += 1;
        s.puck_vx *= 2.0;
        s.puck_vy *= 2.0;
    }
    // Replaces the velocity outright with half of the super's, so the impulse and any doubling
    // above no longer show in the puck's motion.
    if (foe_super && s.super_value(s.super_kind, ZVSuperField::KNOCK, 0.0) > 0.0) {
        s.puck_vx = s.super_vx * 0.5;
        s.puck_vy = s.super_vy * 0.5;
    }
    if (drive > 0.0) {
        c.any_drive = true;
        double& best = s.hit_drives[static_cast<size_t>(p)];
        best = zvnum::max(best, drive);
    }
    s.events.add(ZVStepEventKind::HIT, p, s.puck_x, s.puck_y, drive, j);
    // Last, because the boosts and the doubling can exceed the speed limit.
    ZVSim::clamp_puck_speed(s);
}

// Moves the puck out of the mallet without touching its velocity or counting a hit.
void zvstep::free_from_mallet(ZVStepContext& c, int64_t p) {
    ZVState& s = c.s;
    const double* m = c.mallet(p);
    const double mx = m[0], my = m[1];
    double rsum = c.rsum(p);
    double dx = s.puck_x - mx;
    double dy = s.puck_y - my;
    double d2 = dx * dx + dy * dy;
    if (d2 >= rsum * rsum) return;
    double limit = c.rail_limit;
    double len = std::sqrt(d2);
    if (len > 0.0) {
        double exit_x = mx + dx / len * rsum;
        if (exit_x >= -limit && exit_x <= limit) {
            s.puck_x = exit_x;
            s.puck_y = my + dy / len * rsum;
            return;
        }
    }
    // The radial exit would cross a rail (or the centres coincide): slide along
    // the rail to the nearest point outside the mallet.
    s.puck_x = zvnum::clamp(s.puck_x, -limit, limit);
    double off = s.puck_x - mx;
    // Height of the contact circle at the clamped x: rsum 0.092 and off 0.06 give 0.070 above or
    // below the mallet's centre, on the side the puck was. Zero or less means the clamp alone has
    // cleared the mallet.
    double span = rsum * rsum - off * off;
    if (span <= 0.0) return;
    s.puck_y = dy >= 0.0 ? my + std::sqrt(span) : my - std::sqrt(span);
}

void zvstep::release_ghost(ZVStepContext& c) {
    ZVState& s = c.s;
    int64_t g = s.super_ghost_seat;
    if (g < 0 || g >= c.seats) return;
    const double* m = c.mallet(g);
    double dx = s.puck_x - m[0];
    double dy = s.puck_y - m[1];
    // Once the overlap ends the seat can hit the puck again.
    if (std::sqrt(dx * dx + dy * dy) >= c.rsum(g)) s.super_ghost_seat = -1;
}

void zvstep::free_from_pinch(ZVStepContext& c) {
    ZVState& s = c.s;
    int64_t n = c.seats;
    if (n < 3) return;
    int64_t found[2] = {-1, -1};
    int found_count = 0;
    // Stops at the first two overlapping mallets in seat order; the ghosted seat does not count.
    for (int64_t p = 0; p < n && found_count < 2; ++p) {
        if (p == s.super_ghost_seat) continue;
        const double* m = c.mallet(p);
        double dx = s.puck_x - m[0];
        double dy = s.puck_y - m[1];
        if (std::sqrt(dx * dx + dy * dy) < c.rsum(p)) found[found_count++] = p;
    }
    if (found_count < 2) return;
    const double* a = c.mallet(found[0]);
    const double* b = c.mallet(found[1]);
    double ra = c.rsum(found[0]);
    double rb = c.rsum(found[1]);
    double bx = b[0] - a[0];
    double by = b[1] - a[1];
    double dist = std::sqrt(bx * bx + by * by);
    if (dist * dist <= 0.0) return;
    // Finds where the two contact circles cross, the points at which the puck touches both
    // mallets. foot is the distance from a to their common chord and h half its length: radii of
    // 0.092 at distance 0.1 give 0.05 and 0.077. With h2 at zero or below there is no pair of
    // crossings and the puck stays put.
    double foot = (ra * ra - rb * rb + dist * dist) / (2.0 * dist);
    double h2 = ra * ra - foot * foot;
    if (h2 <= 0.0) return;
    double ux = bx / dist;
    double uy = by / dist;
    double fx = a[0] + ux * foot;
    double fy = a[1] + uy * foot;
    double h = std::sqrt(h2);
    double c1x = fx + -uy * h, c1y = fy + ux * h;
    double c2x = fx - -uy * h, c2y = fy - ux * h;
    double e1x = c1x - s.puck_x, e1y = c1y - s.puck_y;
    double e2x = c2x - s.puck_x, e2y = c2y - s.puck_y;
    double d1 = std::sqrt(e1x * e1x + e1y * e1y);
    double d2 = std::sqrt(e2x * e2x + e2y * e2y);
    // The nearer crossing moves the puck least; a tie takes the first.
    if (d1 <= d2) {
        s.puck_x = c1x;
        s.puck_y = c1y;
    } else {
        s.puck_x = c2x;
        s.puck_y = c2y;
    }
    s.puck_x = zvnum::clamp(s.puck_x, -c.rail_limit, c.rail_limit);
}
