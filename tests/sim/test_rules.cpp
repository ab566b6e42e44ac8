/*
 * Checks the rule hooks one at a time: each test builds a neutral table, sets a few side or tuning
 * fields, calls one hook directly and compares the result and the state it changed. One test goes
 * through a full step instead, to show that a rewound goal leads to a serve without a point. Even
 * seats belong to team 0 in the negative y half, odd seats to team 1. Many comparisons are exact,
 * so even a reordered floating-point product in a hook can fail them.
 */
#include <gtest/gtest.h>

#include "sim/zv_rules.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"
#include "zv_sim_fixtures.hpp"

namespace {
// The super table is assigned again after create, so the tests run with an empty one whatever
// create stored.
ZVState table(int players = 2) {
    ZVState s = ZVState::create(3, ZVSuperTable::empty(), nullptr, players);
    s.supers = ZVSuperTable::empty();
    park_mallets(s);
    return s;
}
} // namespace

TEST(Rules, NeutralFieldsGiveNeutralHooks) {
    ZVState s = table(4);
    place_puck(s, 0.1, -0.3, 1.0, -2.0);
    s.last_touch = 2;
    EXPECT_EQ(ZVRules::damping(s), ZVConfig::PUCK_DAMPING);
    EXPECT_EQ(ZVRules::rail_factor(s), 1.0);
    EXPECT_EQ(ZVRules::on_hit(s, 1, true), 1.0);
    EXPECT_EQ(ZVRules::mallet_ceiling(s, 0, 8.0), 8.0);
    EXPECT_EQ(ZVRules::goal_points(s, 0), 1);
    s.ice_until = 10;
    EXPECT_EQ(ZVRules::damping(s), 1.0 - (1.0 - ZVConfig::PUCK_DAMPING) * ZVRules::ICE_FRICTION);
}

// The window includes its last tick: 180 ticks after the serve still counts, 181 does not. Team 0
// is the scorer, so the rewind is looked up on seat 1, and rewind_event then holds 1.
TEST(Rules, QuickGoalAndRewindWindowsEndAfter180Ticks) {
    for (auto [since, quick] : {std::pair<int64_t, bool>{0, true}, {180, true}, {181, false}}) {
        ZVState s = table();
        s.serve_tick = 1000;
        s.tick = 1000 + since;
        s.sides[0]->quick_goal_points = 2.0;
        s.sides[1]->rewinds = 1.0;
        EXPECT_EQ(ZVRules::goal_points(s, 0), quick ? 2 : 1) << since;
        EXPECT_EQ(ZVRules::rewound(s, 0), quick) << since;
        EXPECT_EQ(s.rewind_event, quick ? 1 : -1);
    }
}

// Each successful call to rewound uses up one rewind, so asking twice about the same goal would
// spend two. The argument is the scoring team, while the counter that rises belongs to the keeper
// it scored on.
TEST(Rules, AKeeperCancelsAsManyQuickGoalsAsItsRewinds) {
    ZVState s = table();
    s.sides[0]->rewinds = 2.0;
    EXPECT_TRUE(ZVRules::rewound(s, 1));
    EXPECT_TRUE(ZVRules::rewound(s, 1));
    EXPECT_FALSE(ZVRules::rewound(s, 1));
    EXPECT_EQ(s.rewinds_used[0], 2);
    EXPECT_FALSE(ZVRules::rewound(s, 0)); // the other keeper has none
}

// At speed 3 the puck covers 0.05 in a tick, from -1.095 to past the end at -1.1, so team 1 would
// score. The rewind of seat 0 leaves the score and goal_event untouched but still starts the pause
// and the serve.
TEST(Rules, ARewoundGoalServesWithoutScoring) {
    ZVState s = table();
    s.sides[0]->rewinds = 1.0;
    place_puck(s, 0.0, -1.095, 0.0, -3.0);
    ZVSim::step(s, {-0.4, -0.9}, {0.4, 0.9});
    EXPECT_EQ(s.score1, 0);
    EXPECT_EQ(s.goal_event, -1);
    EXPECT_EQ(s.rewind_event, 0);
    EXPECT_EQ(s.phase, Phase::GOAL_PAUSE);
    EXPECT_TRUE(s.serve_event);
    EXPECT_EQ(s.puck_vy, ZVConfig::SERVE_SPEED); // toward the would-be scorer
}

