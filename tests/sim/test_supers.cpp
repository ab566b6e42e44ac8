/*
 * Checks supers from the filling of a seat's gauge to the end of the effect. A driven touch on a
 * full gauge launches the queued super, which holds the puck while arming, then releases it with
 * the stored velocity and acts on it until its fired time runs out. Most tests set the phase and
 * timers by hand and call one stage of the simulation directly; a few run whole steps to check the
 * order of goal, serve and launch, and the random draws for the queue.
 */
#include <gtest/gtest.h>

#include "sim/zv_scripted_player.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"
#include "zv_sim_fixtures.hpp"

namespace {
// The supers are put in after the match is created, so the queue is still to be filled. Tests that
// need certain entries set the queue by hand; otherwise the first step draws it.
ZVState table(std::shared_ptr<const ZVSuperTable> supers = ZVSuperTable::empty()) {
    ZVState s = ZVState::create(8, ZVSuperTable::empty());
    s.supers = std::move(supers);
    park_mallets(s);
    return s;
}
} // namespace

TEST(Gauge, DrivenTouchesFillItUpToFull) {
    ZVState s = table();
    s.sides[0]->super_charge = 2.0;
    s.hit_drives[0] = 4.0;
    s.charges[0] = 0.5;
    ZVSim::settle_gauges(s);
    // The gain is (0.025 + 0.096) * 2 = 0.242, which brings the gauge to 0.742.
    EXPECT_DOUBLE_EQ(s.charges[0], 0.5 + (0.025 + 4.0 * 0.024) * 2.0);
    // The same drive still counts, so the sum would be 1.232 and has to stop at 1.
    s.charges[0] = 0.99;
    ZVSim::settle_gauges(s);
    EXPECT_EQ(s.charges[0], 1.0);
    EXPECT_EQ(s.super_phase, Super::NONE); // full now, spent on the next driven touch
}

TEST(Gauge, AFullGaugeNeedsAPositiveDrive) {
    ZVState s = table();
    s.charges[0] = 1.0;
    // A touch without drive leaves a full gauge unspent, ready for a later one.
    s.hit_drives[0] = 0.0;
    ZVSim::settle_gauges(s);
    EXPECT_EQ(s.super_phase, Super::NONE);
    EXPECT_EQ(s.charges[0], 1.0);
}

TEST(Gauge, OnlyTheLowerSeatLaunchesAndLaterSeatsGainNothing) {
    ZVState s = table();
    s.charges[0] = 1.0;
    s.charges[1] = 1.0;
    s.hit_drives[0] = 2.0;
    s.hit_drives[1] = 2.0;
    ZVSim::settle_gauges(s);
    // Seats are settled in order, so seat 0 launches first and spends its gauge. Seat 1 keeps its
    // full gauge for another time.
    EXPECT_EQ(s.super_owner, 0);
    EXPECT_EQ(s.charges[0], 0.0);
    EXPECT_EQ(s.charges[1], 1.0);

    // Here the later seat is only part full: its drive of 2.0 would normally add charge, but a
    // launch in the same call stops that.
    ZVState t = table();
    t.charges[0] = 1.0;
    t.charges[1] = 0.2;
    t.hit_drives[0] = 2.0;
    t.hit_drives[1] = 2.0;
    ZVSim::settle_gauges(t);
    EXPECT_EQ(t.charges[1], 0.2);
    ZVSim::settle_gauges(t); // nothing while a super is under way
    EXPECT_EQ(t.charges[1], 0.2);
}

TEST(Launch, ShiftsTheQueueAndHoldsThePuck) {
    ZVState s = table(make_supers({{"a", {{"speed", 1.5}}}, {"b", {{"speed", 3.0}}}, {"c", {}}, {"d", {}}}));
    s.super_next = 1;
    s.super_after = 2;
    s.super_third = 3;
    s.sides[0]->super_power = 1.2;
    s.puck_vx = 1.0;
    s.puck_vy = 2.0;
    // Cloned before the launch, so the copy can foretell the one draw that refills the end of the
    // queue.
    ZVRng r = s.rng.clone();
    ZVSim::launch_super(s, 0);
    EXPECT_EQ(s.super_kind, 1);
    EXPECT_EQ(s.super_next, 2);
    EXPECT_EQ(s.super_after, 3);
    EXPECT_EQ(s.super_third, r.next_range(0, 3));
    EXPECT_EQ(s.super_phase, Super::ARMING);
    EXPECT_EQ(s.super_timer, ZVConfig::SUPER_ARM_TICKS);
    EXPECT_EQ(s.super_owner, 0);
    // This entry sets no ticks, so the default duration applies.
    EXPECT_EQ(s.super_span, 90);
    // The product is grouped as 3.0 * 1.2 first because the comparison is exact and another
    // grouping could round differently.
    EXPECT_EQ(s.super_vx, 1.0 * (3.0 * 1.2));
    EXPECT_EQ(s.super_vy, 2.0 * (3.0 * 1.2));
    EXPECT_EQ(s.puck_vx, 0.0);
    EXPECT_EQ(s.puck_vy, 0.0);
}

