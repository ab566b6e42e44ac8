/*
 * Checks the scripted player against a second generator that repeats its draws in the same order.
 * This fixes both the targets and the number of draws, on which matches played from a seed depend.
 */
#include <gtest/gtest.h>

#include "sim/zv_scripted_player.hpp"
#include "sim/zv_state.hpp"
#include "zv_sim_fixtures.hpp"

TEST(ScriptedPlayer, ToolsSeedTheSidesFromTheMatchSeed) {
    EXPECT_EQ(ZVScriptedPlayer::seed_for(2026, 0), 2026 * 7 + 1);
    EXPECT_EQ(ZVScriptedPlayer::seed_for(2026, 1), 2026 * 13 + 3);
}

// The draws go in a fixed order: hold time from 6 to 26, then the choice, where two of three
// values chase the puck, then the floats for the target. The puck moves only between decisions and
// stays well inside the table, so clamping never alters the expected target.
TEST(ScriptedPlayer, HoldsEachDecisionForItsDrawnTicks) {
    ZVState s = ZVState::create(1, ZVSuperTable::empty());
    for (int64_t seed : {1, 2, 3, 77, 2026}) {
        for (int side : {0, 1}) {
            ZVScriptedPlayer p(seed, side);
            ZVRng r(seed);
            for (int decision = 0; decision < 20; ++decision) {
                place_puck(s, 0.05 * decision - 0.4, side == 0 ? -0.3 : 0.3);
                int64_t hold = r.next_range(6, 26);
                ZVInput expected;
                if (r.next_range(0, 2) > 0) {
                    expected.x = s.puck_x;
                    double depth = r.next_float() * 0.35;
                    expected.y = side == 0 ? s.puck_y - depth : s.puck_y + depth;
                } else {
                    expected.x = (r.next_float() * 2.0 - 1.0) * 0.6;
                    expected.y = r.next_float() * 1.1;
                    if (side == 0) expected.y = -expected.y;
                }
                for (int64_t t = 0; t < hold; ++t) {
                    ZVInput got = p.think(s);
                    ASSERT_EQ(got.x, expected.x);
                    ASSERT_EQ(got.y, expected.y);
                }
                ASSERT_EQ(p.rng.state, r.state);
            }
        }
    }
}

// With holds of at most 26 ticks, 400 calls cover at least 15 decisions, so chases and free
// targets should both turn up.
TEST(ScriptedPlayer, ChasesAPuckClampedIntoTheTable) {
    ZVState s = ZVState::create(1, ZVSuperTable::empty());
    place_puck(s, 5.0, 0.0);
    ZVScriptedPlayer p(9, 0);
    for (int i = 0; i < 400; ++i) {
        ZVInput in = p.think(s);
        EXPECT_LE(in.x, 0.6);
        EXPECT_GE(in.x, -0.6);
        EXPECT_LE(in.y, 0.0);
    }
}