// The best quick value within the scoring team counts, not the sum: 2 and 3 give 3. Stakes are
// taken from any seat, even a foe, so the 2 on seat 3 doubles it to 6. Rounding comes after the
// product: 1.25 x 2 = 2.5 gives 3.
TEST(Rules, QuickPointsOfTheTeamTimesTheLargestStakes) {
    ZVState s = table(4);
    s.sides[0]->quick_goal_points = 2.0;
    s.sides[2]->quick_goal_points = 3.0;
    s.sides[1]->quick_goal_points = 3.0; // the other team's: not counted
    EXPECT_EQ(ZVRules::goal_points(s, 0), 3);
    s.sides[3]->stakes = 2.0;
    EXPECT_EQ(ZVRules::goal_points(s, 0), 6);
    s.sides[1]->quick_goal_points = 1.0;
    s.sides[0]->quick_goal_points = 1.25;
    s.sides[2]->quick_goal_points = 1.0;
    EXPECT_EQ(ZVRules::goal_points(s, 0), 3); // 2.5 rounds away from zero
}

// The first goal takes the scorer's own mouth from 1 to 0.7 and the second stops at the floor.
// Conceding sets it back to full width.
TEST(Rules, FirewallNarrowsTheScorersGoalDownToItsFloor) {
    ZVState s = table();
    s.sides[0]->firewall = 0.3;
    ZVRules::on_goal(s, 0);
    EXPECT_DOUBLE_EQ(s.goal_shrink[0], 0.7);
    ZVRules::on_goal(s, 0);
    EXPECT_EQ(s.goal_shrink[0], ZVRules::FIREWALL_FLOOR);
    ZVRules::on_goal(s, 1);
    EXPECT_EQ(s.goal_shrink[0], 1.0);
    EXPECT_EQ(s.goal_shrink[1], 1.0);
}

// The scorer's gauge would reach 0.8 + 0.4 = 1.2 and stops at 1, while the conceder's ends at 0.
// The 120.9 ice ticks are truncated to 120 and added after the goal pause, so the pause does not
// use them up. Team 1 has neither ice nor pressure set, so its goal leaves both as they were.
TEST(Rules, GoalChargeIceAndPressureFollowTheScorer) {
    ZVState s = table();
    s.sides[0]->goal_charge = 0.4;
    s.sides[1]->goal_charge = 0.4;
    s.sides[0]->ice_ticks = 120.9;
    s.sides[0]->pressure = 0.2;
    s.charges[0] = 0.8;
    s.charges[1] = 0.5;
    s.tick = 1000;
    ZVRules::on_goal(s, 0);
    EXPECT_EQ(s.charges[0], 1.0);
    EXPECT_EQ(s.charges[1], 0.0);
    EXPECT_EQ(s.ice_until, 1000 + ZVConfig::GOAL_PAUSE_TICKS + 120);
    EXPECT_DOUBLE_EQ(s.pressure, 1.2);
    ZVRules::on_goal(s, 1);
    EXPECT_EQ(s.ice_until, 1000 + ZVConfig::GOAL_PAUSE_TICKS + 120);
    EXPECT_DOUBLE_EQ(s.pressure, 1.2);
}

// The period 600.7 is truncated to 600 before the multiple is tested. Tick 0 is also a multiple
// and has to be excluded, or a match would begin with a full gauge.
TEST(Rules, SuperClockFillsTheGaugeOnItsMultiplesButNotAtTickZero) {
    for (auto [tick, fills] :
         {std::pair<int64_t, bool>{0, false}, {599, false}, {600, true}, {1200, true}, {1201, false}}) {
        ZVState s = table();
        s.sides[1]->super_clock = 600.7;
        s.tick = tick;
        ZVRules::clock(s);
        EXPECT_EQ(s.charges[1], fills ? 1.0 : 0.0) << tick;
        EXPECT_EQ(s.charges[0], 0.0);
    }
}

TEST(Rules, HomeDampingActsOnlyInsideTheSeatsHalf) {
    for (auto [y, k] : {std::pair{0.0, ZVConfig::PUCK_DAMPING},
                        {-0.5, ZVConfig::PUCK_DAMPING * 0.95},
                        {0.5, ZVConfig::PUCK_DAMPING}}) {
        ZVState s = table();
        s.sides[0]->home_damping = 0.95;
        s.puck_y = y;
        EXPECT_EQ(ZVRules::damping(s), k) << y;
    }
}

// The band is measured by distance from the centre line; a signed comparison would wrongly take
// -0.17 as inside.
TEST(Rules, CentreBandDamping) {
    ZVState s = table();
    s.tuning->center_damping = 0.97;
    s.puck_y = 0.16; // inside 0.15 x 1.1 = 0.165
    EXPECT_EQ(ZVRules::damping(s), ZVConfig::PUCK_DAMPING * 0.97);
    s.puck_y = -0.17;
    EXPECT_EQ(ZVRules::damping(s), ZVConfig::PUCK_DAMPING);
}