TEST(Launch, FiredTimeIsTicksTimesSpanTruncatedAndAtLeastOne) {
    struct Case {
        double ticks, span;
        int64_t super_span, fired;
    };
    // The second case gives 0.4, which truncates to a span of 0, yet the super still fires for one
    // tick. The last drops the fraction of 10.9.
    for (Case c :
         {Case{90, 0.4, 36, 36}, Case{1, 0.4, 0, 1}, Case{90, 2.5, 225, 225}, Case{10.9, 1.0, 10, 10}}) {
        ZVState s = table(make_supers({{"a", {{"ticks", c.ticks}}}}));
        s.sides[1]->super_span = c.span;
        ZVSim::launch_super(s, 1);
        EXPECT_EQ(s.super_span, c.super_span) << c.ticks << " x " << c.span;
        std::vector<ZVInput> in = {{-0.4, -0.9}, {0.4, 0.9}};
        // The arming time is 24 ticks: after 23 the puck is still held, and the next one fires.
        for (int i = 0; i < 23; ++i) ZVSim::advance_super(s, in);
        EXPECT_EQ(s.super_phase, Super::ARMING);
        ZVSim::advance_super(s, in);
        EXPECT_EQ(s.super_phase, Super::FIRED);
        EXPECT_EQ(s.super_fast, c.fired);
    }
}

TEST(Launch, ArmingReleasesTheStoredVelocity) {
    ZVState s = table();
    s.super_phase = Super::ARMING;
    s.super_timer = 1;
    s.super_span = 5;
    s.super_vx = 2.0;
    s.super_vy = -4.0;
    // Arming without an aim needs no inputs, so an empty list will do.
    ZVSim::advance_super(s, {});
    EXPECT_EQ(s.puck_vx, 2.0);
    EXPECT_EQ(s.puck_vy, -4.0);
    EXPECT_EQ(s.super_fast, 5);
}

TEST(Aim, TurnsTheLaunchTowardTheOwnersPointKeepingItsSpeed) {
    ZVState s = table(make_supers({{"a", {{"aim", 1}}}}));
    s.super_phase = Super::ARMING;
    s.super_timer = 10;
    s.super_owner = 1;
    s.super_vx = 0.0;
    s.super_vy = -5.0;
    place_puck(s, 0.0, 0.2);
    // The offset of (0.03, 0.03) is about 0.042 long, too short to give a direction, so the launch
    // keeps its old one.
    std::vector<ZVInput> near = {{0.0, 0.0}, {0.03, 0.23}}; // within 0.05 of the puck
    ZVSim::advance_super(s, near);
    EXPECT_EQ(s.super_vx, 0.0);
    EXPECT_EQ(s.super_vy, -5.0);
    // The offset from the puck is (0.3, 0.4), of length 0.5, so the direction is (0.6, 0.8) and
    // the speed of 5 gives (3, 4).
    std::vector<ZVInput> far = {{0.0, 0.0}, {0.3, 0.6}};
    ZVSim::advance_super(s, far);
    EXPECT_DOUBLE_EQ(s.super_vx, 0.6 * 5.0);
    EXPECT_DOUBLE_EQ(s.super_vy, 0.8 * 5.0);
    std::vector<ZVInput> only_seat0 = {{0.5, 0.5}}; // the owner gave no input
    ZVSim::advance_super(s, only_seat0);
    EXPECT_DOUBLE_EQ(s.super_vx, 3.0);
}

TEST(Fired, CurveFlipsOnEachSlice) {
    // Runs one fired tick after the given number have elapsed. One flip splits the 90 ticks into
    // two slices of 45, so the sign changes between 44 and 45.
    auto sign_at = [](int64_t elapsed) {
        ZVState s = table(make_supers({{"a", {{"curve", 6.0}, {"flips", 1}}}}));
        s.super_phase = Super::FIRED;
        s.super_span = 90;
        s.super_fast = 90 - elapsed;
        s.super_owner = 0;
        place_puck(s, 0.0, 0.0, 0.0, 3.0);
        ZVSim::advance_super(s, {});
        return s.puck_vx;
    };
    EXPECT_DOUBLE_EQ(sign_at(0), -6.0 * ZVConfig::DT); // to the left of +y travel
    EXPECT_DOUBLE_EQ(sign_at(44), -6.0 * ZVConfig::DT);
    EXPECT_DOUBLE_EQ(sign_at(45), 6.0 * ZVConfig::DT);
    EXPECT_DOUBLE_EQ(sign_at(89), 6.0 * ZVConfig::DT);
}

