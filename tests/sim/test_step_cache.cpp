#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "sim/zv_scripted_player.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"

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
};

// Steps a scripted match; fresh forgets the step's derived values before
// every step.
uint32_t play(ZVState& s, ZVScriptedPlayer& p0, ZVScriptedPlayer& p1, int ticks, bool fresh) {
    for (int i = 0; i < ticks; ++i) {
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
            ZVState s = ZVState::create(2026, ZVSuperTable::empty());
            ZVScriptedPlayer p0(ZVScriptedPlayer::seed_for(2026, 0), 0);
            ZVScriptedPlayer p1(ZVScriptedPlayer::seed_for(2026, 1), 1);
            play(s, p0, p1, 600, fresh);
            c.apply(s);
            prints[fresh] = play(s, p0, p1, 1200, fresh);
        }
        EXPECT_EQ(prints[0], prints[1]);
    }
}
