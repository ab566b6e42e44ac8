/*
 * Exercises how ZVSim resolves a puck against mallets: impulses, strike bonuses, spin,
 * position-only pushes and super effects. Each test builds a fresh state with table(), adjusts
 * tuning or side stats, places the bodies, then usually calls a single ZVSim step directly instead
 * of running a whole tick. The state is changed in place, so later calls in a test see the hit
 * counts, charge and super flags left by earlier ones. Bodies must therefore be placed again
 * before a contact is repeated.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"
#include "zv_sim_fixtures.hpp"

namespace {
constexpr double RSUM = ZVConfig::PUCK_R + ZVConfig::MALLET_R;

ZVState table(int players = 2) {
    ZVState s = ZVState::create(5, ZVSuperTable::empty(), nullptr, players);
    s.supers = ZVSuperTable::empty();
    park_mallets(s);
    // A high flat cap, so impulses can be read before any clamping.
    s.tuning->rally_ramp_hits = 0;
    // The fastest exact speed expected below is about 23.7, well under this cap.
    s.tuning->puck_max_speed = 100.0;
    return s;
}

double dist_to_mallet(const ZVState& s, int seat) {
    double dx = s.puck_x - s.mallets[size_t(seat) * 4];
    double dy = s.puck_y - s.mallets[size_t(seat) * 4 + 1];
    return std::sqrt(dx * dx + dy * dy);
}

// Puts the state in the middle of a fired super whose single entry holds the given effects. It
// replaces the empty table installed by table(), so call it afterwards. Clearing super_used makes
// one-time effects available again.
void fired(ZVState& s, std::initializer_list<std::pair<std::string, double>> fields, int64_t owner) {
    auto t = std::make_shared<ZVSuperTable>();
    ZVSuperEntry e;
    e.name = "test";
    for (const auto& [f, v] : fields) e.add(f, v);
    t->entries.push_back(e);
    s.supers = t;
    s.super_phase = Super::FIRED;
    s.super_fast = 40;
    s.super_span = 60;
    s.super_owner = owner;
    s.super_used = 0;
}
} // namespace

// With zero distance between the centres there is no direction to normalise, so a fixed +y normal
// is expected. Both seats are tried to show that the fallback isn't mirrored for the far side.
TEST(Contact, PuckOnAMalletCentreIsPushedTowardPlusY) {
    for (int seat : {0, 1}) {
        ZVState s = table();
        double my = seat == 0 ? -0.5 : 0.5;
        place_mallet(s, seat, 0.1, my);
        place_puck(s, 0.1, my);
        ZVSim::mallet_contact(s, seat);
        EXPECT_EQ(s.puck_x, 0.1);
        EXPECT_EQ(s.puck_y, my + RSUM) << seat;
        EXPECT_EQ(s.rally_hits, 0);
    }
}

TEST(Contact, TouchingCirclesAreNotAContact) {
    // Radii chosen so that the contact distance and its square are exact.
    for (auto [gap, touches] : {std::pair{0.5, false}, {0.4999999, true}}) {
        ZVState s = table();
        s.tuning->puck_r = 0.25;
        s.sides[0]->mallet_r = 0.25;
        // The mallet drives toward the puck at 5, so any overlap registers as a hit and rally_hits
        // reveals whether contact was detected. At a gap of exactly 0.25 + 0.25 the comparison
        // must be strict.
        place_mallet(s, 0, 0.0, -1.0, 0.0, 5.0);
        place_puck(s, 0.0, -1.0 + gap);
        ZVSim::mallet_contact(s, 0);
        EXPECT_EQ(s.rally_hits, touches ? 1 : 0) << gap;
    }
}

// The normal points to +y and the mallet retreats at 3, so the bodies are already separating. The
// overlap is corrected by position alone, leaving velocity, hit count and recorded drive
// untouched.
TEST(Contact, AMalletMovingAwayOnlyPushesOut) {
    ZVState s = table();
    place_mallet(s, 0, 0.0, -0.5, 0.0, -3.0);
    place_puck(s, 0.0, -0.45);
    ZVSim::mallet_contact(s, 0);
    EXPECT_EQ(s.rally_hits, 0);
    EXPECT_EQ(s.puck_vy, 0.0);
    EXPECT_DOUBLE_EQ(s.puck_y, -0.5 + RSUM);
    EXPECT_EQ(s.hit_drives[0], 0.0);
}

struct StrikeCase {
    const char* name;
    double mallet_speed;
    bool strike;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of raw
// bytes, so it must stay in the same namespace as StrikeCase.
inline void PrintTo(const StrikeCase& c, std::ostream* os) { *os << c.name; }

class Strike : public ::testing::TestWithParam<StrikeCase> {};

TEST_P(Strike, OnlyADriveAboveTheThresholdIsAStrike) {
    const StrikeCase& c = GetParam();
    ZVState s = table();
    s.sides[0]->counter_boost = 2.0;
    s.sides[0]->charge_boost = 0.5;
    s.strike_charge[0] = 1.0;
    s.last_hit_tick[1] = static_cast<int32_t>(s.tick); // a foe touch just now
    place_mallet(s, 0, 0.0, -0.5, 0.0, c.mallet_speed);
    place_puck(s, 0.0, -0.43);
    ZVSim::mallet_contact(s, 0);
    // Restitution is 0.95. A drive of 2 gives 1.95 * 2 = 3.9 with no bonus, while 3.0001 gives
    // about 5.85 * 1.35 * 1.5 * 2 = 23.69. Exactly 3 stays unboosted.
    double j = -(1.0 + 0.95) * (0.0 - c.mallet_speed);
    if (c.strike) j = j * 1.35 * (1.0 + 1.0 * 0.5) * 2.0;
    EXPECT_DOUBLE_EQ(s.puck_vy, j) << c.name;
    // A weak touch must keep the stored charge; only a strike spends it.
    EXPECT_EQ(s.strike_charge[0], c.strike ? 0.0 : 1.0) << c.name;
    EXPECT_EQ(s.rally_hits, 1);
    EXPECT_EQ(s.last_touch, 0);
    EXPECT_EQ(s.hit_drives[0], c.mallet_speed);
}

INSTANTIATE_TEST_SUITE_P(Threshold, Strike,
                         ::testing::Values(StrikeCase{"below", 2.0, false}, StrikeCase{"exactly", 3.0, false},
                                           StrikeCase{"above", 3.0001, true}));

TEST(Contact, ChargeBoostMultipliesTheStrikeAndSpendsTheCharge) {
    ZVState s = table();
    s.sides[0]->charge_boost = 0.5;
    s.strike_charge[0] = 1.0;
    place_mallet(s, 0, 0.0, -0.5, 0.0, 4.0);
    place_puck(s, 0.0, -0.43, 0.0, -1.0);
    ZVSim::mallet_contact(s, 0);
    // The closing speed is 5, so the impulse is 9.75 * 1.35 * 1.5 = 19.74 and the puck leaves at
    // about 18.74. No recent foe touch is set up here, so the counter factor is absent.
    double j = -(1.0 + 0.95) * (-1.0 - 4.0) * 1.35 * 1.5;
    EXPECT_DOUBLE_EQ(s.puck_vy, -1.0 + j);
    EXPECT_EQ(s.strike_charge[0], 0.0);
}

TEST(Contact, SlidingMalletGivesSpin) {
    ZVState s = table();
    s.sides[0]->spin_transfer = 0.5;
    s.puck_spin = 1.0;
    place_mallet(s, 0, 0.0, -0.5, 2.0, 1.0);
    place_puck(s, 0.0, -0.43, 0.0, -1.0);
    ZVSim::mallet_contact(s, 0);
    // With the normal (0, 1) the slide is the mallet's x speed times -1.
    EXPECT_DOUBLE_EQ(s.puck_spin, 1.0 * 0.35 + (2.0 * -1.0) * 0.5);
}

// The puck is 0.06 to the left of the mallet, so a radial push would drive it further toward the
// rail. Instead x is held and y is solved from the contact circle, keeping the side the puck was
// already on.
TEST(Overlap, PuckSqueezedAgainstARailSlidesAlongIt) {
    for (double side : {1.0, -1.0}) {
        ZVState s = table();
        place_mallet(s, 0, -0.49, -0.5);
        place_puck(s, -0.55, -0.5 + side * 0.02);
        ZVSim::free_from_mallet(s, 0);
        EXPECT_EQ(s.puck_x, -0.55);
        double off = -0.55 - -0.49;
        EXPECT_EQ(s.puck_y, -0.5 + side * std::sqrt(RSUM * RSUM - off * off));
    }
}

TEST(Overlap, RadialExitInsideTheRailsIsTaken) {
    ZVState s = table();
    place_mallet(s, 0, 0.0, -0.5);
    place_puck(s, 0.03, -0.46);
    ZVSim::free_from_mallet(s, 0);
    EXPECT_NEAR(dist_to_mallet(s, 0), RSUM, 1e-15);
    // The offset (0.03, 0.04) is only lengthened to the contact distance, so its ratio must
    // survive.
    EXPECT_NEAR(s.puck_x / (s.puck_y + 0.5), 0.03 / 0.04, 1e-12);
}

TEST(Overlap, DuringArmingMalletsPassThroughButStillPushOut) {
    ZVState s = table();
    s.super_phase = Super::ARMING;
    s.super_timer = 20;
    s.super_owner = 1;
    place_mallet(s, 0, 0.0, -0.45);
    place_puck(s, 0.0, -0.3);
    ZVSim::step(s, {0.0, -0.3}, {0.4, 0.9});
    // No hit and no velocity show that the mallet's motion isn't passed on, although the puck
    // still has to be moved out of its way.
    EXPECT_EQ(s.rally_hits, 0);
    EXPECT_EQ(s.puck_vx, 0.0);
    EXPECT_EQ(s.puck_vy, 0.0);
    EXPECT_GE(dist_to_mallet(s, 0), RSUM - 1e-12);
    EXPECT_GT(s.puck_y, -0.3);
}

TEST(Ghost, PassesTheFirstFoeMalletThenTheNextOneStrikes) {
    ZVState s = table(4);
    // Seat 1 owns the super, which makes seats 0 and 2 both foes. Only the first one met is
    // ghosted.
    fired(s, {{"ghost", 1}}, 1);
    place_mallet(s, 0, 0.0, -0.35);
    place_mallet(s, 2, 0.0, -0.65);
    place_puck(s, 0.0, -0.3, 0.0, -3.0);
    ZVSim::mallet_contact(s, 0);
    EXPECT_EQ(s.super_ghost_seat, 0);
    EXPECT_EQ(s.super_used, 1);
    EXPECT_EQ(s.puck_vy, -3.0);
    EXPECT_EQ(s.puck_y, -0.3);
    // While overlapping, the ghosted mallet neither touches nor pushes.
    ZVSim::resolve_overlaps(s);
    EXPECT_EQ(s.puck_y, -0.3);
    ZVSim::mallet_contact(s, 0);
    EXPECT_EQ(s.rally_hits, 0);
    // Once clear of it the ghost is released, and the next foe strikes normally.
    place_puck(s, 0.0, -0.6, 0.0, -3.0);
    ZVSim::release_ghost(s);
    EXPECT_EQ(s.super_ghost_seat, -1);
    ZVSim::mallet_contact(s, 2);
    EXPECT_EQ(s.rally_hits, 1);
    EXPECT_GT(s.puck_vy, 0.0);
}

// Ghosting depends on the puck's own direction, not on the closing speed. The mallet at 5 catches
// a puck leaving at 1, so this is an ordinary hit.
TEST(Ghost, APuckMovingAwayFromTheMalletIsTouched) {
    ZVState s = table();
    fired(s, {{"ghost", 1}}, 1);
    place_mallet(s, 0, 0.0, -0.35, 0.0, 5.0);
    place_puck(s, 0.0, -0.3, 0.0, 1.0);
    ZVSim::mallet_contact(s, 0);
    EXPECT_EQ(s.super_ghost_seat, -1);
    EXPECT_EQ(s.rally_hits, 1);
}

TEST(Contact, CounterDoublesTheFirstFoeImpactOnly) {
    ZVState s = table();
    fired(s, {{"counter", 1}}, 1);
    place_mallet(s, 0, 0.0, -0.5, 0.0, 2.0);
    place_puck(s, 0.0, -0.43, 0.0, -1.0);
    ZVSim::mallet_contact(s, 0);
    // One plain bounce gives -1 + 1.95 * 3 = 4.85, doubled to 9.7 the first time. The identical
    // second contact finds the effect used and returns 4.85.
    double once = -1.0 + -(1.0 + 0.95) * (-1.0 - 2.0);
    EXPECT_DOUBLE_EQ(s.puck_vy, once * 2.0);
    EXPECT_EQ(s.super_used, 1);
    place_puck(s, 0.0, -0.43, 0.0, -1.0);
    ZVSim::mallet_contact(s, 0);
    EXPECT_DOUBLE_EQ(s.puck_vy, once);
}

TEST(Contact, KnockSendsThePuckBackAtHalfTheLaunch) {
    ZVState s = table();
    fired(s, {{"knock", 1}}, 1);
    s.super_vx = 1.0;
    s.super_vy = -6.0;
    // Repeating the contact shows that knock, unlike counter, isn't used up. The result is the
    // stored launch (1, -6) times 0.5, whatever the incoming speeds.
    for (int i = 0; i < 2; ++i) {
        place_mallet(s, 0, 0.0, -0.5, 0.0, 2.0);
        place_puck(s, 0.0, -0.43, 0.0, -1.0);
        ZVSim::mallet_contact(s, 0);
        EXPECT_EQ(s.puck_vx, 0.5);
        EXPECT_EQ(s.puck_vy, -3.0);
    }
    // The owner's own team is not knocked.
    place_mallet(s, 1, 0.0, 0.5, 0.0, -2.0);
    place_puck(s, 0.0, 0.43, 0.0, 1.0);
    ZVSim::mallet_contact(s, 1);
    // An ordinary bounce here works out at 1 - 1.95 * 3 = -4.85, clearly distinct from the knocked
    // -3.
    EXPECT_LT(s.puck_vy, 0.0);
    EXPECT_NE(s.puck_vy, -3.0);
}

TEST(Overlap, APinchedPuckEndsOnACrossingOfBothContactCircles) {
    ZVState s = table(4);
    place_mallet(s, 0, 0.0, -0.07); // team 0
    place_mallet(s, 1, 0.05, 0.07); // team 1, the foe
    // At y = 0 the line between the mallet centres passes through x = 0.025, so this puck lies
    // just to its left.
    place_puck(s, 0.02, 0.0);
    ZVSim::free_from_pinch(s);
    EXPECT_NEAR(dist_to_mallet(s, 0), RSUM, 1e-12);
    EXPECT_NEAR(dist_to_mallet(s, 1), RSUM, 1e-12);
    // The nearer of the two crossings: the one on the puck's side of the axis.
    EXPECT_LT(s.puck_x, 0.02);
    ZVState two = table(2);
    place_mallet(two, 0, 0.0, -0.07);
    place_mallet(two, 1, 0.05, 0.07);
    place_puck(two, 0.02, 0.0);
    ZVSim::free_from_pinch(two);
    EXPECT_EQ(two.puck_x, 0.02); // only with three or more seats
}
