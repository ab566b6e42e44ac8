/*
 * Exercises the whole tick: mallets chase their targets, the puck moves in substeps, meets rails
 * and goal mouths, and the phase goes from play to goal pause to finished. Most tests put the puck
 * one tick away from the event of interest and step once while the mallets hold still, so a single
 * cause decides the result. The last tests run long scripted matches and compare fingerprints,
 * which holds only if the same start and inputs always give the same state. Inputs come one per
 * seat, in seat order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sim/zv_scripted_player.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"
#include "sim/zv_step_context.hpp"
#include "zv_sim_fixtures.hpp"

namespace {
// Inputs that keep every mallet where it is.
std::vector<ZVInput> holding(const ZVState& s) {
    std::vector<ZVInput> in;
    for (int p = 0; p < s.player_count(); ++p)
        in.push_back({s.mallets[size_t(p) * 4], s.mallets[size_t(p) * 4 + 1]});
    return in;
}

// The targets are read anew from the present positions on every call, so the mallets stay put over
// many ticks.
void step_holding(ZVState& s) {
    auto in = holding(s);
    ZVSim::step_all(s, in);
}

// Starts with an empty super table and parked mallets, so that only what a test places or sets
// acts on the puck.
ZVState quiet_state(int players = 2) {
    ZVState s = ZVState::create(11, ZVSuperTable::empty(), nullptr, players);
    s.supers = ZVSuperTable::empty();
    park_mallets(s);
    return s;
}

// Puts the state straight into the fired phase, with 50 fast ticks left of a span of 60. The table
// has a single entry, and since kinds are clamped, whatever super_kind holds resolves to it. used
// presets the number of rails already hit.
void fire_super(ZVState& s, std::initializer_list<std::pair<std::string, double>> fields, int64_t owner,
                int64_t used = 0) {
    auto t = std::make_shared<ZVSuperTable>();
    ZVSuperEntry e;
    e.name = "test";
    for (const auto& [f, v] : fields) e.add(f, v);
    t->entries.push_back(e);
    s.supers = t;
    s.super_phase = Super::FIRED;
    s.super_fast = 50;
    s.super_span = 60;
    s.super_owner = owner;
    s.super_used = used;
}
} // namespace

// Even a finished match fills the three queue slots, in the order next, after, third, with one
// draw from 0 to 2 each for the three entries. The cloned generator repeats those draws. The
// second step must draw nothing, which the final state comparison proves. Events of the previous
// tick are cleared, while puck and mallets stay where they are.
TEST(Step, FinishedStateOnlyCountsTheTickAndFillsTheQueue) {
    ZVState s = quiet_state();
    s.supers = make_supers({{"a", {}}, {"b", {}}, {"c", {}}});
    s.phase = Phase::FINISHED;
    s.goal_event = 1;
    s.serve_event = true;
    s.rewind_event = 0;
    s.puck_vx = 1.0;
    ZVState before = s.clone();
    ZVRng r = s.rng.clone();
    ZVSim::step(s, {0.3, -0.3}, {0.3, 0.3});
    EXPECT_EQ(s.tick, before.tick + 1);
    EXPECT_EQ(s.goal_event, -1);
    EXPECT_FALSE(s.serve_event);
    EXPECT_EQ(s.rewind_event, -1);
    EXPECT_EQ(s.super_next, r.next_range(0, 2));
    EXPECT_EQ(s.super_after, r.next_range(0, 2));
    EXPECT_EQ(s.super_third, r.next_range(0, 2));
    EXPECT_EQ(s.mallets, before.mallets);
    EXPECT_EQ(s.puck_x, before.puck_x);
    EXPECT_EQ(s.puck_vx, 1.0);
    ZVSim::step(s, {0.3, -0.3}, {0.3, 0.3});
    EXPECT_EQ(s.rng.state, r.state); // a filled queue draws nothing
}

TEST(Step, EveryPhaseAdvancesTheTickByOne) {
    for (Phase ph : {Phase::PLAY, Phase::GOAL_PAUSE, Phase::FINISHED}) {
        ZVState s = quiet_state();
        s.phase = ph;
        s.phase_timer = 10;
        step_holding(s);
        EXPECT_EQ(s.tick, 1);
    }
}

// With the timer at 3 the match is still paused after two steps and resumes in the third. These
// steps run ticks 100, 101 and 102. The puck keeps its serve velocity through the pause without
// moving.
TEST(Step, GoalPauseMovesMalletsNotThePuckAndResumesPlay) {
    ZVState s = quiet_state();
    s.phase = Phase::GOAL_PAUSE;
    s.phase_timer = 3;
    place_puck(s, 0.0, 0.0, 0.0, 0.9);
    s.tick = 100;
    ZVSim::step(s, {0.3, -0.5}, {0.4, 0.9});
    EXPECT_NE(s.m0_x(), -0.4);
    EXPECT_EQ(s.puck_y, 0.0);
    EXPECT_EQ(s.puck_vy, 0.9);
    ZVSim::step(s, {0.3, -0.5}, {0.4, 0.9});
    EXPECT_EQ(s.phase, Phase::GOAL_PAUSE);
    ZVSim::step(s, {0.3, -0.5}, {0.4, 0.9});
    EXPECT_EQ(s.phase, Phase::PLAY);
    EXPECT_EQ(s.serve_tick, 102); // the tick being stepped when play resumed
}

// The limit leaves room for the puck on the centre line: its radius plus the mallet's plus a small
// margin. At the other edges the mallet's rim stops at the wall. The second half drives a real
// mallet at the line for 30 steps and expects it to settle on the same limit.
TEST(Step, MalletStopsShortOfTheCentreLine) {
    ZVTuning t;
    ZVSide side = ZVSide::from_tuning(t);
    const double mid = t.puck_r + side.mallet_r + ZVSim::MID_EPS;
    EXPECT_EQ(ZVSim::clamp_target_y(t, side, 0, 0.0), -mid);
    EXPECT_EQ(ZVSim::clamp_target_y(t, side, 1, 0.0), mid);
    EXPECT_EQ(ZVSim::clamp_target_y(t, side, 0, -5.0), -t.half_h + side.mallet_r);
    EXPECT_EQ(ZVSim::clamp_target_y(t, side, 1, 0.5), 0.5);
    EXPECT_EQ(ZVSim::clamp_target_x(t, side, 9.0), t.half_w - side.mallet_r);
    EXPECT_EQ(ZVSim::clamp_target_x(t, side, -9.0), -t.half_w + side.mallet_r);

    ZVState s = quiet_state();
    s.phase = Phase::GOAL_PAUSE;
    s.phase_timer = 1000;
    for (int i = 0; i < 30; ++i) ZVSim::step(s, {0.3, 0.0}, {0.3, 0.9});
    EXPECT_NEAR(s.m0_y(), -mid, 1e-12);
    EXPECT_NEAR(s.m0_x(), 0.3, 1e-12);
}

// A target 0.8 away would need speed 48 to be reached in one tick, so the cap applies. A target
// 0.05 away needs only 0.05 x 60 = 3, and the mallet lands on it. Once there its speed falls to
// zero, otherwise a resting mallet would still strike the puck as if moving.
TEST(Step, MalletSpeedIsCappedAndNeverOvershoots) {
    ZVState s = quiet_state();
    s.phase = Phase::GOAL_PAUSE;
    s.phase_timer = 1000;
    place_mallet(s, 0, 0.0, -0.9);
    ZVSim::step(s, {0.0, -0.1}, {0.4, 0.9});
    EXPECT_DOUBLE_EQ(s.m0_vy(), ZVConfig::MALLET_MAX_SPEED);
    place_mallet(s, 0, 0.0, -0.9);
    ZVSim::step(s, {0.0, -0.85}, {0.4, 0.9});
    EXPECT_NEAR(s.m0_vy(), 0.05 * 60.0, 1e-12);
    EXPECT_NEAR(s.m0_y(), -0.85, 1e-15);
    ZVSim::step(s, {0.0, -0.85}, {0.4, 0.9});
    EXPECT_EQ(s.m0_vx(), 0.0);
    EXPECT_NEAR(s.m0_vy(), 0.0, 1e-12);
}

TEST(Step, TwoInputsOnFourSeatsMoveOnlySeatsZeroAndOne) {
    ZVState s = quiet_state(4);
    s.phase = Phase::GOAL_PAUSE;
    s.phase_timer = 1000;
    place_mallet(s, 2, 0.4, -0.9, 0.5, 0.0);
    place_mallet(s, 3, 0.4, 0.9, 0.0, -0.25);
    ZVSim::step(s, {0.0, -0.5}, {0.0, 0.5});
    EXPECT_EQ(s.mallets[8 + 2], 0.5);
    EXPECT_EQ(s.mallets[12 + 3], -0.25);
    EXPECT_EQ(s.mallets[8], 0.4 + 0.5 * ZVConfig::DT);
    EXPECT_NE(s.m0_vx(), 0.0);
    EXPECT_NE(s.m1_vx(), 0.0);
}

struct MouthCase {
    const char* name;
    double x;
    bool scores;
};

inline void PrintTo(const MouthCase& c, std::ostream* os) { *os << c.name; }

class EndWall : public ::testing::TestWithParam<MouthCase> {};

// At speed 3 the puck travels 0.05 and would pass the end at 1.1 within the step. The comparison
// with 0.18 is strict, so a puck exactly on the edge bounces off, on both sides alike. After a
// bounce its centre is back within 1.1 minus its radius.
TEST_P(EndWall, MouthIsOpenStrictlyInsideItsHalfWidth) {
    const MouthCase& c = GetParam();
    ZVState s = quiet_state();
    place_puck(s, c.x, 1.095, 0.0, 3.0);
    step_holding(s);
    if (c.scores) {
        EXPECT_EQ(s.score0, 1) << c.name;
        EXPECT_EQ(s.goal_event, 0);
        EXPECT_EQ(s.phase, Phase::GOAL_PAUSE);
        EXPECT_EQ(s.puck_vy, -ZVConfig::SERVE_SPEED); // the serve drifts into the scorer's half
    } else {
        EXPECT_EQ(s.score0, 0) << c.name;
        EXPECT_LT(s.puck_vy, 0.0) << c.name;
        EXPECT_LE(s.puck_y, 1.1 - 0.04);
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, EndWall,
                         ::testing::Values(MouthCase{"centre", 0.0, true},
                                           MouthCase{"just inside", 0.1799, true},
                                           MouthCase{"on the edge", 0.18, false},
                                           MouthCase{"outside", 0.3, false},
                                           MouthCase{"edge, other side", -0.18, false}));

// The mirrored case at the negative end, where team 1 scores and the serve goes to positive y. The
// pause timer still has its full length, as the step that scores does not count it down.
TEST(Step, AGoalServesTowardTheScorersOwnHalf) {
    ZVState s = quiet_state();
    place_puck(s, 0.0, -1.095, 0.0, -3.0);
    step_holding(s);
    EXPECT_EQ(s.score1, 1);
    EXPECT_EQ(s.goal_event, 1);
    EXPECT_TRUE(s.serve_event);
    EXPECT_EQ(s.puck_vy, ZVConfig::SERVE_SPEED);
    EXPECT_EQ(s.puck_x, 0.0);
    EXPECT_EQ(s.phase_timer, ZVConfig::GOAL_PAUSE_TICKS);
}

// fields does not own its elements. The arrays behind the lists live as long as the local table
// that is initialised with them, so a copy of a case must not outlive it.
struct SuperGoalCase {
    const char* name;
    std::initializer_list<std::pair<std::string, double>> fields;
    int64_t owner;
    int64_t used;
    bool scores;
};

// A lock turns away goals by the foes of its owner and lets the owner score. A ricochet asks the
// owner for at least that many rail hits first, so 2 refuses after one and allows after two, while
// 0.9 is truncated to 0 and asks for none. A refused goal acts as a closed wall and sends the puck
// back.
TEST(Step, FiredSupersCanRefuseAGoal) {
    const SuperGoalCase cases[] = {
        {"lock, scorer is the foe", {{"lock", 1}}, 0, 0, false},
        {"lock, scorer is the owner", {{"lock", 1}}, 1, 0, true},
        {"ricochet 2 after one rail", {{"ricochet", 2}}, 1, 1, false},
        {"ricochet 2 after two rails", {{"ricochet", 2}}, 1, 2, true},
        {"ricochet 0.9 truncates to none", {{"ricochet", 0.9}}, 1, 0, true},
        {"no rule", {{"ghost", 1}}, 0, 0, true},
    };
    for (const auto& c : cases) {
        ZVState s = quiet_state();
        fire_super(s, c.fields, c.owner, c.used);
        place_puck(s, 0.0, -1.095, 0.0, -3.0); // team 1 scores here
        step_holding(s);
        EXPECT_EQ(s.score1, c.scores ? 1 : 0) << c.name;
        if (!c.scores) {
            EXPECT_GT(s.puck_vy, 0.0) << c.name;
        }
    }
}

// The stakes on the conceding seat double the goal, 6 + 2 = 8. The match ends by reaching or
// passing the target, and the surplus point is kept.
TEST(Step, GoalPointsCanFinishPastTheTarget) {
    ZVState s = quiet_state();
    s.score0 = 6;
    s.score1 = 3;
    s.sides[1]->stakes = 2.0;
    place_puck(s, 0.0, 1.095, 0.0, 3.0);
    step_holding(s);
    EXPECT_EQ(s.score0, 8);
    EXPECT_EQ(s.phase, Phase::FINISHED);
}

// What counts is the tie before the goal: from 3-3 or 4-4 the next goal ends the match, from 2-2
// it goes on.
TEST(Step, SuddenDeathEndsATieAtItsScore) {
    for (auto [tied, finished] : {std::pair<int64_t, bool>{3, true}, {4, true}, {2, false}}) {
        ZVState s = quiet_state();
        s.tuning->sudden_death_at = 3;
        s.score0 = tied;
        s.score1 = tied;
        place_puck(s, 0.0, 1.095, 0.0, 3.0);
        step_holding(s);
        EXPECT_EQ(s.score0, tied + 1);
        EXPECT_EQ(s.phase, finished ? Phase::FINISHED : Phase::GOAL_PAUSE) << tied;
    }
}

// The puck starts just past the contact line at -0.56 and heads outward. super_used counts the
// rail hit even though no super is running.
TEST(Step, SideRailsMirrorAndCountBounces) {
    ZVState s = quiet_state();
    place_puck(s, -0.555, 0.0, -3.0, 0.5);
    step_holding(s);
    EXPECT_GT(s.puck_vx, 0.0);
    EXPECT_GE(s.puck_x, -(0.6 - 0.04));
    EXPECT_EQ(s.super_used, 1);
    // restitution 0.92, then one tick of damping; below the cap
    EXPECT_DOUBLE_EQ(s.puck_vx, 3.0 * 0.92 * 0.9985);
}

// At 60 ticks a second four seconds are 240 ticks, so after 239 the match is still in play and one
// more step serves again. Nobody scores, and the serve goes to positive y, the half where the puck
// lay.
TEST(Step, APuckAtRestIsReservedAfterFourSeconds) {
    ZVState s = quiet_state();
    place_puck(s, 0.2, 0.5);
    for (int i = 0; i < 239; ++i) step_holding(s);
    EXPECT_EQ(s.phase, Phase::PLAY);
    EXPECT_EQ(s.stall_ticks, 239);
    step_holding(s);
    EXPECT_EQ(s.phase, Phase::GOAL_PAUSE);
    EXPECT_TRUE(s.serve_event);
    EXPECT_EQ(s.puck_x, 0.0);
    EXPECT_EQ(s.puck_y, 0.0);
    EXPECT_EQ(s.puck_vy, ZVConfig::SERVE_SPEED);
    EXPECT_EQ(s.score0 + s.score1, 0);
    EXPECT_EQ(s.goal_event, -1);
}

// A speed of 0.003 is set to exactly zero, so damping does not leave the puck creeping. The fast
// puck ends right at the cap, which a later damping would have pushed it below.
TEST(Step, SlowPuckFallsAsleepAndFastPuckIsCapped) {
    ZVState s = quiet_state();
    place_puck(s, 0.1, 0.3, 0.003, 0.0);
    step_holding(s);
    EXPECT_EQ(s.puck_vx, 0.0);
    place_puck(s, 0.0, 0.3, 0.0, 30.0);
    step_holding(s);
    EXPECT_DOUBLE_EQ(s.puck_vy, s.speed_cap());
}

// Spin shrinks to 0.985 of itself per tick. From 0.0101 it would fall to about 0.00995, which is
// small enough to be set to zero.
TEST(Step, SpinBendsThePathToTheLeft) {
    ZVState s = quiet_state();
    s.tuning->spin_force = 10.0;
    place_puck(s, 0.0, 0.3, 0.0, 2.0);
    s.puck_spin = 1.0;
    step_holding(s);
    EXPECT_LT(s.puck_vx, 0.0); // travelling +y, left is -x
    EXPECT_DOUBLE_EQ(s.puck_spin, 0.985);
    s.puck_spin = 0.0101;
    step_holding(s);
    EXPECT_EQ(s.puck_spin, 0.0);
}

// The step reads the substep length from a table folded at compile time:
// every entry has the bits of the division made at run time.
TEST(Step, SubstepLengthsAreTheDivisionsBits) {
    for (int64_t n = 1; n <= ZVConfig::MAX_SUBSTEPS; ++n) {
        // volatile keeps the compiler from folding this division too, which would leave nothing
        // computed at run time to compare with the table.
        volatile double dt = ZVConfig::DT;
        volatile double count = static_cast<double>(n);
        EXPECT_TRUE(zvcache::same_bits(zvstep::SUBSTEP_DT[static_cast<size_t>(n)], dt / count)) << n;
    }
}

// A substep may cover half the puck radius, 0.02. Speed 2.3 moves 0.0383 a tick, a ratio of 1.92,
// so two substeps; 2.5 gives 2.08 and three. Mallet speed counts as well, through mallets[2], the
// vx of seat 0. The count stays between 1 and 16.
TEST(Step, SubstepCountFollowsTheFastestBody) {
    ZVState s = quiet_state();
    place_puck(s, 0.0, 0.3, 0.0, 0.0);
    EXPECT_EQ(ZVSim::substep_count(s), 1);
    s.puck_vy = 2.3; // 0.0383 per tick over half the puck radius
    EXPECT_EQ(ZVSim::substep_count(s), 2);
    s.puck_vy = 2.5;
    EXPECT_EQ(ZVSim::substep_count(s), 3);
    s.puck_vy = 1000.0;
    EXPECT_EQ(ZVSim::substep_count(s), 16);
    s.mallets[2] = 6.0;
    s.puck_vy = 0.0;
    s.tuning->puck_r = 0.0; // unsanitised: an infinite quotient takes the cap
    EXPECT_EQ(ZVSim::substep_count(s), 16);
    // Nothing moves and the radius is zero, so the quotient is NaN. It has to be caught before the
    // conversion to an integer, which is undefined for NaN, and gives one substep.
    s.mallets[2] = 0.0;
    EXPECT_EQ(ZVSim::substep_count(s), 1);
    s.mallets[2] = 6.0;
    s.tuning->puck_r = -0.04; // a negative quotient: one substep
    EXPECT_EQ(ZVSim::substep_count(s), 1);
}

namespace {
// inputs is one flat list, seat by seat within each tick, so tick i of a match with n seats starts
// at i x n. prints holds one fingerprint for every 500 ticks.
struct Recorded {
    std::vector<ZVInput> inputs;
    std::vector<uint32_t> prints;
};

// Every seat gets its own player seed, seed x 31 + seat, so team mates do not move as one. The
// side rules are applied before the first step, and a replay has to set them at the same point.
Recorded play(int64_t seed, const ZVTuning& t, int players, int ticks, void (*sides)(ZVState&)) {
    ZVState s = ZVState::create(seed, ZVSuperTable::empty(), &t, players);
    s.supers = make_supers({{"a", {{"curve", 4}, {"flips", 2}}}, {"b", {{"ghost", 1}}}, {"c", {{"aim", 1}}}});
    if (sides) sides(s);
    std::vector<ZVScriptedPlayer> players_;
    for (int p = 0; p < s.player_count(); ++p) players_.emplace_back(seed * 31 + p, ZVState::team_of(p));
    Recorded r;
    for (int i = 0; i < ticks; ++i) {
        size_t first = r.inputs.size();
        for (auto& pl : players_) r.inputs.push_back(pl.think(s));
        // The span is taken only after all seats have been appended, because growing the vector
        // may move its storage.
        ZVSim::step_all(s, std::span(&r.inputs[first], size_t(s.player_count())));
        if (i % 500 == 499) r.prints.push_back(s.fingerprint());
    }
    return r;
}
} // namespace

// The replay uses the recorded inputs and no players, so a difference comes from the step or the
// setup. Fingerprints are compared at 12 points of 6000 ticks, for two and four seats, with and
// without side rules.
TEST(Step, SameSeedTuningSidesAndInputsGiveTheSameMatch) {
    ZVTuning spin;
    spin.spin_transfer = 0.3;
    spin.spin_force = 1.5;
    spin.spin_bank = 0.2;
    spin.serve_spread = 0.35;
    spin.heat_gain = 0.02;
    auto rules = [](ZVState& s) {
        s.sides[0]->magnet = 1.0;
        s.sides[1]->foe_slow_ticks = 20;
        s.sides[1]->super_clock = 600;
        s.sides[0]->charge_gain = 0.5;
        s.sides[0]->charge_boost = 0.5;
    };
    for (int players : {2, 4}) {
        for (bool with_rules : {false, true}) {
            // The unary plus turns the lambda into a function pointer; a lambda and nullptr have
            // no common type for the conditional.
            Recorded a = play(2026, spin, players, 6000, with_rules ? +rules : nullptr);
            // Replay the recorded inputs on a state created afresh.
            ZVState s = ZVState::create(2026, ZVSuperTable::empty(), &spin, players);
            s.supers = make_supers(
                {{"a", {{"curve", 4}, {"flips", 2}}}, {"b", {{"ghost", 1}}}, {"c", {{"aim", 1}}}});
            if (with_rules) rules(s);
            size_t n = size_t(s.player_count());
            std::vector<uint32_t> prints;
            for (int i = 0; i < 6000; ++i) {
                ZVSim::step_all(s, std::span(&a.inputs[size_t(i) * n], n));
                if (i % 500 == 499) prints.push_back(s.fingerprint());
            }
            EXPECT_EQ(prints, a.prints) << players << " seats, rules " << with_rules;
        }
    }
}

// The clone is taken after 1000 ticks of play, so anything clone leaves out that affects later
// steps shows up as a difference. The inputs are computed once and given to both, because each
// call to think advances the player's own generator. Comparing after every step names the first
// tick that differs.
TEST(Step, ACloneSteppedLikeItsSourceStaysIdentical) {
    ZVState s = ZVState::create(31337, ZVSuperTable::empty());
    s.supers = make_supers({{"a", {{"knock", 1}}}, {"b", {{"counter", 1}}}});
    ZVScriptedPlayer p0(1, 0), p1(2, 1);
    for (int i = 0; i < 1000; ++i) ZVSim::step(s, p0.think(s), p1.think(s));
    ZVState c = s.clone();
    for (int i = 0; i < 3000; ++i) {
        ZVInput a = p0.think(s), b = p1.think(s);
        ZVSim::step(s, a, b);
        ZVSim::step(c, a, b);
        ASSERT_EQ(c.fingerprint(), s.fingerprint()) << i;
    }
    // Guards against an empty success: two states in which nothing ever happened would match as
    // well.
    EXPECT_GT(s.score0 + s.score1 + s.rally_hits, 0);
}
