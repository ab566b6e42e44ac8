/*
 * Tests the computer player, whose think takes a state and returns the point its mallet should
 * move to. The tests start with the parameters that level and style give, then follow a think
 * through delayed sight, aim error, choice of target and the limit on travel, and also cover
 * supers and partner roles. Helpers remove the aim error or the speed cap, so that an input can be
 * compared with a target worked out by hand. Whole matches at the end check that equal seeds
 * repeat exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "run/zv_content.hpp"
#include "sim/zv_ai.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"
#include "zv_sim_fixtures.hpp"

namespace {
using Style = ZVAi::Style;

constexpr double NEAR = 1e-12;
constexpr double BEHIND = 0.04 + 0.052; // puck_r + mallet_r
// Seat 0's home y, -0.748. The guard lines below are this times (1.35 - guard_depth): 0.45 gives
// -0.748 × 0.9 = -0.6732, and the wall's 0.05 gives -0.9724, nearer its own goal.
constexpr double HOME0 = -0.68 * 1.1;

// A state without supers, mallets parked far from the centre line.
ZVState table(int players = 2) {
    ZVState s = ZVState::create(5, ZVSuperTable::empty(), nullptr, players);
    s.supers = ZVSuperTable::empty();
    park_mallets(s);
    return s;
}

// Every mallet reaches any point of the table within one tick.
void unlimited(ZVState& s) {
    // The limit lives in objects held by pointer, so this also changes any other state that shares
    // these sides.
    for (auto& side : s.sides) side->mallet_max_speed = 1000.0;
}

// A player without aim error: on an unlimited table its input is its target.
ZVAi exact(ZVAi ai) {
    // The error's goal is a random fraction of aim_error, so zero keeps the error at zero from the
    // first think.
    ai.aim_error = 0.0;
    return ai;
}

// The puck y at a given depth in team 0's half.
double y_at_depth(double depth) { return -(1.0 - depth) * 1.1; }

// The defaults are the balanced style at level 3, so a case names just what differs. Designated
// initialisers must follow the order of these fields, so moving a field means reordering the
// tables too.
struct Params {
    double guard_depth = 0.45, chase_depth = 0.55, patrol_amp = 0.0;
    int64_t patrol_period = 90;
    double mirror = 0.0, bank_bias = 0.0, burst = 1.0, predict_horizon = 0.6, bank_blindness = 1.6;
    int64_t reaction_ticks = 13;
    double aim_error = 0.075, speed_factor = 0.9, super_iq = 0.6;
};

void expect_params(const ZVAi& ai, const Params& p) {
    EXPECT_DOUBLE_EQ(ai.guard_depth, p.guard_depth);
    EXPECT_DOUBLE_EQ(ai.chase_depth, p.chase_depth);
    EXPECT_DOUBLE_EQ(ai.patrol_amp, p.patrol_amp);
    EXPECT_EQ(ai.patrol_period, p.patrol_period);
    EXPECT_DOUBLE_EQ(ai.mirror, p.mirror);
    EXPECT_DOUBLE_EQ(ai.bank_bias, p.bank_bias);
    EXPECT_DOUBLE_EQ(ai.burst, p.burst);
    EXPECT_DOUBLE_EQ(ai.predict_horizon, p.predict_horizon);
    EXPECT_DOUBLE_EQ(ai.bank_blindness, p.bank_blindness);
    EXPECT_EQ(ai.reaction_ticks, p.reaction_ticks);
    EXPECT_DOUBLE_EQ(ai.aim_error, p.aim_error);
    EXPECT_DOUBLE_EQ(ai.speed_factor, p.speed_factor);
    EXPECT_DOUBLE_EQ(ai.super_iq, p.super_iq);
}
} // namespace

// --- levels and styles --------------------------------------------------------

TEST(AiLevel, SetsReactionAimSpeedAndSuperIq) {
    struct Case {
        int64_t level, reaction;
        double aim, speed, iq;
    };
    // super_iq follows level / 5 held between 0 and 1, so level 3 gives 0.6 and level -1 gives
    // 0.0. Reaction, aim and speed take the level 6 values for the levels outside 0 to 6, which is
    // why -1 pairs quick reactions with no super_iq.
    const Case cases[] = {
        {0, 28, 0.2, 0.8, 0.0},     {1, 22, 0.15, 0.84, 0.2}, {2, 16, 0.1, 0.88, 0.4},
        {3, 13, 0.075, 0.9, 0.6},   {4, 9, 0.05, 0.96, 0.8},  {5, 6, 0.032, 1.0, 1.0},
        {6, 4, 0.018, 1.0, 1.0},    {7, 4, 0.018, 1.0, 1.0},  {-1, 4, 0.018, 1.0, 0.0},
        {1000, 4, 0.018, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        ZVAi ai = ZVAi::make(77, 1, c.level);
        expect_params(ai, Params{.reaction_ticks = c.reaction,
                                 .aim_error = c.aim,
                                 .speed_factor = c.speed,
                                 .super_iq = c.iq});
        // Construction seeds the generator but draws nothing; a draw here would shift the whole
        // random sequence of a match.
        EXPECT_EQ(ai.rng.state, ZVRng(77).state);
        EXPECT_EQ(ai.side, 1);
        EXPECT_EQ(ai.partner, -1);
        EXPECT_EQ(ai.style, Style::BALANCED);
        EXPECT_EQ(ZVAi::style_key(ai.style), "style.balanced");
    }
}

TEST(AiStyle, EachStyleChangesItsParametersAfterTheLevel) {
    // At level 3: reaction 13, aim 0.075, speed 0.9.
    struct Case {
        Style style;
        Params p;
        const char* label;
        // The rows with styles 8 and -3 override this default, because an unknown style is stored
        // as BALANCED.
        Style kept = style;
    };
    // Styles adjust the level 3 values: the wall has aim 0.075 × 1.15 = 0.08625 and speed 0.9 ×
    // 0.82 = 0.738, the eel reacts 3 ticks sooner (13 to 10) and the sleeper 4 later (13 to 17).
    const Case cases[] = {
        {Style::BALANCED, {}, "style.balanced"},
        {Style::WALL,
         {.guard_depth = 0.05,
          .chase_depth = 0.36,
          .burst = 0.85,
          .predict_horizon = 0.34,
          .bank_blindness = 2.8,
          .aim_error = 0.08625,
          .speed_factor = 0.738},
         "style.wall"},
        {Style::BUTCHER,
         {.guard_depth = 0.72, .chase_depth = 0.8, .burst = 1.55, .aim_error = 0.084},
         "style.butcher"},
        {Style::GEOMETER,
         {.guard_depth = 0.52,
          .chase_depth = 0.7,
          .bank_bias = 0.85,
          .predict_horizon = 0.95,
          .bank_blindness = 0.5,
          .aim_error = 0.045},
         "style.geometer"},
        {Style::METRONOME,
         {.guard_depth = 0.38,
          .chase_depth = 0.64,
          .patrol_amp = 0.5,
          .patrol_period = 78,
          .aim_error = 0.03375},
         "style.metronome"},
        {Style::EEL,
         {.guard_depth = 0.6,
          .chase_depth = 0.85,
          .predict_horizon = 0.32,
          .bank_blindness = 2.2,
          .reaction_ticks = 10,
          .aim_error = 0.135,
          .speed_factor = 1.125},
         "style.eel"},
        {Style::MIRROR, {.guard_depth = 0.35, .chase_depth = 0.5, .mirror = 0.8}, "style.mirror"},
        {Style::SLEEPER,
         {.guard_depth = 0.1, .chase_depth = 0.42, .burst = 1.8, .reaction_ticks = 17, .aim_error = 0.06},
         "style.sleeper"},
        {static_cast<Style>(8), {}, "style.balanced", Style::BALANCED},
        {static_cast<Style>(-3), {}, "style.balanced", Style::BALANCED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ZVAi ai = ZVAi::make_style(9, 0, c.style, 3);
        expect_params(ai, c.p);
        EXPECT_EQ(ai.style, c.kept);
        EXPECT_EQ(ZVAi::style_key(ai.style), c.label);
        EXPECT_EQ(ai.rng.state, ZVRng(9).state);
    }
}

TEST(AiStyle, ScalesAndCapsTheLevelValuesAtTheExtremeLevels) {
    struct Case {
        Style style;
        int64_t level, reaction;
        double aim, speed;
    };
    // The eel meets its limits at level 6: reaction 4 - 3 would be 1 but stays at 3, and speed 1.0
    // × 1.25 would be 1.25 but stops at 1.2. At level 0 neither limit applies: 28 - 3 = 25 and 0.8
    // × 1.25 = 1.0. The sleeper adds its 4 ticks at both ends.
    const Case cases[] = {
        {Style::WALL, 0, 28, 0.23, 0.656},   {Style::EEL, 6, 3, 0.0324, 1.2},
        {Style::EEL, 0, 25, 0.36, 1.0},      {Style::SLEEPER, 0, 32, 0.16, 0.8},
        {Style::SLEEPER, 6, 8, 0.0144, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ZVAi::style_key(c.style)) + " " + std::to_string(c.level));
        ZVAi ai = ZVAi::make_style(1, 0, c.style, c.level);
        EXPECT_EQ(ai.reaction_ticks, c.reaction);
        EXPECT_DOUBLE_EQ(ai.aim_error, c.aim);
        EXPECT_DOUBLE_EQ(ai.speed_factor, c.speed);
    }
}

TEST(StyleKey, StylesInOrderWithTheirKeys) {
    const char* keys[] = {"style.balanced",  "style.wall", "style.butcher", "style.geometer",
                          "style.metronome", "style.eel",  "style.mirror",  "style.sleeper"};
    auto styles = ZVAi::all_styles();
    ASSERT_EQ(styles.size(), 8u);
    for (int64_t i = 0; i < 8; ++i) {
        EXPECT_EQ(static_cast<int64_t>(styles[size_t(i)]), i);
        EXPECT_EQ(ZVAi::style_key(styles[size_t(i)]), keys[i]);
    }
    EXPECT_EQ(ZVAi::style_key(static_cast<Style>(8)), "style.balanced");
    EXPECT_EQ(ZVAi::style_key(static_cast<Style>(-1)), "style.balanced");
    EXPECT_EQ(ZVAi::style_key(static_cast<Style>(99)), "style.balanced");
}

// --- helpers --------------------------------------------------------------------

TEST(Fold, ReflectsBetweenTheRailsAndCountsTheReflections) {
    struct Case {
        double v, low, high, folded;
        int64_t reflections;
    };
    // A value past a rail is mirrored back: 0.6 is 0.1 beyond the right rail and folds to 0.4.
    // -2.9 lies 2.4 spans below low, so it is in the third span out: three reflections, ending 0.4
    // above low at -0.1. Without a positive span the result is low and the count 0.
    const Case cases[] = {
        {0.1, -0.5, 0.5, 0.1, 0},     {-0.5, -0.5, 0.5, -0.5, 0},
        {0.5, -0.5, 0.5, 0.5, 1}, // on the far rail: one period already begun
        {-0.51, -0.5, 0.5, -0.49, 1}, {0.6, -0.5, 0.5, 0.4, 1},
        {2.1, -0.5, 0.5, 0.1, 2},     {-2.9, -0.5, 0.5, -0.1, 3},
        {0.9, -0.56, 0.56, 0.22, 1},  {0.3, 0.2, 0.2, 0.2, 0}, // no span
        {0.3, 0.5, -0.5, 0.5, 0},                              // crossed rails
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_NEAR(ZVAi::fold(c.v, c.low, c.high), c.folded, NEAR);
        EXPECT_EQ(ZVAi::reflections(c.v, c.low, c.high), c.reflections);
    }
}

TEST(Fold, AValueJustBelowTheLeftRailFoldsInsideWithOneReflection) {
    const double low = -0.56, high = 0.56;
    // nextafter gives the closest double below the rail, where rounding could most easily push the
    // folded value outside. Even this tiny distance counts as one reflection.
    for (double v : {std::nextafter(low, -1.0), low - 1e-9, low - 0.001}) {
        SCOPED_TRACE(v);
        double f = ZVAi::fold(v, low, high);
        EXPECT_GE(f, low);
        EXPECT_LE(f, high);
        EXPECT_NEAR(f, low + (low - v), 1e-15);
        EXPECT_EQ(ZVAi::reflections(v, low, high), 1);
    }
}

TEST(Triangle, SweepsFromPlusOneToMinusOneAndBack) {
    struct Case {
        int64_t tick, period;
        double value;
    };
    // A period falls from 1 to -1 in its first half and climbs back in the second: with period 4,
    // ticks 0 to 4 give 1, 0, -1, 0, 1. Negative ticks wrap, so -1 acts like 3. The periods 1, 0
    // and -4 give a flat 0.
    const Case cases[] = {
        {0, 4, 1.0},   {1, 4, 0.0},  {2, 4, -1.0},  {3, 4, 0.0}, {4, 4, 1.0}, {5, 4, 0.0},  {39, 78, -1.0},
        {78, 78, 1.0}, {-1, 4, 0.0}, {-2, 4, -1.0}, {7, 1, 0.0}, {7, 0, 0.0}, {7, -4, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tick) + " / " + std::to_string(c.period));
        EXPECT_EQ(ZVAi::triangle(c.tick, c.period), c.value);
    }
}

// --- perception -------------------------------------------------------------------

TEST(AiPerception, FirstThinkSeesTheCurrentPuck) {
    ZVState s = table();
    place_puck(s, 0.1, -0.3, 0.5, -1.0);
    // Level 0 has a delay of 28 ticks, yet after one think the memory holds a single sight, and
    // the oldest one available is used.
    ZVAi ai = ZVAi::make(3, 0, 0);
    ai.think(s);
    ZVAi::Sight seen = ai.perceived();
    EXPECT_EQ(ai.remembered(), 1);
    EXPECT_EQ(seen.puck_x, 0.1);
    EXPECT_EQ(seen.puck_y, -0.3);
    EXPECT_EQ(seen.puck_vx, 0.5);
    EXPECT_EQ(seen.puck_vy, -1.0);
    EXPECT_EQ(seen.foe_x, s.mallets[4]);
    EXPECT_EQ(ai.tick_count(), 1);
}

TEST(AiPerception, SeesThePuckReactionTicksLate) {
    struct Case {
        Style style;
        int64_t level, reaction;
    };
    const Case cases[] = {
        {Style::BALANCED, 6, 4}, {Style::BALANCED, 0, 28}, {Style::EEL, 6, 3}, {Style::SLEEPER, 6, 8}};
    for (const Case& c : cases) {
        ZVAi ai = ZVAi::make_style(4, 1, c.style, c.level);
        ASSERT_EQ(ai.reaction_ticks, c.reaction);
        ZVState s = table();
        std::vector<double> xs;
        for (int64_t call = 0; call < 40; ++call) {
            // Constant velocity of 1.5 m/s across the table.
            double x = -0.5 + 1.5 * ZVConfig::DT * static_cast<double>(call);
            xs.push_back(x);
            place_puck(s, x, 0.2, 1.5, 0.0);
            ai.think(s);
            // Until the memory is full the first sight stays the oldest: with reaction 4, calls 0
            // to 4 see call 0 and call 5 sees call 1. Forty calls are enough to fill the longest
            // memory, which holds 29.
            int64_t seen = call < c.reaction ? 0 : call - c.reaction;
            ASSERT_EQ(ai.perceived().puck_x, xs[size_t(seen)])
                << "reaction " << c.reaction << ", call " << call;
            ASSERT_EQ(ai.remembered(), std::min(call + 1, c.reaction + 1));
        }
    }
}

TEST(AiPerception, AChangedDelayKeepsTheNewestTicks) {
    // Append, then drop the oldest until reaction_ticks + 1 remain.
    const int64_t delays[] = {4, 4, 4, 4, 4, 4, 4, 2, 2, 6, 6, 6, 6,  6, 6,
                              6, 6, 6, 0, 0, 3, 3, 3, 3, 3, 9, 1, -2, 5, 5};
    ZVAi ai = ZVAi::make(2, 0, 6);
    ZVState s = table();
    // A reference copy of the memory. Lowering the delay from 4 to 2 cuts five sights to three at
    // once. Raising it to 6 then adds one per think, and the oldest sight stays the same
    // meanwhile, since forgotten ones cannot return. A delay of -2 counts as 0.
    std::deque<double> model;
    double x = 0.0;
    for (int64_t d : delays) {
        x += 0.01;
        ai.reaction_ticks = d;
        place_puck(s, x, 0.2);
        ai.think(s);
        model.push_back(x);
        while (static_cast<int64_t>(model.size()) > std::max<int64_t>(d, 0) + 1) model.pop_front();
        ASSERT_EQ(ai.perceived().puck_x, model.front()) << "delay " << d;
        ASSERT_EQ(ai.remembered(), static_cast<int64_t>(model.size()));
    }
}

TEST(AiPerception, RemembersTheFoeNearestThePuck) {
    struct Case {
        int players, seat;
        double puck_x, puck_y;
        double foe_x; // of the nearest foe
    };
    // Parked: seats 0, 1 at x = -0.4; seats 2, 3 at x = +0.4; even seats at y = -0.9, odd at +0.9.
    const Case cases[] = {
        {2, 0, 0.3, 0.5, -0.4},  // the only foe
        {4, 0, 0.3, 0.5, 0.4},   // seat 3 nearer
        {4, 0, -0.3, 0.5, -0.4}, // seat 1 nearer
        {4, 0, 0.0, 0.5, -0.4},  // a tie: the lower seat
        {4, 1, 0.3, -0.5, 0.4},  // seat 2 nearer
        {4, 3, 0.0, 0.0, -0.4},  // a tie between seats 0 and 2
    };
    for (const Case& c : cases) {
        ZVState s = table(c.players);
        place_puck(s, c.puck_x, c.puck_y);
        ZVAi ai = ZVAi::make(1, c.seat, 3);
        ai.think(s);
        EXPECT_EQ(ai.perceived().foe_x, c.foe_x) << "seat " << c.seat << ", puck x " << c.puck_x;
    }
}

// --- aim error -----------------------------------------------------------------------

TEST(AiAim, DrawsItsGoalInTheWrittenOrderAndDriftsTowardIt) {
    for (int64_t seed : {1, 7, 2026, -5}) {
        SCOPED_TRACE(seed);
        ZVAi ai = ZVAi::make(seed, 1, 2);
        ZVState s = table();
        // A second generator with the same seed replays the draws in the expected order: hold
        // time, then x, then y. An extra or reordered draw makes the states differ. The factor 0.1
        // is aim_error at level 2.
        ZVRng r(seed);
        double ex = 0.0, ey = 0.0;
        for (int round = 0; round < 3; ++round) {
            int64_t hold = r.next_range(9, 22);
            double gx = (r.next_float() * 2.0 - 1.0) * 0.1;
            double gy = (r.next_float() * 2.0 - 1.0) * 0.1;
            for (int64_t call = 0; call < hold; ++call) {
                ai.think(s);
                // The error closes 9% of the gap on each think, so the first one gives 0.09 × gx.
                // It carries over between rounds, because a new goal does not reset it.
                ex = ex + (gx - ex) * 0.09;
                ey = ey + (gy - ey) * 0.09;
                ASSERT_EQ(ai.rng.state, r.state);
                ASSERT_EQ(ai.resample_ticks(), hold - call);
                ASSERT_EQ(ai.goal_x(), gx);
                ASSERT_EQ(ai.goal_y(), gy);
                ASSERT_EQ(ai.error_x(), ex);
                ASSERT_EQ(ai.error_y(), ey);
            }
        }
    }
}

TEST(AiAim, ErrorIsAddedToTheTargetAndWidenedByBanks) {
    // Puck in the far half coming back at (1.5, -1) m/s: the predicted crossing
    // of the guard line banks once off the right rail (penalty 1 × 1.6).
    ZVState s = table();
    unlimited(s);
    place_puck(s, 0.0, 0.3, 1.5, -1.0);
    // Both players have the same seed and see the same state, so they differ in aim_error alone
    // and their inputs differ by the error.
    ZVAi plain = exact(ZVAi::make(11, 0, 3));
    ZVAi aiming = ZVAi::make(11, 0, 3);
    ZVInput want = plain.think(s);
    ZVInput got = aiming.think(s);
    ASSERT_EQ(aiming.bank_penalty(), 1.6);
    EXPECT_NE(aiming.error_x(), 0.0);
    // Sideways error grows by 1 + penalty = 2.6, while banks leave the error in y alone. At level
    // 3 the first error is at most 0.09 × 0.075 = 0.00675, or 0.01755 once widened.
    EXPECT_EQ(got.x, want.x + aiming.error_x() * (1.0 + 1.6));
    EXPECT_EQ(got.y, want.y + aiming.error_y());
}

// --- targets ---------------------------------------------------------------------------

TEST(AiTarget, StrikesFromJustBehindThePuck) {
    struct Case {
        Style style;
        int seat;
        double puck_x, puck_y, x, y;
    };
    // The target is 0.092 from the puck on the player's own side, so pushing on drives the puck
    // forward. The geometer's offset of (-0.0596, -0.0701) has the same length, but the line
    // through the puck then runs toward the right rail. The pucks lie within chase depth: y = -0.5
    // is a depth of 1 - 0.5 / 1.1 = 0.545, just under the balanced 0.55.
    const Case cases[] = {
        {Style::BALANCED, 0, 0.1, -0.5, 0.1, -0.5 - BEHIND},
        {Style::BALANCED, 1, 0.1, 0.5, 0.1, 0.5 + BEHIND},
        {Style::GEOMETER, 0, 0.1, -0.5, 0.04041634535121028, -0.5700984172338702},
        {Style::GEOMETER, 1, -0.1, 0.5, -0.15958365464878974, 0.5700984172338702},
        {Style::WALL, 0, 0.2, -0.8, 0.2, -0.8 - BEHIND},
        {Style::SLEEPER, 1, -0.3, 0.9, -0.3, 0.9 + BEHIND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ZVAi::style_key(c.style)) + " seat " + std::to_string(c.seat));
        ZVState s = table();
        unlimited(s);
        place_puck(s, c.puck_x, c.puck_y);
        ZVAi ai = exact(ZVAi::make_style(3, c.seat, c.style, 3));
        ZVInput in = ai.think(s);
        EXPECT_NEAR(in.x, c.x, NEAR);
        EXPECT_NEAR(in.y, c.y, NEAR);
        EXPECT_EQ(ai.bank_penalty(), 0.0);
    }
}

TEST(AiTarget, GuardsWhereThePredictedPathCrossesItsLine) {
    struct Case {
        Style style;
        int seat;
        double puck_x, puck_y, puck_vx, puck_vy;
        double x, y, penalty;
    };
    // In the first row the guard line is 0.9732 m away at 1 m/s, past the horizon of 0.6 s, so x =
    // 1.5 × 0.6 = 0.9, folded at 0.56 to 0.22. The wall's 0.34 s gives 0.51 without a bank. The
    // geometer needs 0.92084 s, within its 0.95, which gives 1.38126, folded to -0.26126. The
    // penalty is the number of banks times bank_blindness.
    const Case cases[] = {
        // Travel clamped to 0.6 s; x 0.9 banks off the right rail to 0.22.
        {Style::BALANCED, 0, 0.0, 0.3, 1.5, -1.0, 0.22, -0.6732, 1.6},
        {Style::BALANCED, 1, 0.0, -0.3, -1.5, 1.0, -0.22, 0.6732, 1.6},
        // A short horizon stays inside the rails.
        {Style::WALL, 0, 0.0, 0.3, 1.5, -1.0, 0.51, -0.9724, 0.0},
        // 0.92 s of travel, one bank, a low blindness.
        {Style::GEOMETER, 0, 0.0, 0.3, 1.5, -1.0, -0.26126, -0.62084, 0.5},
        // Barely moving along y: no prediction.
        {Style::BALANCED, 0, 0.3, 0.2, 0.5, -0.0005, 0.3, -0.6732, 0.0},
        // Neither mirror nor patrol while the puck comes.
        {Style::MIRROR, 0, 0.1, 0.3, 0.0, -1.0, 0.1, -0.748, 0.0},
        {Style::METRONOME, 0, 0.1, 0.3, 0.0, -1.0, 0.1, -0.72556, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ZVAi::style_key(c.style)) + " seat " + std::to_string(c.seat));
        ZVState s = table();
        unlimited(s);
        place_puck(s, c.puck_x, c.puck_y, c.puck_vx, c.puck_vy);
        ZVAi ai = exact(ZVAi::make_style(3, c.seat, c.style, 3));
        ZVInput in = ai.think(s);
        EXPECT_NEAR(in.x, c.x, NEAR);
        EXPECT_NEAR(in.y, c.y, NEAR);
        EXPECT_NEAR(ai.bank_penalty(), c.penalty, NEAR);
    }
}

TEST(AiTarget, WaitsOnItsGuardLineCopyingOrPatrolling) {
    // Puck in the far half going away; the only foe (seat 1) is parked at x = -0.4.
    struct Case {
        Style style;
        int64_t thinks;
        double x, y;
    };
    // The waiting x is 0.35 of the puck's: 0.2 × 0.35 = 0.07. The mirror goes 0.8 of the way from
    // there to the foe, to -0.306. The metronome adds patrol_amp times triangle, whose tick is
    // already 1 on the first think: 0.07 + 0.5 × (1 - 4 / 78) = 0.54436.
    const Case cases[] = {
        {Style::BALANCED, 1, 0.07, HOME0 * (1.35 - 0.45)},
        {Style::MIRROR, 1, 0.07 + (-0.4 - 0.07) * 0.8, HOME0 * (1.35 - 0.35)},
        {Style::METRONOME, 1, 0.5443589743589743, HOME0 * (1.35 - 0.38)}, // triangle(1, 78)
        {Style::METRONOME, 39, 0.07 - 0.5, HOME0 * (1.35 - 0.38)},        // half period
        {Style::METRONOME, 78, 0.07 + 0.5, HOME0 * (1.35 - 0.38)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ZVAi::style_key(c.style)) + " after " + std::to_string(c.thinks));
        ZVState s = table();
        unlimited(s);
        place_puck(s, 0.2, 0.4, 0.0, 1.0);
        ZVAi ai = exact(ZVAi::make_style(3, 0, c.style, 3));
        ZVInput in;
        for (int64_t i = 0; i < c.thinks; ++i) in = ai.think(s);
        EXPECT_NEAR(in.x, c.x, NEAR);
        EXPECT_NEAR(in.y, c.y, NEAR);
    }
}

// --- supers ------------------------------------------------------------------------------

TEST(AiSuper, GreedReachesFurtherAndALoadedFoeHoldsItBack) {
    struct Case {
        const char* what;
        int64_t level;
        double depth, mine, theirs;
        int64_t next; // super_next
        bool table;   // kind 0 appeal 0.1, kind 1 appeal 0.9, kind 2 appeal 0.4
        Super phase;
        bool attacks;
    };
    // At level 5 a full gauge and the default appeal make a greed of 0.5, which extends the chase
    // depth from 0.55 to 0.66, so 0.65 attacks and 0.67 does not. With a greed of 0.4 even 0.6 is
    // left alone. A full foe gauge holds back a player with super_iq 0.6 at depth 0.4, but not at
    // 0.3, nor while a super is arming.
    const Case cases[] = {
        {"plain chase", 3, 0.5, 0.0, 0.0, -1, false, Super::NONE, true},
        {"beyond the chase depth", 3, 0.6, 0.0, 0.0, -1, false, Super::NONE, false},
        {"loaded foe, super_iq 0.6", 3, 0.4, 0.0, 1.0, -1, false, Super::NONE, false},
        {"foe not quite loaded", 3, 0.4, 0.0, 0.99, -1, false, Super::NONE, true},
        {"loaded foe, a super under way", 3, 0.4, 0.0, 1.0, -1, false, Super::ARMING, true},
        {"loaded foe, super_iq 0.4", 2, 0.4, 0.0, 1.0, -1, false, Super::NONE, true},
        {"loaded foe, puck deep", 3, 0.3, 0.0, 1.0, -1, false, Super::NONE, true},
        {"greed 0.5 (default appeal)", 5, 0.65, 1.0, 0.0, -1, false, Super::NONE, true},
        {"greed 0.5, too far", 5, 0.67, 1.0, 0.0, -1, false, Super::NONE, false},
        {"gauge above 1 counts as 1", 5, 0.67, 2.0, 0.0, -1, false, Super::NONE, false},
        {"greed 0.4 is not enough", 5, 0.6, 1.0, 0.0, 2, true, Super::NONE, false},
        {"next super worth 0.9", 5, 0.7, 1.0, 0.0, 1, true, Super::NONE, true},
        {"no next super: kind 0", 5, 0.7, 1.0, 0.0, -1, true, Super::NONE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVState s = table();
        unlimited(s);
        if (c.table)
            s.supers =
                make_supers({{"a", {{"appeal", 0.1}}}, {"b", {{"appeal", 0.9}}}, {"c", {{"appeal", 0.4}}}});
        s.super_next = c.next;
        s.super_phase = c.phase;
        s.charges[0] = c.mine;
        s.charges[1] = c.theirs;
        double py = y_at_depth(c.depth);
        place_puck(s, 0.1, py);
        ZVAi ai = exact(ZVAi::make(3, 0, c.level));
        ZVInput in = ai.think(s);
        // y alone tells the outcomes apart. At depth 0.4 the puck is at y = -0.66, so an attack
        // goes to -0.752, while a player that holds back waits on its guard line at -0.6732.
        if (c.attacks) {
            EXPECT_NEAR(in.y, py - BEHIND, NEAR);
        } else {
            EXPECT_NEAR(in.y, HOME0 * (1.35 - 0.45), NEAR);
        }
    }
}

TEST(AiSuper, GreedOnlyReachesFurtherInItsOwnHalf) {
    // Greed 0.5 would reach depth 0.66; the puck is as shallow in the far half.
    ZVState s = table();
    unlimited(s);
    s.charges[0] = 1.0;
    place_puck(s, 0.1, 0.9);
    ZVAi ai = exact(ZVAi::make(3, 0, 5));
    ZVInput in = ai.think(s);
    EXPECT_NEAR(in.x, 0.1 * 0.35, NEAR);
    EXPECT_NEAR(in.y, HOME0 * (1.35 - 0.45), NEAR);
}

// --- reach ------------------------------------------------------------------------------

TEST(AiReach, PullsTheTargetBackToOneTickOfTravel) {
    struct Case {
        const char* what;
        Style style;
        int64_t level;
        double puck_y, mine, scale;
    };
    // scale multiplies the side's top speed of 8.0, so 0.9 allows 8.0 × 0.9 × DT = 0.12 per tick.
    // When striking, burst applies too, but the butcher's 1.55 is held at 1.25. A greed of 0.5
    // raises a level 5 strike from 1.0 to 1.125.
    const Case cases[] = {
        {"waiting", Style::BALANCED, 3, 0.4, 0.0, 0.9},
        {"waiting wall", Style::WALL, 0, 0.4, 0.0, 0.656},
        {"striking", Style::BALANCED, 3, -0.6, 0.0, 0.9},
        {"burst capped at 1.25", Style::BUTCHER, 5, -0.6, 0.0, 1.25},
        {"greed 0.5", Style::BALANCED, 5, -0.6, 1.0, 1.125},
        {"eel", Style::EEL, 6, 0.4, 0.0, 1.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVState far = table();
        far.charges[0] = c.mine;
        place_puck(far, 0.3, c.puck_y);
        place_mallet(far, 0, -0.5, -1.0);
        ZVState free = far.clone();
        // The copy gets its own side objects, so unlimited(free) cannot lift the speed cap of far
        // through a shared pointer.
        free.sides = {std::make_shared<ZVSide>(*far.sides[0]), std::make_shared<ZVSide>(*far.sides[1])};
        unlimited(free);

        ZVAi ai = exact(ZVAi::make_style(8, 0, c.style, c.level));
        // Copied before either player thinks, so both start with the same generator and memory and
        // must choose the same target.
        ZVAi twin = ai;
        ZVInput target = twin.think(free);
        ZVInput in = ai.think(far);

        double reach = 8.0 * c.scale * ZVConfig::DT;
        // Adding 0.5 and 1.0 subtracts the mallet's position (-0.5, -1.0), which turns both points
        // into movements that can be compared.
        double ox = in.x + 0.5, oy = in.y + 1.0;
        double tx = target.x + 0.5, ty = target.y + 1.0;
        EXPECT_GT(std::sqrt(tx * tx + ty * ty), reach);
        EXPECT_NEAR(std::sqrt(ox * ox + oy * oy), reach, NEAR);
        EXPECT_NEAR(ox * ty - oy * tx, 0.0, NEAR); // on the line to the target
        // The zero cross product above would also accept a move in the opposite direction; the
        // positive dot product excludes it.
        EXPECT_GT(ox * tx + oy * ty, 0.0);
    }
}

TEST(AiReach, LeavesATargetWithinReach) {
    ZVState s = table();
    place_puck(s, 0.2, 0.4);
    ZVAi ai = exact(ZVAi::make(8, 0, 3));
    place_mallet(s, 0, 0.07 + 0.05, HOME0 * 0.9 - 0.05); // 0.0707 m away; reach 0.12
    ZVInput in = ai.think(s);
    EXPECT_NEAR(in.x, 0.07, NEAR);
    EXPECT_NEAR(in.y, HOME0 * 0.9, NEAR);
}

// --- roles ---------------------------------------------------------------------------------

TEST(AiRoles, PartnersAgreeOnWhoCovers) {
    struct Case {
        const char* what;
        int low, high; // the partner seats
        double puck_x, puck_y;
        double low_x, low_y, high_x, high_y;
        bool low_covers, high_covers;
    };
    // Distance decides only when the gap is clear. Gaps of 0.03, 0.11 and 0.1 count as close and
    // give the cover role to the higher seat, whichever is nearer, while at a gap of 0.3 the
    // farther partner covers. A fixed choice for close cases keeps both from striking or both from
    // covering.
    const Case cases[] = {
        // 0.39 against 0.36: within the margin, the higher seat covers although nearer.
        {"close, higher nearer", 0, 2, 0.0, -0.5, -0.39, -0.5, 0.36, -0.5, false, true},
        {"close, lower nearer", 0, 2, 0.0, -0.5, -0.30, -0.5, 0.41, -0.5, false, true},
        {"lower clearly farther", 0, 2, 0.0, -0.5, -0.5, -0.5, 0.2, -0.5, true, false},
        {"higher clearly farther", 0, 2, 0.0, -0.5, -0.2, -0.5, 0.5, -0.5, false, true},
        {"team 1, close", 1, 3, 0.1, 0.5, 0.3, 0.5, -0.2, 0.5, false, true},
        {"team 1, lower farther", 1, 3, 0.1, 0.5, 0.5, 0.5, 0.0, 0.5, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVState s = table(4);
        unlimited(s);
        place_puck(s, c.puck_x, c.puck_y);
        place_mallet(s, c.low, c.low_x, c.low_y);
        place_mallet(s, c.high, c.high_x, c.high_y);
        ZVAi a = exact(ZVAi::make(1, c.low, 3));
        ZVAi b = exact(ZVAi::make(2, c.high, 3));
        a.partner = c.high;
        b.partner = c.low;
        // Both think on the same state with no step between, so each must reach its half of the
        // agreement alone.
        ZVInput in_a = a.think(s);
        ZVInput in_b = b.think(s);
        EXPECT_EQ(a.covering(), c.low_covers);
        EXPECT_EQ(b.covering(), c.high_covers);
        // The coverer stays back; the other strikes at the puck deep in their half.
        double home = s.home_y(c.low);
        // Covering uses 0.45 of the guard depth: the factor is 1.35 - 0.2025 = 1.1475, which for
        // team 0 gives y = -0.8583, well behind the usual -0.6732. x follows the puck by 0.55
        // instead of 0.35.
        ZVInput cover{c.puck_x * 0.55, home * (1.35 - 0.45 * 0.45)};
        ZVInput strike{c.puck_x, c.puck_y + (c.low == 0 ? -BEHIND : BEHIND)};
        const ZVInput& want_a = c.low_covers ? cover : strike;
        const ZVInput& want_b = c.high_covers ? cover : strike;
        EXPECT_NEAR(in_a.x, want_a.x, NEAR);
        EXPECT_NEAR(in_a.y, want_a.y, NEAR);
        EXPECT_NEAR(in_b.x, want_b.x, NEAR);
        EXPECT_NEAR(in_b.y, want_b.y, NEAR);
    }
}

TEST(AiRoles, HoldsANewRoleForThirtyThinks) {
    ZVState s = table(4);
    place_puck(s, 0.0, -0.5);
    place_mallet(s, 0, -0.5, -0.5);
    place_mallet(s, 2, 0.1, -0.5);
    ZVAi ai = ZVAi::make(1, 0, 3);
    ai.partner = 2;
    ai.think(s);
    ASSERT_TRUE(ai.covering());
    ASSERT_EQ(ai.role_hold(), 30);
    // Now it is the nearer one, but the role holds.
    place_mallet(s, 0, -0.1, -0.5);
    place_mallet(s, 2, 0.5, -0.5);
    // Level 3 sees the swap 13 thinks late, so after that it is the hold, not the delay, that
    // keeps the role. The count runs from 29 down to 0.
    for (int64_t i = 1; i <= 30; ++i) {
        ai.think(s);
        ASSERT_TRUE(ai.covering()) << i;
        ASSERT_EQ(ai.role_hold(), 30 - i);
    }
    ai.think(s);
    EXPECT_FALSE(ai.covering());
    EXPECT_EQ(ai.role_hold(), 30);
    // Deciding the same role again does not restart the hold.
    for (int i = 0; i < 31; ++i) ai.think(s);
    EXPECT_FALSE(ai.covering());
    EXPECT_EQ(ai.role_hold(), 0);
}

TEST(AiRoles, DecidesFromItsOwnDelayedSight) {
    // The puck jumps next to the partner: after a few ticks the quick player
    // (reaction 4) sees it there and covers; the slow one (28) still strikes.
    ZVState s = table(4);
    place_puck(s, -0.4, -0.5);
    place_mallet(s, 0, -0.4, -0.6);
    place_mallet(s, 2, 0.4, -0.6);
    ZVAi quick = ZVAi::make(1, 0, 6);
    ZVAi slow = ZVAi::make(1, 0, 0);
    quick.partner = slow.partner = 2;
    quick.think(s);
    slow.think(s);
    place_puck(s, 0.4, -0.5);
    for (int i = 0; i < 10; ++i) {
        quick.think(s);
        slow.think(s);
    }
    // Ten thinks exceed the quick player's delay of 4. The slow one has 11 of its 29 sights and
    // still acts on the first, where the puck was 0.1 from seat 0.
    EXPECT_TRUE(quick.covering());
    EXPECT_FALSE(slow.covering());
}

TEST(AiRoles, NoValidPartnerNoCover) {
    // -1 names nobody, 0 is the player itself, and 4 and 9 lie beyond the four seats. Seat 0 is
    // placed clearly farther from the puck, 0.5 against 0.05, so with seat 2 as partner it would
    // cover.
    for (int64_t partner : {-1, 0, 4, 9}) {
        ZVState s = table(4);
        place_puck(s, 0.0, -0.5);
        place_mallet(s, 0, -0.5, -0.5);
        place_mallet(s, 2, 0.0, -0.55);
        ZVAi ai = ZVAi::make(1, 0, 3);
        ai.partner = partner;
        for (int i = 0; i < 5; ++i) ai.think(s);
        EXPECT_FALSE(ai.covering()) << partner;
        EXPECT_EQ(ai.role_hold(), 0);
    }
}

TEST(Ai, ASeatOutsideTheMatchAsksForNothingAndDrawsNothing) {
    ZVState s = table();
    // A two-player match has seats 0 and 1, so seat 3 has no mallet to move. The think must stop
    // before it draws a number or counts a tick.
    ZVAi ai = ZVAi::make(5, 3, 3);
    ZVInput in = ai.think(s);
    EXPECT_EQ(in.x, 0.0);
    EXPECT_EQ(in.y, 0.0);
    EXPECT_EQ(ai.rng.state, ZVRng(5).state);
    EXPECT_EQ(ai.tick_count(), 0);
}

// --- whole matches ----------------------------------------------------------------------------

namespace {
// rngs holds each player's final generator state, which reveals a different number of draws even
// if the tables ended up equal.
struct MatchEnd {
    uint32_t fingerprint;
    int64_t tick, goals;
    std::vector<int64_t> rngs;
};

MatchEnd play(int64_t seed, int players, std::vector<Style> styles) {
    ZVState s = ZVState::create(seed, ZVContent::load().supers, nullptr, players);
    std::vector<ZVAi> bots;
    for (int i = 0; i < s.player_count(); ++i) {
        // Each seat gets its own seed: for 9000, seat 0 uses 9000 × 7 + 1 = 63001 and seat 1 uses
        // 9000 × 13 + 3 = 117003. The style list repeats if it is shorter than the number of
        // seats.
        bots.push_back(
            ZVAi::make_style(seed * (7 + 6 * i) + 1 + 2 * i, i, styles[size_t(i) % styles.size()], 3));
        // Team mates are two seats apart, so this links 0 with 2 and 1 with 3, in both directions.
        if (s.player_count() > 2) bots.back().partner = (i + 2) % s.player_count();
    }
    std::vector<ZVInput> inputs(size_t(s.player_count()));
    while (s.tick < 7200 && s.phase != Phase::FINISHED) {
        // The inputs are gathered from one unchanged state before the step, so no seat reacts to
        // another's move within the same tick.
        for (size_t i = 0; i < bots.size(); ++i) inputs[i] = bots[i].think(s);
        ZVSim::step_all(s, inputs);
    }
    MatchEnd end{s.fingerprint(), s.tick, s.score0 + s.score1, {}};
    for (const ZVAi& b : bots) end.rngs.push_back(b.rng.state);
    return end;
}
} // namespace

TEST(AiMatch, SameSeedsPlayTheSameMatch) {
    struct Case {
        int players;
        std::vector<Style> styles;
    };
    const Case cases[] = {
        {2, {Style::BALANCED, Style::BALANCED}},
        {2, {Style::GEOMETER, Style::EEL}},
        {2, {Style::METRONOME, Style::MIRROR}},
        {4, {Style::BUTCHER, Style::WALL, Style::SLEEPER, Style::BALANCED}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.players);
        MatchEnd a = play(9000, c.players, c.styles);
        MatchEnd b = play(9000, c.players, c.styles);
        EXPECT_EQ(a.fingerprint, b.fingerprint);
        EXPECT_EQ(a.tick, b.tick);
        EXPECT_EQ(a.rngs, b.rngs);
        EXPECT_GT(a.goals, 0); // the players really played
        // Another seed must change the fingerprint; otherwise the equality above could come from a
        // value that ignores how the match went.
        MatchEnd other = play(9001, c.players, c.styles);
        EXPECT_NE(a.fingerprint, other.fingerprint);
    }
}
