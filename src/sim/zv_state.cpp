/*
 * Builds, resets, copies and hashes the state of a match. Construction sizes the per-seat vectors,
 * create() then puts in the seed, tuning and super table, and powers may change tuning and sides
 * before settle() sanitises them and serves. Nearly every derived figure here reads the shared
 * tuning, so it has to be in place before positions are reset. The rally count feeds a memo of the
 * speed ramp, which speed_cap() in the header consults and the helpers here fill and clear.
 */
#include "sim/zv_state.hpp"

#include <cstring>

#include "sim/zv_math.hpp"
#include "sim/zv_num.hpp"
#include "sim/zv_power.hpp"

ZVState::ZVState(int64_t players) {
    // Rounds an odd count up so both teams have equally many seats: 3 becomes 4, and 0 or less
    // ends as 2.
    int64_t n = players + (players & 1);
    if (n < 2) n = 2;
    size_t seats = static_cast<size_t>(n);
    mallets.assign(seats * 4, 0.0);
    strike_charge.assign(seats, 0.0);
    charges.assign(seats, 0.0);
    hit_drives.assign(seats, 0.0);
    last_hit_tick.assign(seats, -100000);
    rewinds_used.assign(seats, 0);
    goal_shrink.assign(seats, 1.0);
    slow_until.assign(seats, 0);
    tuning = std::make_shared<ZVTuning>();
    supers = ZVSuperTable::empty();
    sides.reserve(seats);
    for (size_t i = 0; i < seats; ++i)
        sides.push_back(std::make_shared<ZVSide>(ZVSide::from_tuning(*tuning)));
}

ZVState ZVState::create(int64_t seed, std::shared_ptr<const ZVSuperTable> table, const ZVTuning* t,
                        int64_t players) {
    ZVState s(players);
    s.rng = ZVRng(seed);
    s.tuning = std::make_shared<ZVTuning>(t ? t->copy() : ZVTuning());
    s.supers = table ? std::move(table) : ZVSuperTable::empty();
    // The constructor made the sides from default tuning, so they are rebuilt from the tuning just
    // installed.
    for (auto& side : s.sides) side = std::make_shared<ZVSide>(ZVSide::from_tuning(*s.tuning));
    // Must come last: it reads the tuning and may draw from the seeded generator.
    s.reset_positions(0);
    return s;
}

double ZVState::goal_half_w(int64_t team) const {
    int64_t keeper = goal_keeper(team);
    // Bounds the index as side() bounds its seat, so both factors belong to the same seat.
    size_t k = static_cast<size_t>(zvnum::clamp(keeper, int64_t{0}, player_count() - 1));
    return side(keeper).goal_half_w * goal_shrink[k];
}

std::string_view ZVState::super_name(int64_t kind) const {
    return supers ? supers->name(kind) : std::string_view();
}

double ZVState::super_value(int64_t kind, std::string_view field, double fallback) const {
    return supers ? supers->value(kind, field, fallback) : fallback;
}

double ZVState::rally_heat() const {
    const ZVTuning& t = *tuning;
    // Without a ramp the rally counts as fully heated, which also avoids dividing by zero.
    if (t.rally_ramp_hits <= 0) return 1.0;
    return static_cast<double>(zvnum::min(rally_hits, t.rally_ramp_hits)) /
           static_cast<double>(t.rally_ramp_hits);
}

void ZVState::_forget_cap() const {
    _cap_ramp = tuning->rally_ramp_hits;
    _cap_curve = tuning->rally_ramp_curve;
    // Clearing the bits is enough: a table entry is read only while its bit is set.
    _cap_known = 0;
    _cap_hits = -1;
}

double ZVState::_remember_cap(int64_t hits) const {
    const ZVTuning& t = *tuning;
    double e = rally_heat();
    if (t.rally_ramp_curve != 1.0) e = ZVMath::pow(e, t.rally_ramp_curve);
    if (hits >= 0 && hits < CAP_TABLE) {
        _cap_table[hits] = e;
        _cap_known |= uint64_t{1} << hits;
    } else {
        // Notes only the count; speed_cap() stores the returned value in _cap_e. With a ramp of
        // 100, hit 70 takes this path.
        _cap_hits = hits;
    }
    return e;
}

double ZVState::home_y(int64_t seat) const {
    return team_of(seat) == 0 ? -0.68 * tuning->half_h : 0.68 * tuning->half_h;
}

double ZVState::home_x(int64_t seat) const {
    if (player_count() == 2) return 0.0;
    // With four seats, 0 and 1 stand at negative x, 2 and 3 at positive x, so teammates 0 and 2
    // are side by side.
    return seat / 2 == 0 ? -0.42 * tuning->half_w : 0.42 * tuning->half_w;
}

