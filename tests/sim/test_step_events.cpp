/*
 * Checks the list of events that a simulation step leaves in the state. Each scene prepares a
 * quiet two-seat state, returns the inputs for one step, and names the kinds and seats expected in
 * order. Further tests look at the positions and measures in the records, the clearing of the list
 * at each step, its capacity, its absence from the fingerprint, and how it is copied. Scenes place
 * the puck and mallets before building the inputs, because holding inputs are read from the
 * current mallet positions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"
#include "zv_sim_fixtures.hpp"

namespace {
using K = ZVStepEventKind;

// An event cut down to what the scenes compare. The seat is -1 for rail and cushion contacts, and
// for a goal it holds the scoring team.
struct Seen {
    K kind;
    int64_t seat;
    bool operator==(const Seen&) const = default;
};

// Lets GoogleTest print readable pairs when a comparison of two lists fails.
std::ostream& operator<<(std::ostream& out, const Seen& e) {
    return out << "{" << static_cast<int>(e.kind) << ", " << e.seat << "}";
}

// The kinds and seats in order, runs of one (a mallet pushing the puck on in
// the following substeps) kept once.
std::vector<Seen> seen(const ZVState& s) {
    std::vector<Seen> out;
    // Only neighbours are compared, so the same kind and seat is listed again once another event
    // has come between.
    for (const ZVStepEvent& e : s.events)
        if (out.empty() || !(out.back() == Seen{e.kind, e.seat})) out.push_back({e.kind, e.seat});
    return out;
}

ZVState quiet_state() {
    ZVState s = ZVState::create(11, ZVSuperTable::empty());
    s.supers = ZVSuperTable::empty();
    park_mallets(s);
    return s;
}

// Inputs that keep every mallet where it is, except the given seat's target.
std::vector<ZVInput> holding(const ZVState& s, int seat = -1, ZVInput target = {}) {
    // Each mallet takes four doubles, with its position in the first two. Giving that position
    // back as the target keeps the mallet still, and the default seat of -1 matches nobody, so all
    // of them hold.
    std::vector<ZVInput> in;
    for (int p = 0; p < s.player_count(); ++p)
        in.push_back(p == seat ? target : ZVInput{s.mallets[size_t(p) * 4], s.mallets[size_t(p) * 4 + 1]});
    return in;
}

// One entry of the scene table. The set_up function changes the state it is given as well as
// returning inputs, so it needs a new state on every use.
struct Scene {
    const char* name;
    std::function<std::vector<ZVInput>(ZVState&)> set_up; // returns the step's inputs
    std::vector<Seen> expected;
};

const Scene SCENES[] = {
    {"a stalled puck is served toward the half it rests in",
     [](ZVState& s) {
         place_puck(s, 0.1, 0.3);
         // One tick short of the limit, so the single step that follows reaches it.
         s.stall_ticks = ZVConfig::STALL_TICKS - 1;
         return holding(s);
     },
     {{K::SERVE, 1}}},
    {"seat 1 strikes a resting puck",
     [](ZVState& s) {
         place_puck(s, 0.0, 0.3);
         // The mallet starts 0.095 above the puck and its target lies 0.1 beyond it, so the path
         // to the target runs through the puck.
         place_mallet(s, 1, 0.0, 0.395);
         return holding(s, 1, {0.0, 0.2});
     },
     {{K::HIT, 1}}},
    {"a side rail",
     [](ZVState& s) {
         // The puck's centre meets this rail at -(0.6 - 0.04) = -0.56, so it starts 0.005 short
         // and moves toward it.
         place_puck(s, -0.555, 0.0, -3.0, 0.5);
         return holding(s);
     },
     {{K::RAIL, -1}}},
    {"an end wall beside the mouth",
     [](ZVState& s) {
         place_puck(s, 0.3, 1.055, 0.0, 3.0);
         return holding(s);
     },
     {{K::CUSHION, -1}}},
    {"team 1 scores and the serve goes toward it",
     [](ZVState& s) {
         place_puck(s, 0.0, -1.095, 0.0, -3.0);
         return holding(s);
     },
     {{K::GOAL, 1}, {K::SERVE, 1}}},
    {"team 0's keeper takes a quick goal back",
     [](ZVState& s) {
         s.sides[0]->rewinds = 1.0;
         // A serve on the current tick makes the goal count as quick. The shot is the same as in
         // the scene before, but the keeper's rewind replaces the goal event.
         s.serve_tick = s.tick;
         place_puck(s, 0.0, -1.095, 0.0, -3.0);
         return holding(s);
     },
     {{K::REWIND, 0}, {K::SERVE, 1}}},
    {"seat 0's driven touch on a full gauge launches a super",
     [](ZVState& s) {
         s.supers = make_supers({{"a", {}}, {"b", {}}});
         // Queues the second entry, so the launch reports kind 1. A later test picks this scene as
         // SCENES[6], so its place in the table matters.
         s.super_next = 1;
         s.charges[0] = 1.0;
         place_puck(s, 0.0, -0.3);
         place_mallet(s, 0, 0.0, -0.395);
         return holding(s, 0, {0.0, -0.2});
     },
     {{K::HIT, 0}, {K::SUPER, 0}}},
};
} // namespace

TEST(StepEvents, EachSceneReportsWhatHappenedInOrder) {
    for (const Scene& scene : SCENES) {
        SCOPED_TRACE(scene.name);
        ZVState s = quiet_state();
        std::vector<ZVInput> in = scene.set_up(s);
        ZVSim::step_all(s, in);
        EXPECT_EQ(seen(s), scene.expected);
        EXPECT_FALSE(s.events.overflow);
    }
}

TEST(StepEvents, RecordsCarryTheirPlaceAndMeasure) {
    ZVState rail = quiet_state();
    place_puck(rail, -0.555, 0.0, -3.0, 0.5);
    ZVSim::step_all(rail, holding(rail));
    ASSERT_EQ(rail.events.size(), 1);
    EXPECT_DOUBLE_EQ(rail.events.list[0].x, -(0.6 - 0.04));
    // The measure is the speed into the rail, 3.0; the 0.5 along it does not count.
    EXPECT_DOUBLE_EQ(rail.events.list[0].value, 3.0);

    ZVState hit = quiet_state();
    place_puck(hit, 0.0, 0.3);
    place_mallet(hit, 1, 0.0, 0.395);
    ZVSim::step_all(hit, holding(hit, 1, {0.0, 0.2}));
    EXPECT_EQ(hit.events.size(), hit.rally_hits); // one record per contact, in every substep
    double best = 0.0;
    for (const ZVStepEvent& e : hit.events) {
        best = std::max(best, e.value);
        EXPECT_GT(e.extra, 0.0);
        EXPECT_LT(e.y, 0.3); // the puck was pushed toward team 0
    }
    // The step keeps the strongest of its contacts as the seat's drive, and that value has to
    // match the largest one recorded.
    EXPECT_EQ(best, hit.hit_drives[1]);

    ZVState launch = quiet_state();
    SCENES[6].set_up(launch);
    // The inputs returned by set_up were dropped above, so the same target for seat 0 is given
    // again.
    ZVSim::step_all(launch, holding(launch, 0, {0.0, -0.2}));
    const ZVStepEvent& last = launch.events.list[size_t(launch.events.size() - 1)];
    EXPECT_EQ(last.kind, K::SUPER);
    EXPECT_EQ(last.extra, 1.0); // the queued kind
    EXPECT_EQ(launch.super_kind, 1);
}

TEST(StepEvents, EveryStepStartsWithAnEmptyList) {
    ZVState s = quiet_state();
    place_puck(s, 0.0, -1.095, 0.0, -3.0);
    ZVSim::step_all(s, holding(s));
    ASSERT_EQ(s.events.size(), 2);
    ZVSim::step_all(s, holding(s)); // the goal pause
    EXPECT_EQ(s.events.size(), 0);

    ZVState f = quiet_state();
    f.phase = Phase::FINISHED;
    // Puts a record in by hand, since a finished match has no play to produce one; the step must
    // still clear it.
    f.events.add(K::HIT, 0, 0.0, 0.0);
    ZVSim::step_all(f, holding(f));
    EXPECT_EQ(f.events.size(), 0);
}

// The list is outside the match: filling or emptying it changes neither the
// fingerprint nor the steps that follow.
TEST(StepEvents, TheFingerprintAndTheMatchIgnoreTheList) {
    for (const Scene& scene : SCENES) {
        SCOPED_TRACE(scene.name);
        ZVState filled = quiet_state();
        // The argument is evaluated before the call, so the scene is in place when the step
        // begins.
        ZVSim::step_all(filled, scene.set_up(filled));
        ZVState empty = filled.clone();
        empty.events.clear();
        // Without a record in the list, the comparison with the emptied clone would prove nothing.
        ASSERT_GT(filled.events.size(), 0);
        EXPECT_EQ(filled.fingerprint(), empty.fingerprint());
        // One record more than fits, so the last one sets the overflow flag.
        for (int64_t i = 0; i < ZVStepEvents::CAPACITY + 1; ++i) empty.events.add(K::GOAL, 1, 0.5, 0.5, 9.0);
        EXPECT_TRUE(empty.events.overflow);
        EXPECT_EQ(filled.fingerprint(), empty.fingerprint());
        for (int k = 0; k < 200; ++k) {
            ZVSim::step_all(filled, holding(filled));
            ZVSim::step_all(empty, holding(empty));
        }
        EXPECT_EQ(filled.fingerprint(), empty.fingerprint());
    }
}

// A four-seat step at the substep cap with every seat, both rails and both
// end walls busy stays within the list.
TEST(StepEvents, TheBusiestStepFits) {
    ZVState s = ZVState::create(3, ZVSuperTable::empty(), nullptr, 4);
    s.supers = ZVSuperTable::empty();
    place_puck(s, 0.0, 0.0, 200.0, 300.0);
    for (int64_t k = 0; k < 40; ++k) {
        ZVSim::step_all(s, holding(s));
        EXPECT_FALSE(s.events.overflow);
        EXPECT_LE(s.events.size(), ZVStepEvents::CAPACITY);
    }
    // Checks the room by arithmetic, whatever the forty steps produced: two wall contacts and four
    // mallet contacts in every substep, plus four more records for the step.
    EXPECT_GE(ZVStepEvents::CAPACITY, ZVConfig::MAX_SUBSTEPS * (2 + 4) + 4);
}

// Copies carry the records in use, whatever the list held before.
TEST(StepEvents, ClonesAndCopiesCarryTheRecordsInUse) {
    ZVState s = quiet_state();
    place_puck(s, 0.0, -1.095, 0.0, -3.0);
    ZVSim::step_all(s, holding(s)); // a goal and a serve
    ASSERT_EQ(s.events.size(), 2);
    ZVState target = quiet_state();
    // Five records of another kind make the target longer than its source, so the assignment has
    // to shorten the list to two as well as overwrite it.
    for (int i = 0; i < 5; ++i) target.events.add(K::HIT, 1, 0.25, 0.5, 1.0, 2.0);
    target = s;
    ZVState clone = target.clone();
    for (const ZVState* c : {&target, &clone}) {
        ASSERT_EQ(c->events.size(), 2);
        for (int64_t i = 0; i < 2; ++i) {
            const ZVStepEvent& a = s.events.list[size_t(i)];
            const ZVStepEvent& b = c->events.list[size_t(i)];
            EXPECT_EQ(a.kind, b.kind);
            EXPECT_EQ(a.seat, b.seat);
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.y, b.y);
        }
    }
}
