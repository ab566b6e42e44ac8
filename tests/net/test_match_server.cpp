/*
 * Drives the match server tick by tick and checks how it buffers targets sent for coming ticks,
 * what it applies when a seat is silent, and how absences, snapshots, hello packets and forfeits
 * behave. Targets go in as encoded INPUT packets through receive; step then uses up one tick,
 * taking the buffered target or repeating the seat's last one. Several tests run a reference
 * ZVState beside the server, feed the expected inputs straight to ZVSim::step_all and compare
 * fingerprints. That works because both start from the same seed and seat count and the reference
 * skips the ticks the server spends paused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "net/zv_link.hpp"
#include "net/zv_match_server.hpp"
#include "net/zv_protocol.hpp"
#include "sim/zv_ai.hpp"
#include "sim/zv_input.hpp"
#include "sim/zv_rng.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"

namespace {
using P = ZVProtocol;
using Server = ZVMatchServer;
using Bytes = std::vector<uint8_t>;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// An INPUT whose last target belongs to last_tick, the others to the ticks
// before it.
Bytes input(int64_t last_tick, const std::vector<ZVInput>& targets) {
    // The encoder takes one flat list with x and y alternating, so n targets become 2n values.
    // With last_tick 3 and two targets, the packet covers ticks 2 and 3.
    std::vector<double> flat;
    for (const ZVInput& t : targets) {
        flat.push_back(t.x);
        flat.push_back(t.y);
    }
    return P::encode_input(last_tick, flat);
}

// Exactly representable in binary32, so the server's copy equals the test's.
ZVInput target(int64_t k) {
    // x runs over -0.25 to 0.25 in steps of 1/8 and y over -0.5, -0.4375 and -0.375. target(4),
    // for example, is (0.25, -0.4375).
    return ZVInput::make(0.125 * static_cast<double>(k % 5 - 2), -0.5 + 0.0625 * static_cast<double>(k % 3));
}

// Gives the home positions in seat order, the order step_all is fed in.
std::vector<ZVInput> homes(const ZVState& s) {
    std::vector<ZVInput> out;
    for (int64_t p = 0; p < s.player_count(); ++p) out.push_back(ZVInput::make(s.home_x(p), s.home_y(p)));
    return out;
}

// Drops step's result, so it also serves for paused stretches, where n calls leave the tick where
// it was.
void step_times(Server& server, int64_t n) {
    for (int64_t i = 0; i < n; ++i) server.step();
}

bool all_finite(const ZVState& s) {
    for (double v : s.mallets)
        if (!std::isfinite(v)) return false;
    return std::isfinite(s.puck_x) && std::isfinite(s.puck_y) && std::isfinite(s.puck_vx) &&
           std::isfinite(s.puck_vy) && std::isfinite(s.puck_spin);
}
} // namespace

// --- receiving targets -------------------------------------------------------

struct BufferCase {
    std::string name;
    int64_t last_ahead; // last_tick minus the current tick
    // Targets cover consecutive ticks ending at last_ahead, so the first one lies count - 1 ticks
    // earlier.
    int64_t count;
    int64_t lead; // buffered afterwards
    // Counts just the targets beyond the limit; those behind the current tick are dropped without
    // being counted.
    int64_t refused;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of its raw bytes.
inline void PrintTo(const BufferCase& c, std::ostream* os) { *os << c.name; }

class MatchServerBuffer : public ::testing::TestWithParam<BufferCase> {};

TEST_P(MatchServerBuffer, KeepsTicksFromNowToOneHundredAndTwentyAhead) {
    const BufferCase& c = GetParam();
    Server server(7, ZVSuperTable::empty());
    // Starting from tick 200 keeps the ticks of the far_behind case positive: 150 behind with five
    // targets means ticks 46 to 50.
    step_times(server, 200);
    ASSERT_EQ(server.state().tick, 200);
    std::vector<ZVInput> targets;
    for (int64_t i = 0; i < c.count; ++i) targets.push_back(target(i));
    server.receive(0, input(200 + c.last_ahead, targets));
    EXPECT_EQ(server.lead_of(0), c.lead);
    EXPECT_EQ(server.refused_inputs(), c.refused);
    EXPECT_EQ(server.lead_of(1), 0);
    EXPECT_EQ(server.refused_non_finite(), 0);
}

// lead counts buffered targets, not distance: one target 120 ahead gives 1. window_straddling_now
// ends at tick 202 and covers 198 to 202, so 198 and 199 are ignored and three stay.
// window_straddling_the_limit covers 118 to 122 ahead, so three stay and the last two are refused.
// full_lead covers 57 to 120 ahead and keeps all 64.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchServerBuffer,
    ::testing::Values(BufferCase{"current_tick", 0, 1, 1, 0},
                      BufferCase{"one_behind_ignored_uncounted", -1, 1, 0, 0},
                      BufferCase{"far_behind", -150, 5, 0, 0}, BufferCase{"one_ahead", 1, 1, 1, 0},
                      BufferCase{"exactly_120_ahead", Server::MAX_INPUT_LEAD, 1, 1, 0},
                      BufferCase{"121_ahead_refused", Server::MAX_INPUT_LEAD + 1, 1, 0, 1},
                      BufferCase{"window_straddling_now", 2, 5, 3, 0},
                      BufferCase{"window_straddling_the_limit", Server::MAX_INPUT_LEAD + 2, 5, 3, 2},
                      BufferCase{"full_lead", Server::MAX_INPUT_LEAD, 64, 64, 0}),
    [](const auto& case_info) { return case_info.param.name; });

TEST(MatchServer, IgnoresOtherPacketsBadInputsAndUnknownSeats) {
    Server server(7, ZVSuperTable::empty());
    const Bytes good = input(3, {target(1)});
    // The count still promises one target, but its last byte is gone, so the packet must be
    // dropped whole.
    Bytes short_input(good.begin(), good.end() - 1);
    Bytes zero_count = P::encode_input(3, std::vector<double>{});
    for (const Bytes& packet :
         {P::encode_ping(), P::encode_join(), P::encode_bye(0), short_input, zero_count, Bytes{}})
        server.receive(0, packet);
    // A two-seat server knows seats 0 and 1; -1 and 2 are the nearest values outside that range.
    server.receive(-1, good);
    server.receive(2, good);
    EXPECT_EQ(server.lead_of(0), 0);
    EXPECT_EQ(server.lead_of(1), 0);
    // The same bytes are accepted from a real seat, which shows that the seat number, not the
    // packet, made the two calls above do nothing.
    server.receive(1, good);
    EXPECT_EQ(server.lead_of(1), 1);
}

// --- stepping ----------------------------------------------------------------

TEST(MatchServer, SilentSeatsPlayTheirHomeEveryTickAndCountRepeats) {
    for (int64_t seats : {2, 4}) {
        Server server(11, ZVSuperTable::empty(), nullptr, {}, {}, seats);
        ZVState reference = ZVState::create(11, ZVSuperTable::empty(), nullptr, seats);
        const std::vector<ZVInput> home = homes(reference);
        for (int64_t t = 0; t < 90; ++t) {
            EXPECT_TRUE(server.step());
            // The reference gets the home positions by hand; equal fingerprints mean the server
            // filled in the same ones for seats it never heard from.
            ZVSim::step_all(reference, home);
            // Comparing inside the loop and stopping at the first mismatch names the tick where
            // the two matches part.
            ASSERT_EQ(server.state().fingerprint(), reference.fingerprint()) << seats << " seats, tick " << t;
        }
        // Repeats are counted per seat and tick: 180 for two seats, 360 for four.
        EXPECT_EQ(server.repeated_inputs(), 90 * seats);
        EXPECT_EQ(server.applied_from_buffer(), 0);
    }
}

// Seat 0 sends ticks 0, 1, 3 and 3 again (the later copy wins) and, once tick 4
// was stepped, a late one for it; seat 1 sends nothing.
TEST(MatchServer, TakesTicksFromTheBufferRepeatsGapsAndIgnoresLateTargets) {
    Server server(5, ZVSuperTable::empty());
    ZVState reference = ZVState::create(5, ZVSuperTable::empty());
    const std::vector<ZVInput> home = homes(reference);
    const ZVInput a = ZVInput::make(-0.25, -0.5), b = ZVInput::make(0.375, -0.25),
                  d = ZVInput::make(0.25, -0.75), d2 = ZVInput::make(-0.375, -0.625),
                  late = ZVInput::make(0.5, -0.125);
    server.receive(0, input(1, {a, b}));
    server.receive(0, input(3, {d}));
    server.receive(0, input(3, {d2}));
    // Ticks 0, 1 and 3 are held. The second packet for tick 3 replaced the first instead of adding
    // an entry, or this would be 4.
    EXPECT_EQ(server.lead_of(0), 3);

    // What seat 0 should play in ticks 0 to 5: tick 2 was never sent and repeats b, tick 3 takes
    // the later copy, and ticks 4 and 5 repeat it.
    const std::vector<ZVInput> seat0 = {a, b, b, d2, d2, d2};
    for (size_t t = 0; t < seat0.size(); ++t) {
        // The server stands at tick 5 here, so a target for tick 4 is too old. It must be dropped
        // and must not become the value that gets repeated either.
        if (t == 5) server.receive(0, input(4, {late}));
        server.step();
        const std::vector<ZVInput> both = {seat0[t], home[1]};
        ZVSim::step_all(reference, both);
        ASSERT_EQ(server.state().fingerprint(), reference.fingerprint()) << "tick " << t;
    }
    EXPECT_EQ(server.applied_from_buffer(), 3);
    // Seat 0 repeats in ticks 2, 4 and 5, seat 1 in all six.
    EXPECT_EQ(server.repeated_inputs(), 3 + 6);
    EXPECT_EQ(server.refused_inputs(), 0);
    EXPECT_EQ(server.lead_of(0), 0);

    // The targets did move the mallet: home play ends elsewhere.
    ZVState still = ZVState::create(5, ZVSuperTable::empty());
    for (size_t t = 0; t < seat0.size(); ++t) ZVSim::step_all(still, home);
    EXPECT_NE(server.state().fingerprint(), still.fingerprint());
}

TEST(MatchServer, RecordsTheInputsOfEveryStep) {
    Server server(9, ZVSuperTable::empty());
    server.recorder().emplace();
    // The recorder gets the state and seed before the first step, so the recorded inputs start at
    // tick 0.
    server.recorder()->start(server.state(), server.seed_value());
    server.receive(0, input(1, {target(1), target(2)}));
    // Seat 1 covers tick 0 alone and seat 0 ticks 0 and 1, so the third step has nothing buffered
    // for either seat.
    server.receive(1, input(0, {target(4)}));
    step_times(server, 3);
    server.set_present(1, false);
    step_times(server, 4); // paused: nothing recorded
    // One row per step, seat 0's x and y before seat 1's. Repeated targets are written out as
    // well, since a replay needs an input for both seats in each step. Exact comparison holds
    // because target() yields values that survive binary32.
    const std::vector<double> expected = {target(1).x, target(1).y, target(4).x, target(4).y,
                                          target(2).x, target(2).y, target(4).x, target(4).y,
                                          target(2).x, target(2).y, target(4).x, target(4).y};
    EXPECT_EQ(server.recorder()->replay().inputs, expected);
}

// --- refusing non-finite targets ---------------------------------------------

struct NonFiniteCase {
    std::string name;
    double x, y;
    int64_t ahead; // the bad target's tick minus the current tick
};

inline void PrintTo(const NonFiniteCase& c, std::ostream* os) { *os << c.name; }

class MatchServerNonFinite : public ::testing::TestWithParam<NonFiniteCase> {};

// The bad target is counted whatever its tick (before the tick rules), a good
// one beside it in the same packet is kept, and the state stays finite.
TEST_P(MatchServerNonFinite, DropsTheTargetBeforeTheTickRules) {
    const NonFiniteCase& c = GetParam();
    Server server(3, ZVSuperTable::empty());
    ZVState reference = ZVState::create(3, ZVSuperTable::empty());
    const std::vector<ZVInput> home = homes(reference);
    const ZVInput good = ZVInput::make(0.25, -0.375);
    // The server is still at tick 0, so the distance ahead is the tick itself.
    const int64_t bad_tick = c.ahead;
    // The bad target is for tick 0 and the good one for tick 1.
    server.receive(0, input(1, {ZVInput::make(c.x, c.y), good}));
    // Cases with another tick send the bad target a second time, alone and far from the present,
    // which is why the count below is 2 for them.
    if (bad_tick != 0) server.receive(0, input(bad_tick, {ZVInput::make(c.x, c.y)}));
    EXPECT_EQ(server.refused_non_finite(), bad_tick != 0 ? 2 : 1);
    // Holds even for the case 5 ticks past the limit: the finite check comes first, so that target
    // is not counted a second time as too far ahead.
    EXPECT_EQ(server.refused_inputs(), 0);
    EXPECT_EQ(server.lead_of(0), 1);

    // Tick 0 falls back to home because its target was dropped. Ticks 1 to 239 use the good one,
    // taken from the buffer once and repeated 238 times.
    const std::vector<std::vector<ZVInput>> applied = {{home[0], home[1]}, {good, home[1]}};
    for (int t = 0; t < 240; ++t) {
        server.step();
        ZVSim::step_all(reference, applied[t == 0 ? 0 : 1]);
    }
    EXPECT_TRUE(all_finite(server.state()));
    EXPECT_EQ(server.state().fingerprint(), reference.fingerprint());
    EXPECT_EQ(server.applied_from_buffer(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchServerNonFinite,
    ::testing::Values(NonFiniteCase{"nan_x", NaN, -0.5, 0}, NonFiniteCase{"nan_y", 0.0, NaN, 0},
                      NonFiniteCase{"plus_inf_x", INF, -0.5, 0}, NonFiniteCase{"plus_inf_y", 0.0, INF, 0},
                      NonFiniteCase{"minus_inf_x", -INF, -0.5, 0}, NonFiniteCase{"minus_inf_y", 0.0, -INF, 0},
                      NonFiniteCase{"nan_both_too_far_ahead", NaN, NaN, Server::MAX_INPUT_LEAD + 5},
                      NonFiniteCase{"inf_in_the_lead", INF, -INF, 50}),
    [](const auto& case_info) { return case_info.param.name; });

TEST(MatchServer, NonFiniteTargetBehindTheTickIsCountedToo) {
    Server server(3, ZVSuperTable::empty());
    step_times(server, 10);
    // The two targets are for ticks 3 and 4 while the server is at 10. Both are too old, but the
    // NaN one is still counted.
    server.receive(1, input(4, {ZVInput::make(NaN, 0.0), ZVInput::make(0.0, 0.0)}));
    EXPECT_EQ(server.refused_non_finite(), 1);
    EXPECT_EQ(server.lead_of(1), 0);
}

// --- presence ----------------------------------------------------------------

TEST(MatchServer, AnAbsentSeatFreezesEverySeatAndAwayTicksCount) {
    Server server(21, ZVSuperTable::empty(), nullptr, {}, {}, 4);
    ASSERT_EQ(server.seats(), 4);
    step_times(server, 5);
    const uint32_t frozen = server.state().fingerprint();
    server.set_present(2, false);
    EXPECT_TRUE(server.paused());
    EXPECT_FALSE(server.is_present(2));
    EXPECT_EQ(server.away_ticks(), 0); // leaving alone does not count
    for (int64_t i = 1; i <= 10; ++i) {
        EXPECT_FALSE(server.step());
        EXPECT_EQ(server.away_ticks(), i);
    }
    EXPECT_EQ(server.state().tick, 5);
    EXPECT_EQ(server.state().fingerprint(), frozen);
    // Five played ticks with four silent seats make 20; the ten paused calls add nothing.
    EXPECT_EQ(server.repeated_inputs(), 5 * 4);

    // A second seat leaves, one returns: still paused, still counting.
    server.set_present(3, false);
    // Seat 3 has to leave before seat 2 comes back. The other way round all seats would be present
    // for a moment, which ends the pause and sets away_ticks back to 0.
    server.set_present(2, true);
    server.set_present(0, true); // no change: nothing happens
    EXPECT_TRUE(server.paused());
    EXPECT_EQ(server.away_ticks(), 10);
    server.step();
    EXPECT_EQ(server.away_ticks(), 11);

    server.set_present(3, true);
    EXPECT_FALSE(server.paused());
    // The count belongs to one pause and returns to zero when the last absent seat is back.
    EXPECT_EQ(server.away_ticks(), 0);
    EXPECT_TRUE(server.step());
    EXPECT_EQ(server.state().tick, 6);
}

TEST(MatchServer, AReturningSeatLosesItsBufferAndRepeatsItsLastInput) {
    Server server(13, ZVSuperTable::empty());
    ZVState reference = ZVState::create(13, ZVSuperTable::empty());
    const std::vector<ZVInput> home = homes(reference);
    const ZVInput a = ZVInput::make(0.25, -0.5), b = ZVInput::make(-0.25, -0.25);
    server.receive(0, input(0, {a}));
    server.step();
    ZVSim::step_all(reference, std::vector<ZVInput>{a, home[1]});

    // Five targets for ticks 1 to 5, none of which may be played.
    server.receive(0, input(5, {b, b, b, b, b}));
    server.set_present(0, false);
    EXPECT_EQ(server.lead_of(0), 5); // leaving keeps the buffer
    step_times(server, 3);
    server.set_present(0, true);
    // The buffer is emptied on return, not on leaving, so targets queued before the absence cannot
    // be applied after it.
    EXPECT_EQ(server.lead_of(0), 0);
    for (int t = 0; t < 4; ++t) {
        server.step();
        // The seat goes on with a, the last input it really played, and not with b or its home.
        ZVSim::step_all(reference, std::vector<ZVInput>{a, home[1]});
    }
    EXPECT_EQ(server.state().fingerprint(), reference.fingerprint());
    EXPECT_EQ(server.applied_from_buffer(), 1);
}

TEST(MatchServer, PresenceCallsForUnknownSeatsDoNothing) {
    Server server(1, ZVSuperTable::empty());
    server.set_present(-1, false);
    server.set_present(2, false);
    EXPECT_FALSE(server.paused());
    // An unknown seat reads as absent, yet it does not pause the match.
    EXPECT_FALSE(server.is_present(2));
    EXPECT_TRUE(server.is_present(1));
}

// --- snapshots and hello -----------------------------------------------------

// Two weak computer players send their targets as INPUT packets; after every
// serve the first snapshot each player takes carries the reset bit, the next
// does not. Player 1 only takes a snapshot every seventh tick.
TEST(MatchServer, FirstSnapshotAfterAServeCarriesTheResetBit) {
    Server server(17, ZVSuperTable::empty());
    std::vector<ZVAi> ais = {ZVAi::make(1, 0, 1), ZVAi::make(2, 1, 1)};
    // Remembers whether a serve happened since player 1 last took a snapshot. It mirrors the flag
    // the server has to keep for that player.
    bool pending1 = false;
    int64_t serves = 0, resets1 = 0;
    for (int64_t t = 0; t < 6000 && serves < 3; ++t) {
        for (int64_t p = 0; p < 2; ++p)
            server.receive(p,
                           input(server.state().tick, {ais[static_cast<size_t>(p)].think(server.state())}));
        ASSERT_TRUE(server.step());
        const bool served = server.state().serve_event;
        serves += served ? 1 : 0;
        pending1 = pending1 || served;

        const std::optional<ZVSnapshotPacket> s0 = P::decode_snapshot(server.snapshot_for(0));
        ASSERT_TRUE(s0);
        // Player 0 takes a snapshot every tick, so its reset bit must match this tick's serve
        // exactly.
        EXPECT_EQ(s0->reset, served) << "tick " << t;
        if (t % 7 == 0) {
            const std::optional<ZVSnapshotPacket> s1 = P::decode_snapshot(server.snapshot_for(1));
            ASSERT_TRUE(s1);
            // Player 0's snapshots must not use up player 1's flag: a serve in tick 3 still shows
            // when player 1 asks in tick 7.
            EXPECT_EQ(s1->reset, pending1) << "tick " << t;
            resets1 += s1->reset ? 1 : 0;
            pending1 = false;
        }
    }
    ASSERT_GE(serves, 1) << "no goal was scored";
    EXPECT_GE(resets1, 1);
    EXPECT_GT(server.state().score0 + server.state().score1, 0);
}

TEST(MatchServer, SnapshotsCarryTheTickAndEachPlayersLead) {
    Server server(4, ZVSuperTable::empty(), nullptr, {}, {}, 4);
    step_times(server, 30);
    server.receive(0, input(32, {target(0), target(1), target(2)}));
    // A single target at the farthest allowed tick. The lead sent for seat 3 is still 1, because
    // it counts targets.
    server.receive(3, input(30 + Server::MAX_INPUT_LEAD, {target(0)}));
    const std::vector<int64_t> leads = {3, 0, 0, 1};
    for (int64_t p = 0; p < 4; ++p) {
        const std::optional<ZVSnapshotPacket> s = P::decode_snapshot(server.snapshot_for(p));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->seats, 4);
        EXPECT_EQ(s->tick, 30);
        EXPECT_EQ(s->lead, leads[static_cast<size_t>(p)]) << "player " << p;
        EXPECT_FALSE(s->reset);
    }
    // A watcher gets the state with no lead.
    const std::optional<ZVSnapshotPacket> w = P::decode_snapshot(server.snapshot_for(-1));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->lead, 0);
    EXPECT_EQ(w->tick, 30);
}

TEST(MatchServer, HelloSeatsThePlayerWithSeedTuningSidesTickAndToken) {
    ZVTuning tuning;
    tuning.goal_pause_ticks = 33;
    Server server(123456, ZVSuperTable::empty(), &tuning, {}, {}, 4);
    step_times(server, 12);
    // Zeros inside and at the end show that the token is carried by length and not cut at a zero
    // byte.
    const Bytes token = {1, 0, 2, 0, 3, 0, 4, 0};
    const std::optional<ZVHelloPacket> h = P::decode_hello(server.hello_for(2, token));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->player, 2);
    EXPECT_EQ(h->seed, 123456);
    EXPECT_EQ(h->tick, 12);
    EXPECT_EQ(h->token, token);
    EXPECT_EQ(h->tuning.goal_pause_ticks, 33);
    ASSERT_EQ(h->sides.size(), 4u);
    for (size_t p = 0; p < 4; ++p)
        EXPECT_EQ(h->sides[p].to_array(), server.state().side(static_cast<int64_t>(p)).to_array());

    const std::optional<ZVHelloPacket> none = P::decode_hello(server.hello_for(0));
    ASSERT_TRUE(none);
    // Without a token the field is filled with zeros, and the HELLO decoder hands them back as
    // they are.
    EXPECT_EQ(none->token, Bytes(P::TOKEN_SIZE, 0));
}

// --- forfeit -----------------------------------------------------------------

TEST(MatchServer, ForfeitEndsTheMatchAtOnceWhateverTheScore) {
    Server server(8, ZVSuperTable::empty());
    step_times(server, 20);
    EXPECT_FALSE(server.is_over());
    // -1 means that no seat has forfeited.
    EXPECT_EQ(server.forfeited_by(), -1);
    server.forfeit(5); // no such seat
    EXPECT_FALSE(server.is_over());
    server.forfeit(1);
    EXPECT_TRUE(server.is_over());
    EXPECT_EQ(server.forfeited_by(), 1);
    // The score is still 0-0, so the end can come from nothing but the forfeit.
    EXPECT_EQ(server.state().score0 + server.state().score1, 0);
}

// --- determinism -------------------------------------------------------------

// The same packets through the same bad links, with the same absences, give
// the same match on two servers, tick for tick.
TEST(MatchServer, TwoServersFedTheSamePacketsAgree) {
    // Builds server, players, links and noise afresh from fixed seeds, stores one fingerprint per
    // loop turn and returns the counters. Anything shared between two calls would spoil the
    // comparison.
    auto run = [](std::vector<uint32_t>& prints) {
        Server server(2024, ZVSuperTable::empty());
        std::vector<ZVAi> ais = {ZVAi::make(5, 0, 3), ZVAi::make(6, 1, 4)};
        std::vector<ZVLink> links = {ZVLink(31), ZVLink(32)};
        for (ZVLink& link : links) link.configure(3, 4, 0.15);
        std::vector<std::vector<ZVInput>> windows(2);
        ZVRng noise(99);
        for (int64_t t = 0; t < 1500; ++t) {
            for (size_t p = 0; p < 2; ++p) {
                std::vector<ZVInput>& w = windows[p];
                w.push_back(ais[p].think(server.state()));
                // Keeps the newest INPUT_WINDOW targets, so a target lost with one packet arrives
                // again in the next ones.
                if (w.size() > static_cast<size_t>(P::INPUT_WINDOW)) w.erase(w.begin());
                // Clients run a few ticks ahead of the host.
                links[p].send_to_b(input(server.state().tick + 4, w));
                for (const Bytes& packet : links[p].receive_b())
                    server.receive(static_cast<int64_t>(p), packet);
                links[p].advance();
            }
            // Seat 1 is away for 60 turns of the loop. The server still gets packets then, but its
            // tick stands still, hence the final tick of 1440.
            server.set_present(1, !(t >= 700 && t < 760));
            if (noise.next_float() < 0.01)
                server.receive(0, input(server.state().tick, {ZVInput::make(NaN, 0.0)}));
            server.step();
            // Paused turns add a fingerprint too, so both lists hold 1500 entries.
            prints.push_back(server.state().fingerprint());
        }
        return std::vector<int64_t>{server.applied_from_buffer(), server.repeated_inputs(),
                                    server.refused_inputs(), server.refused_non_finite(),
                                    server.state().tick};
    };
    std::vector<uint32_t> first, second;
    const std::vector<int64_t> stats1 = run(first);
    const std::vector<int64_t> stats2 = run(second);
    EXPECT_EQ(first, second);
    EXPECT_EQ(stats1, stats2);
    EXPECT_EQ(stats1[4], 1500 - 60);
    EXPECT_GT(stats1[0], 0);
    EXPECT_GT(stats1[1], 0);
}
