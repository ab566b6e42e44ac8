/*
 * Checks that values cached between steps leave a match's outcome unchanged. One test plays the
 * same seeded match twice, with the cache kept and with it dropped every tick, changes the tuning
 * or side records half-way through, and compares the fingerprints. The other refreshes the cache
 * directly and compares the substep count it gives with the count worked out from the quotient,
 * over edge values and random draws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "sim/zv_scripted_player.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"
#include "sim/zv_step_context.hpp"

namespace {
struct Change {
    const char* name;
    std::function<void(ZVState&)> apply;
};

const Change CHANGES[] = {
    {"table width", [](ZVState& s) { s.tuning->half_w = 0.5; }},
    {"table length", [](ZVState& s) { s.tuning->half_h = 0.95; }},
    {"puck radius", [](ZVState& s) { s.tuning->puck_r = 0.06; }},
    {"a mallet radius", [](ZVState& s) { s.sides[1]->mallet_r = 0.03; }},
    {"a charge gain", [](ZVState& s) { s.sides[0]->charge_gain = 0.5; }},
    {"a magnet", [](ZVState& s) { s.sides[1]->magnet = 1.5; }},
    {"a new side record",
     [](ZVState& s) {
         // The record is replaced, not edited in place, so the cache has to notice a different
         // object behind the pointer.
         auto side = std::make_shared<ZVSide>(s.sides[0]->copy());
         side->mallet_r = 0.08;
         s.sides[0] = side;
     }},
    {"a new tuning record",
     [](ZVState& s) {
         auto t = std::make_shared<ZVTuning>(s.tuning->copy());
         t->puck_r = 0.05;
         s.tuning = t;
     }},
    {"the ramp's curve", [](ZVState& s) { s.tuning->rally_ramp_curve = 1.7; }},
    {"the ramp's length", [](ZVState& s) { s.tuning->rally_ramp_hits = 5; }},
    {"the seats' records swapped",
     [](ZVState& s) {
         // Seat 1's record gets its own radius and gain first, so the swap hands seat 0 values to
         // notice; swapping equal records would prove nothing.
         s.sides[1]->mallet_r = 0.07;
         s.sides[1]->charge_gain = 0.4;
         std::swap(s.sides[0], s.sides[1]);
     }},
    {"a side record dropped (the last seat reads the one before)",
     [](ZVState& s) {
         // With its own record gone, seat 1 reads seat 0's, so its radius becomes 0.035 as well.
         s.sides[0]->mallet_r = 0.035;
         s.sides.pop_back();
     }},
};

// Steps a scripted match; fresh forgets the step's derived values before
// every step.
uint32_t play(ZVState& s, ZVScriptedPlayer& p0, ZVScriptedPlayer& p1, int ticks, bool fresh) {
    for (int i = 0; i < ticks; ++i) {
        // Forgetting comes before the players think, so neither their inputs nor the step start
        // from values kept from an earlier tick.
        if (fresh) s.forget_derived();
        ZVInput a = p0.think(s), b = p1.think(s);
        ZVSim::step(s, a, b);
    }
    return s.fingerprint();
}
} // namespace

// The derived values follow every change of what they come from: a match
// changed half-way plays exactly as one that derives everything afresh.
TEST(StepCache, ChangesBetweenStepsAreSeen) {
    for (const Change& c : CHANGES) {
        SCOPED_TRACE(c.name);
        uint32_t prints[2];
        for (int fresh = 0; fresh < 2; ++fresh) {
            // Both runs build the state and the players anew from the same seeds, which leaves the
            // cache as their only difference.
            ZVState s = ZVState::create(2026, ZVSuperTable::empty());
            ZVScriptedPlayer p0(ZVScriptedPlayer::seed_for(2026, 0), 0);
            ZVScriptedPlayer p1(ZVScriptedPlayer::seed_for(2026, 1), 1);
            play(s, p0, p1, 600, fresh);
            // The 600 ticks before this have filled the cache, and nothing tells it about the
            // change.
            c.apply(s);
            prints[fresh] = play(s, p0, p1, 1200, fresh);
        }
        EXPECT_EQ(prints[0], prints[1]);
    }
}

// The substep count read from the bounds is the count of the quotient itself,
// at every bound, beside each, and between them, for tables of several sizes.
TEST(StepCache, SubstepBoundsCountAsTheQuotient) {
    const double radii[][2] = {{0.04, 0.052}, {0.06, 0.03}, {0.011, 0.2}, {0.5, 0.9}, {1e-5, 0.052}};
    std::mt19937_64 draw(7);
    for (const auto& r : radii) {
        SCOPED_TRACE(r[0]);
        ZVState s = ZVState::create(3, ZVSuperTable::empty());
        s.tuning->puck_r = r[0];
        for (auto& side : s.sides) side->mallet_r = r[1];
        // No step runs here, so the cache must be refreshed by hand, after the radii are written.
        s.step_cache.refresh(s);
        const ZVStepCache& k = s.step_cache;
        ASSERT_TRUE(k.substep_bounded);
        const double reach = k.substep_reach;
        std::vector<double> speeds2 = {
            0.0, std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
            std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
        for (int64_t n = 1; n < ZVConfig::MAX_SUBSTEPS; ++n) {
            double b = k.substep_bound[n];
            // The neighbouring doubles on either side catch a comparison that is strict where it
            // should include the bound, or the reverse.
            speeds2.insert(speeds2.end(), {b, std::nextafter(b, 0.0), std::nextafter(b, HUGE_VAL)});
        }
        // Drawing up to 1.5 times the last bound puts about a third of the values beyond it.
        const double top = k.substep_bound[ZVConfig::MAX_SUBSTEPS - 1] * 1.5;
        std::uniform_real_distribution<double> any(0.0, top);
        for (int i = 0; i < 20000; ++i) speeds2.push_back(any(draw));
        for (double f : speeds2)
            ASSERT_EQ(k.substeps(f), zvcache::substeps_of_quotient(zvcache::substep_quotient(f, reach))) << f;
    }
}