// The foe's touch counts up to and including nine ticks back. Each hit also records its own tick
// and seat, which later counters and wall boosts read.
TEST(Rules, CounterStrikeWithinNineTicksOfAFoeTouch) {
    for (auto [ago, factor] : {std::pair<int64_t, double>{9, 1.8}, {10, 1.0}, {0, 1.8}}) {
        ZVState s = table();
        s.sides[0]->counter_boost = 1.8;
        s.tick = 500;
        s.last_hit_tick[1] = static_cast<int32_t>(500 - ago);
        EXPECT_EQ(ZVRules::on_hit(s, 0, true), factor) << ago;
        EXPECT_EQ(s.last_hit_tick[0], 500);
        EXPECT_EQ(s.last_touch, 0);
    }
    ZVState s = table();
    s.sides[0]->counter_boost = 1.8;
    s.last_hit_tick[1] = 0;
    EXPECT_EQ(ZVRules::on_hit(s, 0, false), 1.0); // only strikes counter
}

// Slowing keeps the later end: seat 1 goes to 100 + 30 = 130, with 30.5 truncated, but seat 3
// stays at 500. The launcher's recoil is counted from the end of the arming ticks.
TEST(Rules, HitsSlowTheFoesAndSupersSlowTheLauncher) {
    ZVState s = table(4);
    s.sides[0]->foe_slow_ticks = 30.5;
    s.sides[0]->super_recoil = 40;
    s.tick = 100;
    s.slow_until[3] = 500;
    ZVRules::on_hit(s, 0, false);
    EXPECT_EQ(s.slow_until[1], 130);
    EXPECT_EQ(s.slow_until[3], 500);
    EXPECT_EQ(s.slow_until[2], 0);
    EXPECT_EQ(ZVRules::mallet_ceiling(s, 1, 8.0), 8.0 * ZVRules::SLOWED);
    ZVRules::on_super(s, 0);
    EXPECT_EQ(s.slow_until[0], 100 + ZVConfig::SUPER_ARM_TICKS + 40);
}

TEST(Rules, ApproachSpeedWhileThePuckComesToward) {
    ZVState s = table();
    s.sides[0]->approach_speed = 1.5;
    s.puck_vy = -1.0;
    EXPECT_EQ(ZVRules::mallet_ceiling(s, 0, 8.0), 12.0);
    s.puck_vy = 1.0;
    EXPECT_EQ(ZVRules::mallet_ceiling(s, 0, 8.0), 8.0);
}

// The product takes own_wall from the team whose half holds the puck and foe_wall from the other
// team. At y = -0.2 that is 0.5 x 1.0, at y = 0 it is 1.5 x 0.8. The wall_boost joins in only once
// its seat was the last to touch.
TEST(Rules, RailFactorMultipliesWallsOfEverySeatAndTheLastToucher) {
    ZVState s = table();
    s.sides[0]->own_wall = 0.5;
    s.sides[0]->foe_wall = 1.5;
    s.sides[1]->own_wall = 0.8;
    s.sides[1]->wall_boost = 1.25;
    s.puck_y = -0.2; // team 0's half
    EXPECT_EQ(ZVRules::rail_factor(s), 0.5 * 1.0);
    s.puck_y = 0.0; // counts as half 1
    EXPECT_EQ(ZVRules::rail_factor(s), 1.5 * 0.8);
    s.last_touch = 1;
    EXPECT_EQ(ZVRules::rail_factor(s), 1.5 * 0.8 * 1.25);
}

// The reach is 3 x 0.092 = 0.276, and the pull fades linearly to zero there. At distance 0.2 the
// factor is 1 - 0.2 / 0.276, about 0.275. The second placement must also clear the velocity, or
// the first pull would remain.
TEST(Rules, MagnetPullsWithinReachOnly) {
    ZVState s = table();
    s.sides[0]->magnet = 3.0;
    place_mallet(s, 0, 0.0, -0.5);
    place_puck(s, 0.0, -0.3);
    ZVRules::attract(s);
    double reach = 3.0 * (0.04 + 0.052);
    EXPECT_DOUBLE_EQ(s.puck_vy, -(3.0 * ZVConfig::DT * (1.0 - 0.2 / reach)));
    place_puck(s, 0.0, -0.5 + reach + 0.001);
    ZVRules::attract(s);
    EXPECT_EQ(s.puck_vy, 0.0);
}

// Pulses count from the serve, not from tick 0: 120 ticks after a serve at 30 is tick 150, no
// multiple of 60, and still boosts. The serve tick itself does not.
TEST(Rules, PulseOnMultiplesSinceTheServe) {
    for (auto [since, boosted] : {std::pair<int64_t, bool>{0, false}, {120, true}, {121, false}}) {
        ZVState s = table();
        s.tuning->pulse_ticks = 60;
        s.tuning->pulse_gain = 1.1;
        s.serve_tick = 30;
        s.tick = 30 + since;
        s.puck_vx = 1.0;
        ZVRules::pulse(s);
        EXPECT_EQ(s.puck_vx, boosted ? 1.1 : 1.0) << since;
    }
}