// Clears what belongs to one rally; scores, tick, phase, super gauges and pressure carry over.
void ZVState::reset_positions(int64_t toward) {
    rally_hits = 0;
    last_touch = -1;
    stall_ticks = 0;
    heat_bounces = 0;
    for (double& c : strike_charge) c = 0.0;
    serve_event = true;
    super_phase = Super::NONE;
    super_owner = -1;
    super_timer = 0;
    super_fast = 0;
    super_used = 0;
    super_ghost_seat = -1;
    puck_x = 0.0;
    puck_y = 0.0;
    puck_spin = 0.0;
    puck_vx = 0.0;
    const ZVTuning& t = *tuning;
    if (t.serve_spread > 0.0) {
        // Drawn only when there is spread, so changing that condition would shift every later
        // random number of the match.
        double toss = rng.next_range(0, 1) == 0 ? 1.0 : -1.0;
        puck_vx = toss * t.serve_spread * t.serve_speed;
    }
    puck_vy = toward == 1 ? t.serve_speed : -t.serve_speed;
    events.add(ZVStepEventKind::SERVE, toward, 0.0, 0.0);
    int64_t n = player_count();
    for (int64_t p = 0; p < n; ++p) {
        size_t i = static_cast<size_t>(p) * 4;
        mallets[i] = home_x(p);
        mallets[i + 1] = home_y(p);
        mallets[i + 2] = 0.0;
        mallets[i + 3] = 0.0;
    }
}

void ZVState::settle() {
    // Tuning goes first because each side is sanitised against it, and the serve then uses the
    // final values.
    tuning->sanitize();
    for (auto& s : sides) s->sanitize(*tuning);
    reset_positions(0);
}

void ZVState::apply_powers(const std::vector<ZVPower>& seat0, const std::vector<ZVPower>& seat1) {
    apply_powers_all({seat0, seat1});
}

void ZVState::apply_powers_all(const std::vector<std::vector<ZVPower>>& lists) {
    int64_t n = zvnum::min(static_cast<int64_t>(lists.size()), player_count());
    for (int64_t p = 0; p < n; ++p)
        for (const ZVPower& power : lists[static_cast<size_t>(p)]) power.apply(*this, p);
    settle();
}

void ZVState::apply_powers_teams(const std::vector<std::vector<ZVPower>>& lists) {
    int64_t teams = zvnum::min(static_cast<int64_t>(lists.size()), int64_t{2});
    for (int64_t team = 0; team < teams; ++team) {
        const auto& list = lists[static_cast<size_t>(team)];
        int64_t lowest = team; // seats of team k are k, k + 2, ...
        if (lowest >= player_count()) continue;
        // For team 1 of four seats, the team-wide pass runs once as seat 1, then the per-seat pass
        // runs for seats 1 and 3.
        for (const ZVPower& power : list) power.apply_team(*this, lowest, true);
        for (int64_t seat = lowest; seat < player_count(); seat += 2)
            for (const ZVPower& power : list) power.apply_team(*this, seat, false);
    }
    settle();
}

// The member copy shares the tuning and side records through their pointers; the vectors and
// generator are separate. Hit drives describe only the step in progress, so the clone starts with
// none.
ZVState ZVState::clone() const {
    ZVState c = *this;
    c.rng = rng.clone();
    for (double& d : c.hit_drives) d = 0.0;
    return c;
}

namespace {
struct Fnv {
    uint32_t h = 2166136261u;
    void byte(uint32_t b) {
        h = h ^ b;
        h = h * 16777619u;
    }
    void real(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        // Shifting takes the lowest byte first whatever the machine's byte order. Hashing bits
        // means 0.0 and -0.0 give different results.
        for (int k = 0; k < 8; ++k) byte(static_cast<uint32_t>((bits >> (8 * k)) & 255u));
    }
    void integer(int64_t v) {
        uint64_t bits = static_cast<uint64_t>(v);
        // Only the low 32 bits enter the hash, so values 2^32 apart look alike; -1 gives four
        // bytes of 255.
        for (int k = 0; k < 4; ++k) byte(static_cast<uint32_t>((bits >> (8 * k)) & 255u));
    }
};
} // namespace

// The hash depends on order: moving, adding or dropping a field changes the fingerprint of every
// state.
uint32_t ZVState::fingerprint() const {
    Fnv f;
    f.real(puck_x);
    f.real(puck_y);
    f.real(puck_vx);
    f.real(puck_vy);
    for (double v : mallets) f.real(v);
    for (double v : charges) f.real(v);
    f.real(super_vx);
    f.real(super_vy);
    const int64_t ints[] = {tick,        static_cast<int64_t>(phase),
                            phase_timer, score0,
                            score1,      rally_hits,
                            stall_ticks, static_cast<int64_t>(super_phase),
                            super_owner, super_timer,
                            super_fast,  super_kind,
                            super_span,  super_used,
                            super_next,  super_after,
                            super_third, super_ghost_seat,
                            rng.state};
    for (int64_t v : ints) f.integer(v);
    // Rule fields enter only when some rule is active, so without one they leave the fingerprint
    // unchanged.
    if (uses_rules()) {
        f.real(pressure);
        f.real(static_cast<double>(ice_until));
        for (double v : goal_shrink) f.real(v);
        for (int32_t v : last_hit_tick) f.real(static_cast<double>(v));
        for (int32_t v : rewinds_used) f.real(static_cast<double>(v));
        for (int32_t v : slow_until) f.real(static_cast<double>(v));
        f.real(static_cast<double>(last_touch));
        f.real(static_cast<double>(serve_tick));
    }
    return f.h;
}

bool ZVState::uses_rules() const {
    const ZVTuning& t = *tuning;
    if (t.center_damping != 1.0 || t.pulse_ticks > 0 || t.sudden_death_at > 0) return true;
    for (const auto& s : sides)
        if (s->uses_rules()) return true;
    return false;
}
