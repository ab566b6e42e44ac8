/*
 * Covers how a match state is created, reset, cloned and fingerprinted, and how it answers
 * lookups. Creation settles the seat count, home spots, a private tuning and the first serve; a
 * reset clears what belongs to a rally and keeps what belongs to the match. The fingerprint tests
 * change one field at a time on a fresh state, to separate what the hash covers, what it leaves
 * out and what it adds once a rule field is in use.
 */
#include <gtest/gtest.h>

#include "sim/zv_math.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"
#include "zv_sim_fixtures.hpp"

// An odd request is rounded up, 3 to 4, and anything below two becomes two. Each seat owns four
// consecutive mallet numbers: x, y, vx, vy. The last hit starts at -100000, far enough back that
// no counter window is open at tick 0.
TEST(State, SeatCountIsEvenAndAtLeastTwo) {
    for (auto [asked, seats] : {std::pair<int64_t, int64_t>{0, 2}, {1, 2}, {2, 2}, {3, 4}, {4, 4}, {-5, 2}}) {
        ZVState s = ZVState::create(1, ZVSuperTable::empty(), nullptr, asked);
        EXPECT_EQ(s.player_count(), seats) << asked;
        EXPECT_EQ(s.mallets.size(), size_t(seats * 4));
        EXPECT_EQ(s.sides.size(), size_t(seats));
        EXPECT_EQ(s.last_hit_tick, std::vector<int32_t>(size_t(seats), -100000));
    }
}

// With four seats, team mates stand 0.42 of the half width left and right of the middle; with two
// seats each stands on the middle line. Seats 0 and 2 are in the negative y half, which is why the
// serve speed is negative.
TEST(State, CreateServesTowardTeamZeroFromHome) {
    ZVState s = ZVState::create(5, ZVSuperTable::empty(), nullptr, 4);
    EXPECT_TRUE(s.serve_event);
    EXPECT_EQ(s.puck_vy, -ZVConfig::SERVE_SPEED);
    EXPECT_EQ(s.puck_vx, 0.0);
    const double hw = ZVConfig::HALF_W, hh = ZVConfig::HALF_H;
    const double expected[4][2] = {
        {-0.42 * hw, -0.68 * hh}, {-0.42 * hw, 0.68 * hh}, {0.42 * hw, -0.68 * hh}, {0.42 * hw, 0.68 * hh}};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(s.mallets[size_t(p) * 4], expected[p][0]);
        EXPECT_EQ(s.mallets[size_t(p) * 4 + 1], expected[p][1]);
    }
    ZVState two = ZVState::create(5, ZVSuperTable::empty());
    EXPECT_EQ(two.m0_x(), 0.0);
    EXPECT_EQ(two.m1_y(), 0.68 * hh);
}

// Without a spread nothing is drawn, so the generator still equals a fresh one. With it, one draw
// picks the sign, 0 for plus and 1 for minus, and the sideways speed is 0.5 x 0.9 = 0.45 either
// way.
TEST(State, ServeSpreadIsTheOnlyDrawOfCreate) {
    ZVState plain = ZVState::create(77, ZVSuperTable::empty());
    EXPECT_EQ(plain.rng.state, ZVRng(77).state);

    ZVTuning t;
    t.serve_spread = 0.5;
    ZVState spread = ZVState::create(77, ZVSuperTable::empty(), &t);
    ZVRng r(77);
    double toss = r.next_range(0, 1) == 0 ? 1.0 : -1.0;
    EXPECT_EQ(spread.rng.state, r.state);
    EXPECT_EQ(spread.puck_vx, toss * 0.5 * 0.9);
}

// The caller may reuse its tuning afterwards: the state keeps 3 although the source now says 9.
TEST(State, CreateCopiesTheTuning) {
    ZVTuning t;
    t.goals_to_win = 3;
    ZVState s = ZVState::create(1, ZVSuperTable::empty(), &t);
    t.goals_to_win = 9;
    EXPECT_EQ(s.tuning->goals_to_win, 3);
}

// The queue and super_kind survive a reset, but the running super and its timers do not. The serve
// tick stays at 44 because it is set when play resumes, not when the puck is put back. The
// argument 1 serves toward positive y.
TEST(State, ResetKeepsScoresGaugesAndTheQueue) {
    ZVState s = ZVState::create(1, ZVSuperTable::empty());
    s.score0 = 3;
    s.charges[1] = 0.7;
    s.super_next = 2;
    s.super_kind = 4;
    s.rally_hits = 9;
    s.last_touch = 1;
    s.super_phase = Super::FIRED;
    s.super_fast = 20;
    s.super_ghost_seat = 1;
    s.strike_charge[0] = 0.5;
    s.serve_tick = 44;
    s.reset_positions(1);
    EXPECT_EQ(s.score0, 3);
    EXPECT_EQ(s.charges[1], 0.7);
    EXPECT_EQ(s.super_next, 2);
    EXPECT_EQ(s.super_kind, 4);
    EXPECT_EQ(s.serve_tick, 44);
    EXPECT_EQ(s.rally_hits, 0);
    EXPECT_EQ(s.last_touch, -1);
    EXPECT_EQ(s.super_phase, Super::NONE);
    EXPECT_EQ(s.super_fast, 0);
    EXPECT_EQ(s.super_ghost_seat, -1);
    EXPECT_EQ(s.strike_charge[0], 0.0);
    EXPECT_EQ(s.puck_vy, ZVConfig::SERVE_SPEED);
}

