/*
 * Runs a predicting match client against a real server object in the same process, passing encoded
 * packets between them by hand. A HELLO starts the client's state, each poll moves its local tick
 * on and returns an input packet, and a snapshot handed to handle is either confirmed against the
 * stored prediction or applied and replayed up to the local tick. Since the tests carry the
 * packets, they can withhold, repeat, reorder or edit snapshots. The results are read from the
 * client's state, its counters and its display offset, mostly as differences because the counters
 * keep running.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "net/zv_match_client.hpp"
#include "net/zv_match_server.hpp"
#include "net/zv_protocol.hpp"
#include "sim/zv_config.hpp"
#include "sim/zv_input.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"

namespace {
using P = ZVProtocol;
using Client = ZVMatchClient;
using Bytes = std::vector<uint8_t>;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Not representable in binary32, so the host's copy differs from it.
ZVInput own_target(int64_t k) {
    // A sawtooth that keeps the mallet moving: x runs from 0.1 to 0.217 and y from -0.7 to
    // -0.6461, and the pair repeats after 200 values.
    return ZVInput::make(0.1 + 0.003 * static_cast<double>(k % 40),
                         -0.7 + 0.0011 * static_cast<double>(k % 50));
}

double length(double x, double y) { return std::sqrt(x * x + y * y); }

// A server and the client of seat 0 wired without delay. Seat 1 never sends
// anything, so it stays at home, which is also what the client guesses for it
// while its mallet rests: the prediction then equals the host's state.
struct Pair {
    // The constructor hands over the HELLO at server tick 0, so a test can poll straight away.
    ZVMatchServer server;
    Client client{ZVSuperTable::empty()};

    explicit Pair(int64_t seed = 3) : server(seed, ZVSuperTable::empty()) {
        client.handle(server.hello_for(0));
    }

    // One poll handed to the server, one server step; seat 0's snapshot.
    Bytes tick(const ZVInput& target) {
        // The input goes in before the step, so the server can use it in that step. The snapshot
        // is returned and not handled, which leaves it to the caller to deliver, replace or drop
        // it.
        server.receive(0, client.poll(target));
        server.step();
        return server.snapshot_for(0);
    }
    // Ticks with every snapshot delivered at once.
    void play(int64_t ticks, int64_t first = 0) {
        for (int64_t k = first; k < first + ticks; ++k) client.handle(tick(own_target(k)));
    }
    // A snapshot of the server's state changed by edit.
    Bytes edited(const std::function<void(ZVState&)>& edit, int64_t lead = 5, bool reset = false) const {
        // Works on a clone, so the server plays on from its unedited state. The default lead of 5
        // lies in the range where the client adds one tick per poll, so an edited snapshot doesn't
        // change its pace.
        ZVState copy = server.state().clone();
        edit(copy);
        return P::encode_snapshot(copy, lead, reset);
    }
    // Plays on until the last snapshot was applied (no confirmation pending).
    void until_applied(int64_t& k) {
        // Plays at least one tick even if nothing is pending. k moves on with each tick, so the
        // caller's next target continues the same sequence.
        do {
            client.handle(tick(own_target(k++)));
        } while (client.confirmations() != 0);
    }
};
} // namespace

// --- welcome and lead steering ---------------------------------------------

TEST(MatchClient, FirstPollAfterHelloPredictsElevenTicksAhead) {
    ZVMatchServer server(9, ZVSuperTable::empty());
    for (int i = 0; i < 30; ++i) server.step();
    Client client{ZVSuperTable::empty()};
    EXPECT_FALSE(client.ready);
    EXPECT_EQ(client.phase(), Phase::PLAY);
    // Must be answerable before a HELLO, when the client has no state to take a puck from.
    EXPECT_EQ(client.puck_shown()[0], 0.0);
    client.handle(server.hello_for(1));
    ASSERT_TRUE(client.ready);
    ASSERT_TRUE(client.state.has_value());
    EXPECT_EQ(client.player, 1);
    EXPECT_EQ(client.state->tick, 30);
    // The HELLO carries tick 30, and the local tick starts LEAD_START = 10 ahead of it. The state
    // itself stays at 30 until the first poll.
    EXPECT_EQ(client.local_tick(), 40);
    EXPECT_EQ(client.server_tick(), -1);
    EXPECT_EQ(client.reported_lead(), Client::LEAD_START);

    client.poll(ZVInput::make(0.0, 0.5));
    EXPECT_EQ(client.local_tick(), 41);
    EXPECT_EQ(client.state->tick, 41);
    // The poll adds one tick to 40 and then steps the state eleven times, from 30 to 41. previous
    // is the state before the whole poll, not the one a single tick earlier.
    EXPECT_EQ(client.previous->tick, 30);
}

TEST(MatchClient, HelloSeatsEveryHelloSideAndKeepsTheStatistics) {
    ZVMatchServer server(4, ZVSuperTable::empty(), nullptr, {}, {}, 4);
    std::vector<ZVSide> sides;
    for (int64_t p = 0; p < 4; ++p) {
        ZVSide side = server.state().side(p);
        // A different top speed per seat, 5 to 8, shows up any side that was stored under the
        // wrong seat.
        side.mallet_max_speed = 5.0 + static_cast<double>(p);
        sides.push_back(side);
    }
    const Bytes hello = P::encode_hello_all(2, 4, *server.state().tuning, sides, 0);
    Client client{ZVSuperTable::empty()};
    client.handle(hello);
    ASSERT_TRUE(client.state.has_value());
    EXPECT_EQ(client.player, 2);
    EXPECT_EQ(client.state->player_count(), 4);
    for (int64_t p = 0; p < 4; ++p)
        EXPECT_EQ(client.state->side(p).mallet_max_speed, 5.0 + static_cast<double>(p));
    // side1 is the side of seat 1, with 5 + 1, and not that of the client's own seat 2.
    EXPECT_EQ(client.side1.mallet_max_speed, 6.0);
    // Every seat's guessed target starts at its home.
    for (int64_t p = 0; p < 4; ++p) {
        EXPECT_EQ(client.predicted_targets()[static_cast<size_t>(p)].x, client.state->home_x(p));
        EXPECT_EQ(client.predicted_targets()[static_cast<size_t>(p)].y, client.state->home_y(p));
    }

    server.step();
    client.handle(server.snapshot_for(2));
    // Fills the history, the own inputs and the snapshot count, so that the second HELLO has
    // something to clear and something to keep.
    for (int i = 0; i < 5; ++i) client.poll(ZVInput::make(0.2, -0.5));
    ASSERT_EQ(client.snapshots_received, 1);
    ASSERT_FALSE(client.history().empty());
    // A new match: the prediction starts afresh, the figures go on.
    client.handle(hello);
    EXPECT_EQ(client.snapshots_received, 1);
    EXPECT_EQ(client.server_tick(), -1);
    EXPECT_TRUE(client.history().empty());
    EXPECT_TRUE(client.own_inputs().empty());
    // The repeated HELLO was encoded with tick 0, so the state goes back there from the ticks
    // predicted so far.
    EXPECT_EQ(client.state->tick, 0);
}

struct LeadCase {
    std::string name;
    int64_t lead;
    // Ticks added by polls 1..40 after the lead was reported.
    std::function<int64_t(int64_t)> added;
    int64_t starved;
};

inline void PrintTo(const LeadCase& c, std::ostream* os) { *os << c.name; }

class MatchClientLead : public ::testing::TestWithParam<LeadCase> {};

TEST_P(MatchClientLead, AddsTicksFromTheReportedLead) {
    const LeadCase& c = GetParam();
    ZVMatchServer server(5, ZVSuperTable::empty());
    Client client{ZVSuperTable::empty()};
    client.handle(server.hello_for(0));
    server.step();
    // The one snapshot of this test: the reported lead then stays as it is for all 40 polls, and
    // the pace depends on nothing else.
    client.handle(P::encode_snapshot(server.state(), c.lead));
    ASSERT_EQ(client.reported_lead(), c.lead);
    EXPECT_EQ(client.starved, c.starved);

    Bytes previous_packet;
    for (int64_t poll = 1; poll <= 40; ++poll) {
        const int64_t before = client.local_tick();
        const ZVInput target = own_target(poll);
        const Bytes packet = client.poll(target);
        const int64_t added = client.local_tick() - before;
        ASSERT_EQ(added, c.added(poll)) << "poll " << poll;
        EXPECT_EQ(client.state->tick, client.local_tick());
        // A poll that adds no tick still returns a packet, the same bytes as before, so the host
        // gets another copy of the recent inputs.
        if (added == 0) {
            EXPECT_EQ(packet, previous_packet) << "poll " << poll;
        }
        // Every tick added by this poll carries its target.
        for (int64_t t = before + 1; t <= client.local_tick(); ++t) {
            EXPECT_EQ(client.own_inputs().at(t).x, Client::to_wire(target).x);
            EXPECT_EQ(client.own_inputs().at(t).y, Client::to_wire(target).y);
        }
        const std::optional<ZVInputPacket> input = P::decode_input(packet);
        ASSERT_TRUE(input.has_value());
        EXPECT_EQ(input->last_tick, client.local_tick());
        // The targets are a flat list of x and y, hence two numbers for each tick of the window.
        EXPECT_EQ(input->targets.size(), 2u * P::INPUT_WINDOW);
        previous_packet = packet;
    }
}

// Leads below 3 add two ticks per poll, 3 to 6 add one, and above 6 each twentieth poll adds none.
// Over the 40 polls that makes 80, 40 and 38 ticks. Only a lead of 0 counts as starved.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchClientLead,
    ::testing::Values(LeadCase{"starved_zero", 0, [](int64_t) { return 2; }, 1},
                      LeadCase{"low_two", 2, [](int64_t) { return 2; }, 0},
                      LeadCase{"at_min_three", 3, [](int64_t) { return 1; }, 0},
                      LeadCase{"at_max_six", 6, [](int64_t) { return 1; }, 0},
                      LeadCase{"high_seven", 7, [](int64_t p) { return p % 20 == 0 ? 0 : 1; }, 0},
                      LeadCase{"steady_eight", 8, [](int64_t p) { return p % 20 == 0 ? 0 : 1; }, 0}),
    [](const auto& case_info) { return case_info.param.name; });

TEST(MatchClient, SnapshotAtOrPastTheLocalTickMovesItTenAhead) {
    for (int64_t ahead : {0, 5}) {
        ZVMatchServer server(6, ZVSuperTable::empty());
        Client client{ZVSuperTable::empty()};
        client.handle(server.hello_for(0));
        client.poll(ZVInput::make(0.0, -0.5));
        // This is 11: 10 from the HELLO at tick 0 and one from the poll.
        const int64_t local = client.local_tick();
        while (server.state().tick < local + ahead) server.step();
        client.handle(P::encode_snapshot(server.state(), 4));
        // For ahead = 5 the snapshot is at tick 16, so the local tick becomes 26 and the next poll
        // makes it 27. Without the move the client would be predicting ticks the host has already
        // played.
        EXPECT_EQ(client.local_tick(), local + ahead + Client::LEAD_START) << ahead;
        client.poll(ZVInput::make(0.0, -0.5));
        EXPECT_EQ(client.local_tick(), local + ahead + Client::LEAD_START + 1) << ahead;
        EXPECT_EQ(client.state->tick, client.local_tick()) << ahead;
    }
}

// --- own targets -----------------------------------------------------------------

// Without any snapshot the client predicts seat 1 at home, which is where the
// silent seat stays on the host: with the targets rounded as the host reads
// them, the prediction is the host's state bit for bit. Stepping with the
// unrounded targets is not.
TEST(MatchClient, PredictsWithTheBinary32TargetsTheHostSteps) {
    ZVMatchServer server(12, ZVSuperTable::empty());
    Client client{ZVSuperTable::empty()};
    client.handle(server.hello_for(0));
    // Cloned before the first step, so the later run with unrounded targets starts from the same
    // state as the host.
    ZVState unrounded = server.state().clone();
    std::map<int64_t, uint32_t> host, predicted;
    std::map<int64_t, ZVInput> raw;
    // 200 polls: the client stays ahead of the host all along.
    for (int64_t k = 0; k < 200; ++k) {
        const ZVInput target = own_target(k);
        server.receive(0, client.poll(target));
        // The loop covers the whole window of the packet, and try_emplace keeps the first target
        // noted for a tick, so later polls don't overwrite older ticks.
        for (int64_t t = client.local_tick() - P::INPUT_WINDOW + 1; t <= client.local_tick(); ++t)
            raw.try_emplace(t, target);
        predicted[client.state->tick] = client.state->fingerprint();
        server.step();
        host[server.state().tick] = server.state().fingerprint();
    }
    ASSERT_EQ(server.refused_non_finite(), 0);
    int64_t compared = 0;
    for (const auto& [tick, fingerprint] : host) {
        // The first poll already lands on tick 11, so the first ten host ticks have no prediction
        // to compare with.
        if (!predicted.count(tick)) continue;
        ASSERT_EQ(predicted[tick], fingerprint) << "tick " << tick;
        ++compared;
    }
    // Guards against a loop that passes because hardly any ticks were found in both maps.
    EXPECT_GT(compared, 150);

    bool diverged = false;
    const ZVState start = unrounded.clone();
    while (unrounded.tick < server.state().tick) {
        const auto it = raw.find(unrounded.tick);
        // Ticks without a noted target use the home position, as does silent seat 1.
        const ZVInput own = it != raw.end() ? it->second : ZVInput::make(start.home_x(0), start.home_y(0));
        const ZVInput inputs[] = {own, ZVInput::make(start.home_x(1), start.home_y(1))};
        ZVSim::step_all(unrounded, inputs);
        // One differing tick is enough: it shows that the fingerprints notice the rounding, so the
        // equality above means something.
        if (host.count(unrounded.tick) && host[unrounded.tick] != unrounded.fingerprint()) diverged = true;
    }
    EXPECT_TRUE(diverged);
}

struct TargetCase {
    std::string name;
    double x, y;
    bool replaced;
};

inline void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class MatchClientTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(MatchClientTarget, StoresTheBinary32CopyAndNeverSendsANonFiniteOne) {
    const TargetCase& c = GetParam();
    ZVMatchServer server(2, ZVSuperTable::empty());
    Client client{ZVSuperTable::empty()};
    client.handle(server.hello_for(0));
    const ZVInput good = ZVInput::make(0.1, -0.3);
    // Gives the client a last good target to fall back on when the next one can't be sent.
    client.poll(good);
    const Bytes packet = client.poll(ZVInput::make(c.x, c.y));

    const ZVInput stored = client.own_inputs().at(client.local_tick());
    const ZVInput expected = c.replaced ? Client::to_wire(good) : Client::to_wire(ZVInput::make(c.x, c.y));
    EXPECT_EQ(stored.x, expected.x);
    EXPECT_EQ(stored.y, expected.y);
    // Converting to float and back changes nothing only if the stored value is already exact in
    // binary32.
    EXPECT_EQ(static_cast<double>(static_cast<float>(stored.x)), stored.x);
    EXPECT_EQ(client.replaced_targets, c.replaced ? 1 : 0);

    // What goes out is what the client predicts with, and all of it finite.
    const std::optional<ZVInputPacket> input = P::decode_input(packet);
    ASSERT_TRUE(input.has_value());
    for (size_t i = 0; i < input->targets.size(); i += 2) {
        // The window ends at last_tick, so pair i / 2 belongs to last_tick - INPUT_WINDOW + 1 + i
        // / 2. The final pair, with i / 2 = INPUT_WINDOW - 1, gives last_tick itself.
        const int64_t tick =
            input->last_tick - static_cast<int64_t>(P::INPUT_WINDOW) + 1 + static_cast<int64_t>(i / 2);
        EXPECT_TRUE(std::isfinite(input->targets[i]) && std::isfinite(input->targets[i + 1]));
        EXPECT_EQ(input->targets[i], client.own_inputs().at(tick).x);
        EXPECT_EQ(input->targets[i + 1], client.own_inputs().at(tick).y);
    }
    server.receive(0, packet);
    EXPECT_EQ(server.refused_non_finite(), 0);
    EXPECT_EQ(server.lead_of(0), P::INPUT_WINDOW);
}

// 1e39 and -3.5e38 are finite doubles but lie beyond the largest binary32 value, about 3.4e38.
// They must be replaced just like NaN and infinity, while 1e38 still fits and passes.
INSTANTIATE_TEST_SUITE_P(Cases, MatchClientTarget,
                         ::testing::Values(TargetCase{"plain", 0.2, -0.45, false},
                                           TargetCase{"nan_x", NaN, -0.45, true},
                                           TargetCase{"infinite_y", 0.2, INF, true},
                                           TargetCase{"both_negative_infinite", -INF, -INF, true},
                                           TargetCase{"finite_beyond_binary32", 1e39, -0.45, true},
                                           TargetCase{"negative_beyond_binary32", 0.2, -3.5e38, true},
                                           TargetCase{"large_but_binary32", 1e38, -0.45, false}),
                         [](const auto& case_info) { return case_info.param.name; });

// --- confirmation ------------------------------------------------------------------

TEST(MatchClient, TwoAgreeingSnapshotsAreConfirmedAndTheThirdApplied) {
    Pair pair;
    int64_t k = 0;
    pair.until_applied(k);
    for (int round = 0; round < 3; ++round) {
        // The expected values are the pending confirmations after each snapshot: two count up, and
        // the third is applied and sets the count back to 0.
        for (int64_t expected : {1, 2, 0}) {
            const int64_t confirmed = pair.client.confirmed;
            const int64_t replayed = pair.client.replay_steps;
            pair.client.handle(pair.tick(own_target(k++)));
            EXPECT_EQ(pair.client.confirmations(), expected);
            EXPECT_EQ(pair.client.confirmed - confirmed, expected == 0 ? 0 : 1);
            // Confirming costs no simulation steps; an applied snapshot is the one that replays.
            EXPECT_EQ(pair.client.replay_steps > replayed, expected == 0);
        }
    }
    // Agreeing and confirming are counted apart: the third snapshot of a round agrees as well,
    // although it is applied.
    EXPECT_EQ(pair.client.agreed, pair.client.snapshots_received);
    EXPECT_EQ(pair.client.corrections, 0);
}

// agrees says whether the snapshot matches the prediction, confirmed whether the client may
// therefore skip applying it. Some cases agree and must be applied all the same.
struct ConfirmCase {
    std::string name;
    std::function<void(ZVState&)> edit;
    bool reset;
    bool agrees;
    bool confirmed;
};

inline void PrintTo(const ConfirmCase& c, std::ostream* os) { *os << c.name; }

class MatchClientConfirm : public ::testing::TestWithParam<ConfirmCase> {};

TEST_P(MatchClientConfirm, ConfirmsOnlyWithinTheTolerances) {
    const ConfirmCase& c = GetParam();
    Pair pair;
    int64_t k = 0;
    // Leaves no confirmation pending. Otherwise an agreeing snapshot could be the third in a row
    // and be applied for that reason alone.
    pair.until_applied(k);
    // The genuine snapshot of this tick is dropped and the edited one takes its place, so the
    // client meets the tick for the first time.
    pair.tick(own_target(k++));
    const uint32_t before = pair.client.state->fingerprint();
    const int64_t confirmed = pair.client.confirmed, agreed = pair.client.agreed;
    pair.client.handle(pair.edited(c.edit, 5, c.reset));
    EXPECT_EQ(pair.client.agreed - agreed, c.agrees ? 1 : 0);
    EXPECT_EQ(pair.client.confirmed - confirmed, c.confirmed ? 1 : 0);
    EXPECT_EQ(pair.client.confirmations(), c.confirmed ? 1 : 0);
    // A confirmed snapshot leaves the prediction as it was.
    if (c.confirmed) {
        EXPECT_EQ(pair.client.state->fingerprint(), before);
    }
}

// The pairs of values bracket the tolerances: a puck offset between 0.019 and 0.021 and a speed
// difference between 0.34 and 0.36. Score, phase and rally have to match exactly. A goal, the
// reset bit or another super phase doesn't count as disagreement but still forces the snapshot to
// be applied.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchClientConfirm,
    ::testing::Values(
        ConfirmCase{"same", [](ZVState&) {}, false, true, true},
        ConfirmCase{"puck_0_019_away", [](ZVState& s) { s.puck_x += 0.019; }, false, true, true},
        ConfirmCase{"puck_0_021_away", [](ZVState& s) { s.puck_y += 0.021; }, false, false, false},
        ConfirmCase{"speed_0_34_off", [](ZVState& s) { s.puck_vx += 0.34; }, false, true, true},
        ConfirmCase{"speed_0_36_off", [](ZVState& s) { s.puck_vy -= 0.36; }, false, false, false},
        ConfirmCase{"other_score", [](ZVState& s) { s.score1 += 1; }, false, false, false},
        ConfirmCase{"other_phase", [](ZVState& s) { s.phase = Phase::GOAL_PAUSE; }, false, false, false},
        ConfirmCase{"other_rally", [](ZVState& s) { s.rally_hits += 1; }, false, false, false},
        ConfirmCase{"goal_in_it", [](ZVState& s) { s.goal_event = 0; }, false, true, false},
        ConfirmCase{"reset_bit", [](ZVState&) {}, true, true, false},
        ConfirmCase{"other_super_phase",
                    [](ZVState& s) {
                        s.super_phase = Super::ARMING;
                        s.super_owner = 0;
                        s.super_timer = 24;
                    },
                    false, true, false}),
    [](const auto& case_info) { return case_info.param.name; });

TEST(MatchClient, SnapshotWithoutHistoryIsApplied) {
    // Right after the HELLO nothing was predicted yet.
    ZVMatchServer server(8, ZVSuperTable::empty());
    Client client{ZVSuperTable::empty()};
    client.handle(server.hello_for(0));
    server.step();
    client.handle(server.snapshot_for(0));
    EXPECT_EQ(client.confirmed, 0);
    EXPECT_EQ(client.agreed, 0);
    // The snapshot is at tick 1 and the local tick at 10, so nine steps are replayed. With no
    // stored prediction for tick 1 it counts as neither agreed nor confirmed.
    EXPECT_EQ(client.replay_steps, Client::LEAD_START - 1);
    EXPECT_EQ(client.state->tick, client.local_tick());
}

TEST(MatchClient, DuplicateOrOlderSnapshotChangesNothing) {
    Pair pair;
    int64_t k = 0;
    const Bytes older = pair.tick(own_target(k++));
    const Bytes newer = pair.tick(own_target(k++));
    // The older snapshot was held back, so it arrives behind a newer one below.
    pair.client.handle(newer);
    const uint32_t fingerprint = pair.client.state->fingerprint();
    const int64_t replayed = pair.client.replay_steps, confirmed = pair.client.confirmed;
    for (const Bytes& packet : {newer, older}) pair.client.handle(packet);
    EXPECT_EQ(pair.client.out_of_order, 2);
    // Rejected snapshots are still counted as received: one good and two out of order make three.
    EXPECT_EQ(pair.client.snapshots_received, 3);
    EXPECT_EQ(pair.client.state->fingerprint(), fingerprint);
    EXPECT_EQ(pair.client.replay_steps, replayed);
    EXPECT_EQ(pair.client.confirmed, confirmed);
}

TEST(MatchClient, IgnoresOtherPacketsAndSnapshotsBeforeAnyHello) {
    ZVMatchServer server(3, ZVSuperTable::empty());
    server.step();
    Client client{ZVSuperTable::empty()};
    // Covers a snapshot that comes too early, two other packet types, an empty packet and one of
    // two bytes; none of them may create a state.
    for (const Bytes& packet :
         {server.snapshot_for(0), P::encode_ping(), P::encode_bye(0), Bytes{}, Bytes{1, 2}})
        client.handle(packet);
    EXPECT_FALSE(client.state.has_value());
    EXPECT_EQ(client.snapshots_received, 0);
    client.handle(server.hello_for(0));
    // An input packet is meant for the server, so a client ignores it even after its HELLO.
    client.handle(P::encode_input(3, std::vector<double>{0.0, -0.5}));
    EXPECT_EQ(client.snapshots_received, 0);
}

// --- replay and smoothing ------------------------------------------------------------

TEST(MatchClient, AppliedSnapshotReplaysToTheLocalTickAndGlidesTheJump) {
    Pair pair;
    int64_t k = 0;
    pair.until_applied(k);
    pair.tick(own_target(k++));
    // The predicted puck before the correction; the display has to start from here afterwards.
    const double noted_x = pair.client.state->puck_x, noted_y = pair.client.state->puck_y;
    const int64_t local = pair.client.local_tick(), replayed = pair.client.replay_steps;
    // The puck at rest somewhere else, clear of both mallets.
    pair.client.handle(pair.edited([](ZVState& s) {
        s.puck_x = 0.25;
        s.puck_y = 0.4;
        s.puck_vx = 0.0;
        s.puck_vy = 0.0;
    }));
    // One step for each tick between the snapshot and the local tick, so the prediction ends where
    // it was in time.
    EXPECT_EQ(pair.client.replay_steps - replayed, local - pair.server.state().tick);
    EXPECT_EQ(pair.client.state->tick, local);
    EXPECT_DOUBLE_EQ(pair.client.state->puck_x, 0.25);
    // Positions travel as binary32: 0.25 is exact there, but 0.4 comes back as 0.4f, so comparing
    // with the double 0.4 would fail.
    EXPECT_DOUBLE_EQ(pair.client.state->puck_y, 0.4f);
    const double moved = length(noted_x - 0.25, noted_y - pair.client.state->puck_y);
    EXPECT_EQ(pair.client.corrections, 1);
    EXPECT_DOUBLE_EQ(pair.client.worst_correction, moved);
    // Shown where it was predicted, then drawn in by 0.82 per poll.
    EXPECT_NEAR(pair.client.puck_shown()[0], noted_x, 1e-6);
    EXPECT_NEAR(pair.client.puck_shown()[1], noted_y, 1e-6);
    // The offset is the old predicted position minus the new one. Added to the corrected puck it
    // keeps the picture still, and polls then shrink it.
    const std::array<double, 2> offset = pair.client.display_offset();
    pair.client.poll(own_target(k++));
    EXPECT_DOUBLE_EQ(pair.client.display_offset()[0], offset[0] * Client::SMOOTHING);
    EXPECT_DOUBLE_EQ(pair.client.display_offset()[1], offset[1] * Client::SMOOTHING);
}

struct OffsetCase {
    std::string name;
    double from_x, from_y, to_x, to_y;
    bool reset;
    bool kept;
    // The second snapshot has a goal more than the first: a serve happened
    // between them even if its reset bit never arrived.
    bool scored = false;
};

inline void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.name; }

class MatchClientOffset : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(MatchClientOffset, KeepsTheOffsetOnlyBelowTheSnapLengthAndWithoutReset) {
    const OffsetCase& c = GetParam();
    Pair pair;
    int64_t k = 0;
    pair.until_applied(k);
    // The inner lambda copies x and y because it is called after rest_at has returned.
    auto rest_at = [](double x, double y) {
        return [x, y](ZVState& s) {
            s.puck_x = x;
            s.puck_y = y;
            s.puck_vx = 0.0;
            s.puck_vy = 0.0;
        };
    };
    pair.tick(own_target(k++));
    // The reset bit drops any offset, so the puck starts exactly at the from position and the
    // second snapshot alone decides the result.
    pair.client.handle(pair.edited(rest_at(c.from_x, c.from_y), 5, true));
    ASSERT_EQ(pair.client.display_offset()[0], 0.0);
    pair.tick(own_target(k++));
    const auto to = rest_at(c.to_x, c.to_y);
    pair.client.handle(pair.edited(
        [&](ZVState& s) {
            to(s);
            // The changed score has to be enough to recognise a serve when the reset bit is
            // missing.
            if (c.scored) s.score1 += 1;
        },
        5, c.reset));
    const std::array<double, 2> offset = pair.client.display_offset();
    if (c.kept) {
        EXPECT_NEAR(offset[0], c.from_x - c.to_x, 1e-6);
        EXPECT_NEAR(offset[1], c.from_y - c.to_y, 1e-6);
    } else {
        EXPECT_EQ(offset[0], 0.0);
        EXPECT_EQ(offset[1], 0.0);
    }
}

// The jumps measure about 0.71, 1.70 and 2.24, on both sides of the 1.8 limit. The last two cases
// reuse the short jump, so its length can't be what drops the offset.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchClientOffset,
    ::testing::Values(OffsetCase{"small_jump_glides", -0.3, -0.2, 0.2, 0.3, false, true},
                      OffsetCase{"jump_of_1_7_glides", -0.3, -0.8, 0.3, 0.79, false, true},
                      OffsetCase{"jump_over_1_8_shown_at_once", -0.5, -1.0, 0.5, 1.0, false, false},
                      OffsetCase{"reset_drops_it", -0.3, -0.2, 0.2, 0.3, true, false},
                      OffsetCase{"lost_reset_bit_after_a_goal", -0.3, -0.2, 0.2, 0.3, false, false, true}),
    [](const auto& case_info) { return case_info.param.name; });

TEST(MatchClient, PredictedGoalDropsTheOffset) {
    Pair pair;
    int64_t k = 0;
    pair.until_applied(k);
    pair.tick(own_target(k++));
    // The puck sliding into team 1's goal, a few ticks before the line.
    pair.client.handle(pair.edited([](ZVState& s) {
        s.puck_x = 0.0;
        s.puck_y = 0.95;
        s.puck_vx = 0.0;
        s.puck_vy = 0.5;
    }));
    ASSERT_EQ(pair.client.state->score0, 0);
    // A clear offset must exist first, or finding it at zero after the goal would prove nothing.
    ASSERT_GT(length(pair.client.display_offset()[0], pair.client.display_offset()[1]), 0.1);
    // No snapshot is delivered in this loop, so the goal comes from the client's own prediction.
    // The loop ends with the poll that scores, before smoothing could shrink the offset further.
    for (int i = 0; i < 30 && pair.client.state->score0 == 0; ++i) pair.client.poll(own_target(k++));
    EXPECT_EQ(pair.client.state->score0, 1);
    EXPECT_EQ(pair.client.display_offset()[0], 0.0);
    EXPECT_EQ(pair.client.display_offset()[1], 0.0);
}

TEST(MatchClient, ReplayRunsAtMostSixtySteps) {
    ZVMatchServer server(10, ZVSuperTable::empty());
    Client client{ZVSuperTable::empty()};
    client.handle(server.hello_for(0));
    server.step();
    client.handle(P::encode_snapshot(server.state(), 2));
    for (int i = 0; i < 40; ++i) client.poll(ZVInput::make(0.0, -0.6));
    // The HELLO gives 10, and a reported lead of 2 adds two ticks in each of the 40 polls.
    ASSERT_EQ(client.local_tick(), 90);
    server.step();
    const int64_t replayed = client.replay_steps;
    // The reset bit forces the snapshot to be applied, whatever the history says about tick 2.
    client.handle(P::encode_snapshot(server.state(), 2, true));
    EXPECT_EQ(client.replay_steps - replayed, Client::MAX_REPLAY);
    // Catching up from 2 to 90 would take 88 steps; the replay stops after 60, at tick 62. The
    // next poll moves the local tick to 92 and steps the state the rest of the way.
    EXPECT_EQ(client.state->tick, 2 + Client::MAX_REPLAY);
    client.poll(ZVInput::make(0.0, -0.6));
    EXPECT_EQ(client.state->tick, 92);
}

// --- forgetting and other mallets ------------------------------------------------------

TEST(MatchClient, ForgetsOnlyOnceMoreThanTheInputMemoryIsStored) {
    struct Case {
        int64_t polls;
        bool forgotten;
    };
    // 230 polls still fit into the input memory and 300 don't. The run of 600 checks that the
    // distance to the oldest entry stays the same once trimming has begun.
    for (const Case c : {Case{100, false}, Case{230, false}, Case{300, true}, Case{600, true}}) {
        Pair pair;
        for (int64_t k = 0; k < c.polls; ++k) pair.client.poll(own_target(k));
        const Client& client = pair.client;
        const int64_t local = client.local_tick();
        const int64_t oldest_input = client.own_inputs().begin()->first;
        const int64_t oldest_summary = client.history().begin()->first;
        if (c.forgotten) {
            EXPECT_EQ(oldest_input, local - Client::INPUT_MEMORY) << c.polls;
            EXPECT_EQ(oldest_summary, local - Client::HISTORY) << c.polls;
        } else {
            EXPECT_LE(static_cast<int64_t>(client.own_inputs().size()), Client::INPUT_MEMORY) << c.polls;
            // The first poll already stores summaries from tick 1 on, so finding tick 1 shows that
            // nothing was trimmed.
            EXPECT_EQ(oldest_summary, 1) << c.polls;
        }
    }
}

struct FoeCase {
    std::string name;
    double vx, vy;
    double target_x, target_y;
};

inline void PrintTo(const FoeCase& c, std::ostream* os) { *os << c.name; }

class MatchClientFoe : public ::testing::TestWithParam<FoeCase> {};

TEST_P(MatchClientFoe, GuessesWhereAMalletIsHeading) {
    const FoeCase& c = GetParam();
    // A mallet at (0.1, 0.5) with a top speed of 8; the velocity alone varies between the cases.
    const ZVInput t = Client::predict_target(0.1, 0.5, c.vx, c.vy, 8.0);
    EXPECT_NEAR(t.x, c.target_x, 1e-12);
    EXPECT_NEAR(t.y, c.target_y, 1e-12);
}

// A speed of about 0.00007 counts as rest. Velocity (3, -4) is carried on for one tick of 1/60 s.
// From 0.98 * 8 = 7.84 the mallet is taken to chase a distant target, six ticks or 0.8 away. A
// speed of 10 keeps its direction (0.6, 0.8) but is capped at 8, giving steps of 0.48 and 0.64.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchClientFoe,
    ::testing::Values(FoeCase{"at_rest", 0.0, 0.0, 0.1, 0.5}, FoeCase{"creeping", 0.00005, 0.00005, 0.1, 0.5},
                      FoeCase{"one_tick_ahead", 3.0, -4.0, 0.1 + 3.0 / 60.0, 0.5 - 4.0 / 60.0},
                      FoeCase{"just_under_top_speed", 0.0, 7.83, 0.1, 0.5 + 7.83 / 60.0},
                      // At 0.98 of the top speed and above: six ticks of top speed.
                      FoeCase{"at_top_speed", 0.0, -7.84, 0.1, 0.5 - 8.0 * 6.0 / 60.0},
                      FoeCase{"capped_diagonal", 6.0, 8.0, 0.1 + 0.6 * 8.0 * 6.0 / 60.0,
                              0.5 + 0.8 * 8.0 * 6.0 / 60.0}),
    [](const auto& case_info) { return case_info.param.name; });

TEST(MatchClient, OtherSeatsPlayTheirGuessedTargets) {
    ZVMatchServer server(14, ZVSuperTable::empty());
    ZVState moved = server.state().clone();
    // Entries 4 to 7 are seat 1's x, y and velocity in x and y.
    moved.mallets[4] = 0.2;
    moved.mallets[5] = 0.6;
    moved.mallets[6] = 1.5;
    moved.mallets[7] = 0.0;
    moved.tick = 1;
    Client client{ZVSuperTable::empty()};
    client.handle(server.hello_for(0));
    client.handle(P::encode_snapshot(moved, 5));
    const ZVInput guess = client.predicted_targets()[1];
    // A speed of 1.5 is far below the top, so the guess is one tick ahead: 0.2 + 0.025 = 0.225.
    // The tolerance of 1e-6 allows for the binary32 values in the snapshot.
    EXPECT_NEAR(guess.x, 0.2 + 1.5 / 60.0, 1e-6);
    EXPECT_NEAR(guess.y, 0.6, 1e-6);
    // Replayed to the local tick, seat 1 stopped at its guessed target.
    EXPECT_NEAR(client.state->mallets[4], guess.x, 1e-9);
    // The replay from tick 1 to 10 gives the mallet nine steps, enough to reach a target 0.025
    // away and stay there.
    EXPECT_NEAR(client.state->mallets[5], guess.y, 1e-9);
}
