// Queues and pairing: tolerance that grows with the wait, the anchor and its
// closest partner, doubles groups, and queues kept by the host tick by tick.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "host/zv_fake_endpoint.hpp"
#include "host/zv_net_host.hpp"
#include "host/zv_pairing.hpp"

namespace {
using P = ZVProtocol;
using Host = ZVNetHost;

// The finite part is 25 ms plus 40 ms for every 60 ticks waited: 30 ticks give 25 + 20 = 45, and
// 263 give about 200.3. At 359 ticks it is still about 264.3; from 360 on there is no limit.
TEST(NetHostPairing, ToleranceGrowsWithTheWaitThenIsUnlimited) {
    struct Case {
        int64_t wait;
        double ms;
    };
    const Case cases[] = {{0, 25.0}, {30, 45.0}, {60, 65.0}, {180, 145.0}, {263, 25.0 + 263.0 / 60.0 * 40.0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(Host::tolerance_ms(c.wait), c.ms) << c.wait;
    EXPECT_GT(Host::tolerance_ms(359), 264.0);
    EXPECT_LT(Host::tolerance_ms(359), 265.0);
    EXPECT_TRUE(std::isinf(Host::tolerance_ms(360)));
    EXPECT_TRUE(std::isinf(Host::tolerance_ms(100000)));
}

// Results are indexes into the two vectors, with the anchor first because it takes seat 0. An
// entry counts only once it has waited 30 ticks, and a difference equal to the tolerance is still
// accepted. In "closest of two" the anchor's 59 ticks allow about 64.3 ms, so the partner 80 ms
// away fails and the one 20 ms away is chosen.
TEST(NetHostPairing, BestPairTakesTheLongestWaitAndItsClosestPartner) {
    struct Case {
        const char* name;
        std::vector<double> rtt;
        std::vector<int64_t> waits;
        std::optional<ZVPairing::Pair> expected;
    };
    const std::vector<Case> cases = {
        {"one entry", {10}, {100}, std::nullopt},
        {"nobody settled", {10, 10}, {29, 29}, std::nullopt},
        {"partner not settled", {10, 10}, {100, 29}, std::nullopt},
        {"both settled", {10, 50}, {30, 30}, ZVPairing::Pair{0, 1}},
        {"just outside 45 ms", {10, 55.5}, {30, 30}, std::nullopt},
        {"anchor takes seat 0", {10, 20}, {40, 90}, ZVPairing::Pair{1, 0}},
        {"closest of two", {100, 180, 120}, {59, 58, 58}, ZVPairing::Pair{0, 2}},
        {"equal waits: earlier anchor", {0, 30, 0}, {50, 50, 50}, ZVPairing::Pair{0, 2}},
        {"equal differences: earlier", {50, 40, 60}, {90, 60, 60}, ZVPairing::Pair{0, 1}},
        // The anchor's longer tolerance covers a partner that just settled.
        {"larger of the two tolerances", {0, 100}, {30, 300}, ZVPairing::Pair{1, 0}},
        {"patience accepts anything", {0, 5000}, {360, 30}, ZVPairing::Pair{0, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(Host::best_pair(c.rtt, c.waits), c.expected) << c.name;
}

// The anchor comes first, then its partners by growing difference, and the order decides the
// seats. In "closest first" the anchor has 90 ms and the others differ by 40, 39, 20 and 90, which
// gives 3, 2, 0 and leaves the last one out. In "one outside tolerance" 99 ticks allow 91 ms, so a
// difference of 200 blocks the whole group.
TEST(NetHostPairing, BestFourTakesTheAnchorAndItsThreeClosest) {
    struct Case {
        const char* name;
        std::vector<double> rtt;
        std::vector<int64_t> waits;
        std::optional<ZVPairing::Four> expected;
    };
    const std::vector<Case> cases = {
        {"three entries", {0, 0, 0}, {99, 99, 99}, std::nullopt},
        {"one not settled", {0, 0, 0, 0}, {99, 99, 99, 10}, std::nullopt},
        {"one outside tolerance", {0, 10, 20, 200}, {99, 60, 60, 60}, std::nullopt},
        {"closest first", {50, 90, 51, 70, 0}, {60, 100, 60, 60, 60}, ZVPairing::Four{1, 3, 2, 0}},
        {"equal differences keep queue order",
         {10, 0, 20, 0, 20},
         {60, 30, 30, 30, 30},
         ZVPairing::Four{0, 1, 2, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(Host::best_four(c.rtt, c.waits), c.expected) << c.name;
}

// Two players joining the plain duel queue together, with round-trip times
// that differ by diff: the tick at which their table opens.
struct PairingTime {
    double diff;
    int64_t paired_at;
};

class NetHostPairingTime : public ::testing::TestWithParam<PairingTime> {};

// Each pair is checked on both sides of its tick: still queued one tick before paired_at, seated
// on it. This catches a table that opens too early as well as one that opens too late.
TEST_P(NetHostPairingTime, TwoPlayersArePairedAtTheFirstAttemptWithinTolerance) {
    ZVHostBench bench;
    bench.run_to(29);
    // Both JOINs are read at tick 30; maintenance runs at 60, 90, ...
    const ZVPeerId a = bench.join(P::Lobby::DUEL, 20.0);
    const ZVPeerId b = bench.join(P::Lobby::DUEL, 20.0 + GetParam().diff);
    bench.run_to(GetParam().paired_at - 1);
    EXPECT_TRUE(bench.host.duels().empty());
    EXPECT_EQ(bench.host.duel_queue().size(), 2);
    bench.run();
    ASSERT_EQ(bench.host.duels().size(), 1u);
    // Both have waited equally long, so the one who joined first is the anchor and gets seat 0.
    int64_t seat_a = -1, seat_b = -1;
    EXPECT_EQ(bench.host.table_of(a, &seat_a), bench.table());
    EXPECT_EQ(bench.host.table_of(b, &seat_b), bench.table());
    EXPECT_EQ(seat_a, 0);
    EXPECT_EQ(seat_b, 1);
    EXPECT_EQ(bench.host.duel_queue().size(), 0);
    EXPECT_EQ(bench.host.duels_started(), 1);
}

// With JOINs read at tick 30, the wait at tick 60 is 30 and allows 45 ms, so 46 needs the attempt
// at 90. A difference of 200 fails at 270 (wait 240, 185 ms) and passes at 300 (wait 270, 205 ms).
// For 1000 only the unlimited tolerance helps, reached at a wait of 360, tick 390.
INSTANTIATE_TEST_SUITE_P(Differences, NetHostPairingTime,
                         ::testing::Values(PairingTime{0.0, 60}, PairingTime{45.0, 60}, PairingTime{46.0, 90},
                                           PairingTime{200.0, 300}, PairingTime{1000.0, 390}));

TEST(NetHostQueues, TheLongestWaitingIsPairedWithTheClosestTheThirdWaits) {
    ZVHostBench bench;
    const ZVPeerId a = bench.join(P::Lobby::DUEL, 100.0);
    // This one tick makes the first player the longest waiting. At tick 60 it has waited 59 ticks
    // and the others 58, the same figures as the "closest of two" case.
    bench.run();
    const ZVPeerId b = bench.join(P::Lobby::DUEL, 180.0);
    const ZVPeerId c = bench.join(P::Lobby::DUEL, 120.0);
    bench.run_to(60);
    ASSERT_EQ(bench.host.duels().size(), 1u);
    int64_t seat = -1;
    EXPECT_NE(bench.host.table_of(a, &seat), nullptr);
    EXPECT_EQ(seat, 0);
    EXPECT_NE(bench.host.table_of(c, &seat), nullptr);
    EXPECT_EQ(seat, 1);
    EXPECT_EQ(bench.host.table_of(b), nullptr);
    EXPECT_TRUE(bench.host.duel_queue().has(b));
}

TEST(NetHostQueues, ARepeatedJoinQueuesOnce) {
    ZVHostBench bench;
    const ZVPeerId a = bench.join();
    // The first JOIN wins: later ones naming another lobby or a room neither move the player nor
    // add an entry, whether they arrive in the same tick or a later one.
    bench.ep.receive(a, ZVHostBench::join_packet(P::Lobby::DOUBLES));
    bench.ep.receive(a, ZVHostBench::join_packet(P::Lobby::DUEL, "ROOMAB"));
    bench.run();
    bench.ep.receive(a, ZVHostBench::join_packet());
    bench.run();
    EXPECT_EQ(bench.host.duel_queue().size(), 1);
    EXPECT_EQ(bench.host.doubles_queue().size(), 0);
    EXPECT_EQ(bench.host.room_count(), 0);
}

TEST(NetHostQueues, EachLobbyHasItsQueue) {
    ZVHostBench bench;
    // Ranked JOINs are refused when no ladder factory is set, so one is needed here. It may return
    // null because a single player in each ranked queue never gets as far as a table.
    bench.host.set_ladder_factory([](const ZVLadderSetup&) { return std::unique_ptr<ZVHostLadder>(); });
    const ZVPeerId duel = bench.join(P::Lobby::DUEL);
    // A lobby number outside the known ones lands in the plain duel queue.
    const ZVPeerId odd = bench.join(static_cast<P::Lobby>(9));
    const ZVPeerId doubles = bench.join(P::Lobby::DOUBLES);
    const ZVPeerId ranked = bench.join(P::Lobby::LADDER);
    const ZVPeerId ranked4 = bench.join(P::Lobby::LADDER_DOUBLES);
    bench.run();
    EXPECT_TRUE(bench.host.duel_queue().has(duel));
    EXPECT_TRUE(bench.host.duel_queue().has(odd));
    EXPECT_TRUE(bench.host.doubles_queue().has(doubles));
    EXPECT_TRUE(bench.host.ranked_queue().has(ranked));
    EXPECT_TRUE(bench.host.ranked_doubles_queue().has(ranked4));
}

TEST(NetHostQueues, LeavingAndComingBackStartsANewWait) {
    ZVHostBench bench;
    const ZVPeerId a = bench.join();
    bench.run(50);
    // The JOIN is read on tick 1, so at tick 50 the wait is 49.
    EXPECT_EQ(bench.host.duel_queue().waited(a, bench.host.current_tick()), 49);
    bench.ep.drop(a);
    bench.run();
    EXPECT_EQ(bench.host.duel_queue().size(), 0) << "a disconnect leaves the queue at once";
    const ZVPeerId again = bench.join();
    bench.run();
    EXPECT_EQ(bench.host.duel_queue().waited(again, bench.host.current_tick()), 0);
    // The newcomer is not paired with the one who left.
    bench.run_to(200);
    EXPECT_TRUE(bench.host.duels().empty());
}

TEST(NetHostQueues, AGhostLeavesAtTheNextMaintenanceTick) {
    ZVHostBench bench;
    const ZVPeerId ghost = bench.join();
    const ZVPeerId live = bench.join();
    bench.run(5);
    bench.ep.vanish(ghost);
    bench.run_to(29);
    EXPECT_TRUE(bench.host.duel_queue().has(ghost));
    // Emptying the outbox here leaves only what tick 30 sends. At that tick both have waited 29
    // ticks, one short of being settled, so the ghost is removed before it could be paired.
    bench.ep.take(live);
    bench.run();
    EXPECT_FALSE(bench.host.duel_queue().has(ghost));
    EXPECT_TRUE(bench.host.duel_queue().has(live));
    // The maintenance WAIT keeps the live one's link busy.
    const auto waits = ZVHostBench::of_kind(bench.ep.take(live), P::Kind::WAIT);
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].channel, ZVHostEndpoint::CHANNEL_FAST);
    const auto wait = P::decode_wait(waits[0].bytes);
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->reason, static_cast<int64_t>(P::Wait::QUEUED));
    EXPECT_EQ(wait->remaining, 0);
}

TEST(NetHostQueues, PlainDoublesSeatTheAnchorAndItsThreeClosest) {
    ZVHostBench bench;
    const double rtts[] = {50, 90, 51, 70, 0};
    std::vector<ZVPeerId> peers;
    peers.push_back(bench.join(P::Lobby::DOUBLES, rtts[1]));
    // The 90 ms player joins a tick ahead to become the anchor. The peers vector therefore follows
    // join order, 90, 50, 51, 70, 0, and not the order of rtts.
    bench.run();
    for (double rtt : {rtts[0], rtts[2], rtts[3], rtts[4]})
        peers.push_back(bench.join(P::Lobby::DOUBLES, rtt));
    bench.run_to(60);
    ASSERT_EQ(bench.host.duels().size(), 1u);
    const ZVNetHost::Duel& duel = *bench.table();
    EXPECT_EQ(duel.seats, 4);
    EXPECT_EQ(duel.server->seats(), 4);
    // Seats: the anchor (90 ms), then 70, 51 and 50 ms; the 0 ms player waits.
    const std::vector<ZVPeerId> expected = {peers[0], peers[3], peers[2], peers[1]};
    EXPECT_EQ(duel.peers, expected);
    EXPECT_TRUE(bench.host.doubles_queue().has(peers[4]));
}
} // namespace

namespace {
TEST(NetHostQueues, APeerWhoseLinkHasGoneQuietIsNotPairedUntilItIsHeardAgain) {
    struct Case {
        const char* name;
        P::Lobby lobby;
        const char* room;
    };
    for (const Case& c : {Case{"duel", P::Lobby::DUEL, ""}, Case{"room", P::Lobby::DUEL, "QUIET2"}}) {
        ZVHostBench bench;
        const ZVPeerId quiet = bench.join(c.lobby, 0.0, c.room);
        const ZVPeerId live = bench.join(c.lobby, 0.0, c.room);
        // The limit itself is still accepted and one millisecond more is not. The quiet peer keeps
        // its place meanwhile, since it is seated later without a new JOIN.
        bench.ep.set_silent(quiet, Host::PAIR_SILENCE_MS + 1);
        bench.run_to(120);
        EXPECT_TRUE(bench.host.duels().empty()) << c.name;
        bench.ep.set_silent(quiet, Host::PAIR_SILENCE_MS);
        bench.run_to(150);
        ASSERT_EQ(bench.host.duels().size(), 1u) << c.name;
        EXPECT_NE(bench.host.table_of(quiet), nullptr) << c.name;
        EXPECT_NE(bench.host.table_of(live), nullptr) << c.name;
    }
}

TEST(NetHostQueues, OnlyAValidJoinMakesAPeerAPlayerOfItsEndpoint) {
    ZVHostBench bench;
    const ZVPeerId player = bench.join();
    const ZVPeerId garbage = bench.ep.connect();
    bench.ep.receive(garbage, ZVBytes{0x31, 0x4E, 0x56, 0x5A, 0}); // a JOIN of 5 bytes
    bench.ep.receive(garbage, P::encode_ping());
    const ZVPeerId outdated = bench.ep.connect();
    // Changing this one byte of a valid JOIN is enough to have it counted as outdated.
    ZVBytes old = ZVHostBench::join_packet();
    old[22] = 1;
    bench.ep.receive(outdated, old);
    bench.run();
    EXPECT_EQ(bench.ep.admitted, (std::set<ZVPeerId>{player}));
    bench.ep.receive(player, ZVHostBench::join_packet());
    bench.run();
    const ZVHostStats& s = bench.host.stats();
    // A short JOIN decodes with the defaults, compatibility level 0 included.
    EXPECT_EQ(s.outdated_joins, 2);
    EXPECT_EQ(s.repeated_joins, 1);
    EXPECT_EQ(s.not_seated, 1);
}
// An endpoint that takes no more players (all its places, or all of that
// address's, are held): the JOIN is turned away and the peer queued nowhere.
TEST(NetHostQueues, AJoinTheEndpointDoesNotAdmitIsRejected) {
    ZVHostBench bench;
    const ZVPeerId first = bench.join();
    bench.run();
    bench.ep.refuse_admission = true;
    const ZVPeerId refused = bench.join();
    // Ticks 60 and 90 both attempt pairing, so a refused peer left in the queue would have been
    // given a table with the first player by now.
    bench.run_to(90);
    EXPECT_EQ(ZVHostBench::bye_of(bench.ep.take(refused)), static_cast<int64_t>(P::Bye::REJECTED));
    EXPECT_TRUE(bench.ep.was_disconnected(refused));
    EXPECT_TRUE(bench.host.duels().empty()) << "nobody to pair the first player with";
    EXPECT_EQ(bench.ep.admitted, (std::set<ZVPeerId>{first}));
    EXPECT_EQ(bench.host.stats().refused_joins, 1);
}
} // namespace