TEST(State, EmptySuperTableAnswersDefaults) {
    ZVState s = ZVState::create(1, ZVSuperTable::empty());
    s.supers = ZVSuperTable::empty();
    EXPECT_EQ(s.super_count(), 0);
    EXPECT_EQ(s.super_name(0), "");
    EXPECT_EQ(s.super_value(3, "ticks", 90.0), 90.0);
    EXPECT_EQ(s.super_value(3, ZVSuperField::CAP, 2.0), 2.0);
}

// Kinds below zero read the first entry and kinds past the end the last, so -3 gives "a" and 9
// gives "b". A field missing from the chosen entry returns the caller's default and is not looked
// up in another entry.
TEST(State, SuperLookupsClampTheKind) {
    ZVState s = ZVState::create(1, ZVSuperTable::empty());
    s.supers = make_supers({{"a", {{"ticks", 10}}}, {"b", {{"ticks", 20}, {"lock", 1}}}});
    EXPECT_EQ(s.super_name(-3), "a");
    EXPECT_EQ(s.super_name(9), "b");
    EXPECT_EQ(s.super_value(9, "ticks", 0), 20.0);
    EXPECT_EQ(s.super_value(0, "lock", -1), -1.0);
    EXPECT_EQ(s.super_value(1, ZVSuperField::LOCK, 0), 1.0);
    EXPECT_EQ(s.super_value(1, "unknown", 7), 7.0);
}

TEST(State, SideIndexIsClamped) {
    ZVState s = ZVState::create(1, ZVSuperTable::empty());
    EXPECT_EQ(&s.side(7), s.sides[1].get());
    EXPECT_EQ(&s.side(-2), s.sides[0].get());
}

// Only the first seat of a team sets its mouth, so the 0.5 on seat 3 is ignored and team 1 gets
// 0.2 x 0.5 = 0.1.
TEST(State, GoalMouthIsTheKeepersTimesItsShrink) {
    ZVState s = ZVState::create(1, ZVSuperTable::empty(), nullptr, 4);
    s.sides[1]->goal_half_w = 0.2;
    s.sides[3]->goal_half_w = 0.5; // not a keeper
    s.goal_shrink[1] = 0.5;
    EXPECT_EQ(s.goal_half_w(1), 0.1);
    EXPECT_EQ(s.goal_half_w(0), ZVConfig::GOAL_HALF_W);
}

// Heat is hits over 16, held at 1: four hits give 0.25, and 0.25 to the power 2.4 is about 0.036,
// so the cap is 3.5 + 7 x 0.036 = 3.751. Forty hits stop at 10.5. Pressure multiplies the whole
// cap, base included, even with no hits.
TEST(State, SpeedCapRampsWithRallyHits) {
    ZVState s = ZVState::create(1, ZVSuperTable::empty());
    s.rally_hits = 4;
    EXPECT_EQ(s.rally_heat(), 0.25);
    EXPECT_EQ(s.speed_cap(), 3.5 + 7.0 * ZVMath::pow(0.25, 2.4));
    EXPECT_NEAR(s.speed_cap(), 3.751, 0.001);
    s.pressure = 1.5;
    EXPECT_EQ(s.speed_cap(), (3.5 + 7.0 * ZVMath::pow(0.25, 2.4)) * 1.5);
    s.rally_hits = 40;
    EXPECT_EQ(s.speed_cap(), 10.5 * 1.5);
    s.rally_hits = 0;
    EXPECT_EQ(s.speed_cap(), 3.5 * 1.5);
    // The remembered power follows a change of the shared tuning.
    s.rally_hits = 8;
    s.tuning->rally_ramp_curve = 1.0;
    EXPECT_EQ(s.speed_cap(), (3.5 + 7.0 * 0.5) * 1.5);
    // A ramp of zero hits counts as fully ramped, so heat is 1 and nothing is divided by zero.
    s.tuning->rally_ramp_hits = 0;
    EXPECT_EQ(s.speed_cap(), 10.5 * 1.5);
    EXPECT_EQ(s.rally_heat(), 1.0);
}

// Tuning, supers and sides are shared pointers, so a write through the clone also changes the
// source, as the goals_to_win lines show. Mallets, gauges and the generator are separate. The
// hit_drives are not carried over but start at zero, and since the fingerprint leaves them out,
// both states still hash alike.
TEST(State, CloneSharesRecordsButOwnsItsArrays) {
    ZVState s = ZVState::create(9, ZVSuperTable::empty());
    s.hit_drives[0] = 3.0;
    ZVState c = s.clone();
    EXPECT_EQ(c.tuning, s.tuning);
    EXPECT_EQ(c.supers, s.supers);
    EXPECT_EQ(c.sides[0], s.sides[0]);
    EXPECT_EQ(c.hit_drives[0], 0.0);
    EXPECT_EQ(c.fingerprint(), s.fingerprint());
    c.mallets[0] = 0.3;
    c.charges[1] = 0.5;
    c.rng.next();
    EXPECT_EQ(s.mallets[0], 0.0);
    EXPECT_EQ(s.charges[1], 0.0);
    EXPECT_EQ(s.rng.state, ZVRng(9).state);
    c.tuning->goals_to_win = 2;
    EXPECT_EQ(s.tuning->goals_to_win, 2);
}