TEST(Fired, BrakeThenAccelerateAlongTheTravel) {
    ZVState s = table(make_supers({{"a", {{"accel", 6.0}, {"brake", 10}}}}));
    s.super_phase = Super::FIRED;
    s.super_span = 60;
    s.super_fast = 60;
    s.super_owner = 0;
    place_puck(s, 0.0, 0.0, 0.0, 3.0);
    ZVSim::advance_super(s, {});
    // While braking, the acceleration works backwards at 0.8 of its strength, here 4.8 per second.
    EXPECT_DOUBLE_EQ(s.puck_vy, 3.0 - 6.0 * 0.8 * ZVConfig::DT);
    s.super_fast = 50; // elapsed 10: the brake is over
    s.puck_vy = 3.0;
    ZVSim::advance_super(s, {});
    EXPECT_DOUBLE_EQ(s.puck_vy, 3.0 + 6.0 * ZVConfig::DT);
    s.puck_vy = 0.0; // a puck at rest is not steered, but the clock runs
    // On its last tick the super has to end and give up its owner even though the puck is not
    // moving.
    s.super_fast = 1;
    ZVSim::advance_super(s, {});
    EXPECT_EQ(s.puck_vy, 0.0);
    EXPECT_EQ(s.super_phase, Super::NONE);
    EXPECT_EQ(s.super_owner, -1);
}

TEST(Fired, SlowHoldsBackTheOtherTeamsMallets) {
    ZVState s = table(make_supers({{"a", {{"slow", 0.5}}}}));
    s.super_phase = Super::FIRED;
    s.super_fast = 30;
    s.super_span = 30;
    s.super_owner = 0;
    place_puck(s, 0.0, 0.0);
    // The target is 0.7 away, far enough for the mallet to reach its speed limit, which the
    // owner's super halves for the other team.
    ZVSim::set_mallet_velocity(s, 1, -0.4, 0.2); // parked at (-0.4, 0.9)
    EXPECT_DOUBLE_EQ(-s.m1_vy(), ZVConfig::MALLET_MAX_SPEED * 0.5);
    ZVSim::set_mallet_velocity(s, 0, -0.4, -0.2); // parked at (-0.4, -0.9)
    EXPECT_DOUBLE_EQ(s.m0_vy(), ZVConfig::MALLET_MAX_SPEED);
}

TEST(Launch, SameStepAsAGoalStartsFromTheServe) {
    // Seat 0 strikes its own way and the puck still goes in: the launch comes
    // after the serve and takes the serve velocity.
    ZVState s = table();
    s.charges[0] = 1.0;
    place_mallet(s, 0, 0.0, -0.98);
    place_puck(s, 0.0, -1.05, 0.0, -1.0);
    ZVSim::step(s, {0.0, -1.2}, {0.4, 0.9});
    ASSERT_EQ(s.score1, 1);
    EXPECT_EQ(s.super_phase, Super::ARMING);
    EXPECT_EQ(s.super_owner, 0);
    EXPECT_EQ(s.super_vx, 0.0);
    // The empty table gives no speed of its own, so the standard multiplier applies. The serve
    // goes up, toward the team that scored.
    EXPECT_EQ(s.super_vy, ZVConfig::SERVE_SPEED * ZVConfig::SUPER_SPEED_MULT);
}

TEST(Queue, ATableOfOneSuperNeverDraws) {
    ZVState s = ZVState::create(4242, ZVSuperTable::empty());
    s.supers = make_supers({{"only", {{"ticks", 30}}}});
    // Tripled gains fill the gauges sooner, so that launches happen within the match.
    s.sides[0]->super_charge = 3.0;
    s.sides[1]->super_charge = 3.0;
    int64_t start = s.rng.state;
    ZVScriptedPlayer p0(1, 0), p1(2, 1);
    int launches = 0;
    for (int i = 0; i < 20000; ++i) {
        Super before = s.super_phase;
        ZVSim::step(s, p0.think(s), p1.think(s));
        if (before == Super::NONE && s.super_phase == Super::ARMING) ++launches;
        if (s.phase == Phase::FINISHED) break;
    }
    EXPECT_GT(launches, 0);
    // The whole generator state is compared, so a draw made anywhere else in the match would fail
    // here too.
    EXPECT_EQ(s.rng.state, start);
    EXPECT_EQ(s.super_next, 0);
}

TEST(Queue, FillsInOrderOnTheFirstStepInEveryPhase) {
    for (Phase ph : {Phase::PLAY, Phase::GOAL_PAUSE, Phase::FINISHED}) {
        ZVState s = table(make_supers({{"a", {}}, {"b", {}}, {"c", {}}, {"d", {}}, {"e", {}}}));
        s.phase = ph;
        // Keeps the goal pause from running out during the one step.
        s.phase_timer = 50;
        ZVRng r = s.rng.clone();
        ZVSim::step(s, {-0.4, -0.9}, {0.4, 0.9});
        // The clone repeats the three draws in the order next, after, third; drawing them in
        // another order would change every seeded match.
        EXPECT_EQ(s.super_next, r.next_range(0, 4));
        EXPECT_EQ(s.super_after, r.next_range(0, 4));
        EXPECT_EQ(s.super_third, r.next_range(0, 4));
    }
}

TEST(Fired, AServeEndsTheSuperButKeepsTheGauges) {
    ZVState s = table(make_supers({{"a", {}}}));
    s.super_phase = Super::FIRED;
    s.super_fast = 20;
    s.super_owner = 1;
    s.charges[0] = 0.6;
    s.reset_positions(0);
    EXPECT_EQ(s.super_phase, Super::NONE);
    EXPECT_EQ(s.super_fast, 0);
    EXPECT_EQ(s.charges[0], 0.6);
}
