#pragma once
// The complete state of one match. The step is a pure function of a state and
// one input per seat; everything that must replay identically lives here.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "sim/zv_config.hpp"
#include "sim/zv_rng.hpp"
#include "sim/zv_side.hpp"
#include "sim/zv_step_cache.hpp"
#include "sim/zv_step_events.hpp"
#include "sim/zv_super_table.hpp"
#include "sim/zv_tuning.hpp"

class ZVPower;

class ZVState {
public:
    // --- scalars -----------------------------------------------------------
    int64_t tick = 0;
    Phase phase = Phase::PLAY;
    int64_t phase_timer = 0;
    double puck_x = 0.0, puck_y = 0.0;
    double puck_vx = 0.0, puck_vy = 0.0;
    double puck_spin = 0.0;
    int64_t score0 = 0, score1 = 0;
    int64_t rally_hits = 0;
    int64_t goal_event = -1;
    bool serve_event = false;
    int64_t stall_ticks = 0;
    int64_t heat_bounces = 0;
    Super super_phase = Super::NONE;
    int64_t super_owner = -1;
    int64_t super_timer = 0;
    double super_vx = 0.0, super_vy = 0.0;
    int64_t super_fast = 0;
    int64_t super_kind = 0;
    int64_t super_next = -1, super_after = -1, super_third = -1;
    int64_t super_span = 0;
    int64_t super_used = 0;
    int64_t super_ghost_seat = -1;
    int64_t last_touch = -1;
    int64_t serve_tick = 0;
    int64_t ice_until = 0;
    double pressure = 1.0;
    int64_t rewind_event = -1;
    // The last step's events in order, beside the scalar events above. Outside
    // the match: the fingerprint, snapshots and replays leave it out.
    ZVStepEvents events;
    // Derived from the tuning and the sides, for the step; outside the match.
    ZVStepCache step_cache;

    // --- per seat ----------------------------------------------------------
    std::vector<double> mallets;       // x, y, vx, vy per seat
    std::vector<double> strike_charge; // 0 ... 1
    std::vector<double> charges;       // super gauges, 0 ... 1
    std::vector<double> hit_drives;    // best strike drive of the current step
    std::vector<int32_t> last_hit_tick;
    std::vector<int32_t> rewinds_used;
    std::vector<double> goal_shrink;
    std::vector<int32_t> slow_until;

    // --- shared records ----------------------------------------------------
    ZVRng rng{1};
    // Shared with every clone: a change is seen by the state and its clones.
    std::shared_ptr<ZVTuning> tuning;
    std::shared_ptr<const ZVSuperTable> supers;
    std::vector<std::shared_ptr<ZVSide>> sides;

    explicit ZVState(int64_t players = 2);
    // Seeded state playing with that super table (an empty one when null) on a
    // copy of the tuning (defaults when null), sides from that tuning, then the
    // first serve toward team 0.
    static ZVState create(int64_t seed, std::shared_ptr<const ZVSuperTable> supers,
                          const ZVTuning* tuning = nullptr, int64_t players = 2);
    // The table is always named: ZVSuperTable::empty() for a match without one.
    static ZVState create(int64_t seed, std::nullptr_t, const ZVTuning* tuning = nullptr,
                          int64_t players = 2) = delete;

    int64_t player_count() const { return static_cast<int64_t>(charges.size()); }
    static int64_t team_of(int64_t seat) { return seat & 1; }
    static int64_t goal_keeper(int64_t team) { return team; }
    double goal_half_w(int64_t team) const;
    ZVSide& side(int64_t seat) const {
        int64_t last = static_cast<int64_t>(sides.size()) - 1;
        if (seat > last) seat = last;
        if (seat < 0) seat = 0;
        return *sides[static_cast<size_t>(seat)];
    }

    int64_t super_count() const { return supers ? supers->size() : 0; }
    std::string_view super_name(int64_t kind) const;
    double super_value(int64_t kind, std::string_view field, double fallback) const;
    double super_value(int64_t kind, ZVSuperField field, double fallback) const {
        return supers ? supers->value(kind, field, fallback) : fallback;
    }

    double speed_cap() const {
        const ZVTuning& t = *tuning;
        if (t.rally_ramp_hits <= 0) return t.puck_max_speed * pressure;
        int64_t hits = rally_hits < t.rally_ramp_hits ? rally_hits : t.rally_ramp_hits;
        if (t.rally_ramp_hits != _cap_ramp || !(t.rally_ramp_curve == _cap_curve)) _forget_cap();
        double e;
        if (hits >= 0 && hits < CAP_TABLE) {
            e = (_cap_known >> hits) & 1u ? _cap_table[hits] : _remember_cap(hits);
        } else {
            if (hits != _cap_hits) _cap_e = _remember_cap(hits);
            e = _cap_e;
        }
        return (t.rally_start_speed + (t.puck_max_speed - t.rally_start_speed) * e) * pressure;
    }
    double rally_heat() const;
    double home_y(int64_t seat) const;
    double home_x(int64_t seat) const;

    void reset_positions(int64_t toward);
    // After powers were applied: sanitise the tuning, then every side, then serve.
    void settle();

    // Match set-up with powers; each ends with settle().
    void apply_powers(const std::vector<ZVPower>& seat0, const std::vector<ZVPower>& seat1);
    // lists[p] for seat p, for as many seats as both have.
    void apply_powers_all(const std::vector<std::vector<ZVPower>>& lists);
    // lists[k] for team k (at most two): team-wide modifiers once per team as
    // its lowest seat, then the per-seat modifiers on every seat of the team.
    void apply_powers_teams(const std::vector<std::vector<ZVPower>>& lists);

    ZVState clone() const;
    // Drops the derived values the step keeps (step_cache, the speed cap's
    // table): they are derived again when next needed, with the same bits.
    void forget_derived() {
        step_cache = ZVStepCache{};
        _forget_cap();
    }
    uint32_t fingerprint() const;
    // Whether a rule field of the tuning or of any side is away from neutral.
    bool uses_rules() const;

    // Two-seat shorthands.
    double& m0_x() { return mallets[0]; }
    double& m0_y() { return mallets[1]; }
    double& m0_vx() { return mallets[2]; }
    double& m0_vy() { return mallets[3]; }
    double& m1_x() { return mallets[4]; }
    double& m1_y() { return mallets[5]; }
    double& m1_vx() { return mallets[6]; }
    double& m1_vy() { return mallets[7]; }
    double& charge0() { return charges[0]; }
    double& charge1() { return charges[1]; }
    double& hit_drive0() { return hit_drives[0]; }
    double& hit_drive1() { return hit_drives[1]; }
    ZVSide& side0() const { return side(0); }
    ZVSide& side1() const { return side(1); }

private:
    // rally_heat raised to the ramp curve (the power is the costly part of the
    // speed cap), remembered for each rally count below CAP_TABLE under the
    // ramp and curve it was computed for; a larger count keeps only its last.
    static constexpr int64_t CAP_TABLE = 64;
    mutable int64_t _cap_ramp = -1;
    mutable double _cap_curve = 0.0;
    mutable uint64_t _cap_known = 0; // bit h: _cap_table[h] is set
    mutable double _cap_table[CAP_TABLE] = {};
    mutable int64_t _cap_hits = -1;
    mutable double _cap_e = 0.0;
    void _forget_cap() const;
    // Computes the value for hits and remembers it.
    double _remember_cap(int64_t hits) const;
};