TEST(State, FingerprintOfAFreshStateIsPinned) {
    // Worked out independently from the byte layout (FNV-1a over the binary64
    // little-endian floats, then four bytes of each integer): a change to the
    // field order or the encoding shows up here before the gate.
    ZVState s = ZVState::create(1, ZVSuperTable::empty());
    EXPECT_EQ(s.fingerprint(), 0xe15c47d8u);
    ZVState other = ZVState::create(2, ZVSuperTable::empty());
    EXPECT_NE(s.fingerprint(), other.fingerprint()); // the generator state is covered
}

// Equal fingerprints therefore do not prove equal states: spin, strike charge and the event flags
// can differ unseen. A test about those fields has to compare them directly.
TEST(State, FingerprintIgnoresWhatItMustIgnore) {
    ZVState s = ZVState::create(3, ZVSuperTable::empty());
    uint32_t base = s.fingerprint();
    s.puck_spin = 2.0;
    s.heat_bounces = 4;
    s.strike_charge[0] = 0.5;
    s.hit_drives[1] = 2.0;
    s.goal_event = 1;
    s.serve_event = false;
    s.rewind_event = 0;
    s.tuning->spin_force = 3.0;
    s.pressure = 2.0; // only in the extended block
    s.last_touch = 1;
    EXPECT_EQ(s.fingerprint(), base);
}

// Every case starts from its own fresh state, so one covered field cannot hide another that is
// missing. The lambdas capture nothing, which lets them convert to plain function pointers.
// mallets[7] is the vy of seat 1, the last number of a two-seat array.
TEST(State, FingerprintCoversEveryListedField) {
    auto changes = std::vector<std::pair<const char*, void (*)(ZVState&)>>{
        {"puck_x", [](ZVState& s) { s.puck_x = 0.1; }},
        {"puck_vy", [](ZVState& s) { s.puck_vy = 0.1; }},
        {"mallet", [](ZVState& s) { s.mallets[7] = 0.1; }},
        {"charge", [](ZVState& s) { s.charges[1] = 0.1; }},
        {"super_vy", [](ZVState& s) { s.super_vy = 0.1; }},
        {"tick", [](ZVState& s) { s.tick = 5; }},
        {"phase", [](ZVState& s) { s.phase = Phase::GOAL_PAUSE; }},
        {"stall", [](ZVState& s) { s.stall_ticks = 3; }},
        {"owner", [](ZVState& s) { s.super_owner = 1; }},
        {"used", [](ZVState& s) { s.super_used = 1; }},
        {"third", [](ZVState& s) { s.super_third = 2; }},
        {"ghost", [](ZVState& s) { s.super_ghost_seat = 0; }},
        {"rng", [](ZVState& s) { s.rng.next(); }},
    };
    for (auto& [name, change] : changes) {
        ZVState s = ZVState::create(3, ZVSuperTable::empty());
        uint32_t base = s.fingerprint();
        change(s);
        EXPECT_NE(s.fingerprint(), base) << name;
    }
}

// Switching on any of these fields adds the extended block, after which a change of pressure must
// show in the hash. Without one the hash stays as it was for plain matches. A field that does
// nothing alone, like pulse_gain with no pulse_ticks, must not switch the block on.
TEST(State, ExtendedBlockIsCoveredExactlyWhenARuleFieldIsInUse) {
    auto rule_changes = std::vector<std::pair<const char*, void (*)(ZVState&)>>{
        {"magnet", [](ZVState& s) { s.sides[1]->magnet = 0.5; }},
        {"super_clock", [](ZVState& s) { s.sides[0]->super_clock = 600; }},
        {"stakes", [](ZVState& s) { s.sides[0]->stakes = 2; }},
        {"center_damping", [](ZVState& s) { s.tuning->center_damping = 0.95; }},
        {"pulse_ticks", [](ZVState& s) { s.tuning->pulse_ticks = 60; }},
        {"sudden_death_at", [](ZVState& s) { s.tuning->sudden_death_at = 3; }},
    };
    for (auto& [name, change] : rule_changes) {
        ZVState s = ZVState::create(3, ZVSuperTable::empty());
        uint32_t plain = s.fingerprint();
        change(s);
        EXPECT_TRUE(s.uses_rules()) << name;
        uint32_t with_rules = s.fingerprint();
        EXPECT_NE(with_rules, plain) << name;
        s.pressure = 1.5;
        EXPECT_NE(s.fingerprint(), with_rules) << name;
    }
    ZVState s = ZVState::create(3, ZVSuperTable::empty());
    s.tuning->pulse_gain = 1.1; // no effect while pulse_ticks is 0
    EXPECT_FALSE(s.uses_rules());
}
