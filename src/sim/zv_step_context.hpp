#pragma once
// Internal to the step. Everything the substep loop reads many times and the
// step never changes (the tuning, the side records, the contact distances),
// at hand so the hot loop does no lookups; the values derived from the tuning
// and the sides alone come from the match's ZVStepCache.
#include <array>
#include <cstdint>

#include "sim/zv_num.hpp"
#include "sim/zv_state.hpp"
#include "sim/zv_step_cache.hpp"

struct ZVStepContext {
    // Seats beyond this are looked up each time (matches have two or four).
    static constexpr int64_t CACHED = ZVStepCache::SEATS;

    ZVState& s;
    const ZVTuning& t;
    int64_t seats;
    double* mallets;
    const std::shared_ptr<ZVSide>* sides;
    // The match's derived values, brought up to date as the context is made:
    // rail_limit, end_guard, radii, bounds, the substep length.
    const ZVStepCache& k;
    // Copies of k's: the loop's stores into the state cannot change these.
    int64_t kept_seats; // seats below this have their own side record
    double rail_limit;  // half_w - puck_r
    // Nothing happens at the end walls while |puck_y| <= end_guard:
    // min(half_h - puck_r, half_h) covers both the bounce line and the goal line.
    double end_guard;
    bool any_charge_gain = false;
    // Whether any seat has the field that makes a per-tick rule act; a rule
    // with no such seat does nothing, so the step need not call it. Only play
    // ticks need them: set by find_rules.
    bool any_magnet = false;
    bool any_clock = false;
    bool any_home_damping = false;
    bool any_drive = false; // a contact this step had a positive drive

    explicit ZVStepContext(ZVState& state)
        : s(state), t(*state.tuning), seats(state.player_count()), mallets(state.mallets.data()),
          sides(state.sides.data()), k(state.step_cache) {
        state.step_cache.refresh(state);
        kept_seats = k.kept_seats;
        rail_limit = k.rail_limit;
        end_guard = k.end_guard;
        any_charge_gain = k.any_charge_gain;
    }

    // Without a branch per field. trunc(super_clock) > 0 is super_clock >= 1
    // (NaN fails both).
    void find_rules() {
        bool magnet = false, clock = false, home_damping = false;
        for (int64_t p = 0; p < seats; ++p) {
            const ZVSide& sd = side(p);
            magnet |= sd.magnet > 0.0;
            clock |= sd.super_clock >= 1.0;
            home_damping |= sd.home_damping != 1.0;
        }
        any_magnet = magnet;
        any_clock = clock;
        any_home_damping = home_damping;
    }

    const ZVSide& side(int64_t p) const { return p < kept_seats ? *sides[p] : s.side(p); }
    // puck_r + the seat's mallet_r
    double rsum(int64_t p) const { return p < CACHED ? k.rsum[p] : t.puck_r + s.side(p).mallet_r; }
    double* mallet(int64_t p) const { return mallets + p * 4; }

    // |puck - mallet|² < rsum²: the test every contact and every freeing starts
    // with, made inline so the common miss costs no call.
    bool overlaps(int64_t p) const { return overlaps(p, s.puck_x, s.puck_y); }
    // The same with the puck's position already at hand.
    bool overlaps(int64_t p, double px, double py) const {
        const double* m = mallet(p);
        double dx = px - m[0];
        double dy = py - m[1];
        double r2;
        if (p < CACHED) {
            r2 = k.rsum2[p];
        } else {
            double r = rsum(p);
            r2 = r * r;
        }
        return dx * dx + dy * dy < r2;
    }
};

// Every key is compared whatever the others gave: one branch at the end
// costs less than one per key.
inline bool ZVStepCache::_matches(const ZVState& s) const {
    const ZVTuning& t = *s.tuning;
    // A seat count that was not kept is -1 and matches none.
    if (_seats != s.player_count() || _side_count != static_cast<int64_t>(s.sides.size())) return false;
    const std::shared_ptr<ZVSide>* given = s.sides.data();
    uint64_t diff = (zvcache::bits(_half_w) ^ zvcache::bits(t.half_w)) |
                    (zvcache::bits(_half_h) ^ zvcache::bits(t.half_h)) |
                    (zvcache::bits(_puck_r) ^ zvcache::bits(t.puck_r));
    const int64_t seats = _seats; // a local: no store below can change it
    for (int64_t p = 0; p < seats; ++p) {
        const ZVSide* side = given[p].get();
        diff |= (zvcache::bits(_mallet_r[p]) ^ zvcache::bits(side->mallet_r)) |
                (zvcache::bits(_charge_gain[p]) ^ zvcache::bits(side->charge_gain));
    }
    return diff == 0;
}

inline void ZVStepCache::refresh(const ZVState& s) {
    if (!_matches(s)) _derive(s);
}

// The step's pieces over a context; ZVSim's public functions wrap them.
namespace zvstep {
// DT / n for n substeps (index 0 unused): a division is correctly rounded
// when folded at compile time as when run, so each entry has the bits the
// step's own division would give, without its latency.
inline constexpr auto SUBSTEP_DT = [] {
    std::array<double, ZVConfig::MAX_SUBSTEPS + 1> dt{};
    for (int64_t n = 1; n <= ZVConfig::MAX_SUBSTEPS; ++n)
        dt[static_cast<size_t>(n)] = ZVConfig::DT / static_cast<double>(n);
    return dt;
}();

int64_t substep_count(const ZVStepContext& c);
void set_mallet_velocity(ZVStepContext& c, int64_t seat, double tx, double ty);
void charge_strikes(ZVStepContext& c, double dt);
inline void advance_mallets(ZVStepContext& c, double dt) {
    for (int64_t p = 0; p < c.seats; ++p) {
        double* m = c.mallet(p);
        m[0] += m[2] * dt;
        m[1] += m[3] * dt;
    }
    if (c.any_charge_gain) charge_strikes(c, dt);
}
void mallet_contact(ZVStepContext& c, int64_t seat);
void free_from_mallet(ZVStepContext& c, int64_t seat);
void release_ghost(ZVStepContext& c);
void free_from_pinch(ZVStepContext& c);
void side_rails(ZVStepContext& c);
bool end_walls(ZVStepContext& c);

// may_overlap false promises that no mallet overlapped the puck at the contact
// tests and that the puck has not moved since: then the freeing passes and the
// pinch have nothing to find and are skipped (exactly: they would test the same
// positions). A second pass only runs when the first freed the puck.
[[gnu::always_inline]] inline void resolve_overlaps(ZVStepContext& c, bool may_overlap = true) {
    ZVState& s = c.s;
    double x = s.puck_x;
    // Strictly between the rails the clamp gives x back, bits and all.
    if (!(x > -c.rail_limit && x < c.rail_limit)) {
        s.puck_x = zvnum::clamp(x, -c.rail_limit, c.rail_limit);
        if (!(s.puck_x == x)) may_overlap = true;
    }
    if (may_overlap) {
        bool freed = false;
        for (int64_t p = 0; p < c.seats; ++p) {
            if (p != s.super_ghost_seat && c.overlaps(p)) {
                freed = true;
                free_from_mallet(c, p);
            }
        }
        if (freed)
            for (int64_t p = 0; p < c.seats; ++p)
                if (p != s.super_ghost_seat && c.overlaps(p)) free_from_mallet(c, p);
    }
    if (s.super_ghost_seat >= 0) release_ghost(c);
    if (may_overlap && c.seats >= 3) free_from_pinch(c);
}
} // namespace zvstep
