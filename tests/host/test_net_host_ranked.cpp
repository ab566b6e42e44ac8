// Ranked tables through the ladder seam: greeting, announcing each new match,
// RUN when a view changed, WAIT while in the menus, one absent player
// pausing the whole ladder, and the forfeit.
#include <gtest/gtest.h>

#include "host/zv_fake_endpoint.hpp"
#include "host/zv_net_host.hpp"

namespace {
using P = ZVProtocol;
using Bench = ZVHostBench;

// Stands for the ladder server: the test sets which match each player is in
// and whose view changed, and reads what the host passed on.
class FakeLadder : public ZVHostLadder {
public:
    // One slot per seat of both teams. Serials start at 0, meaning no match yet, and every view
    // starts as changed, so the host has a RUN to send to each player when the table opens.
    explicit FakeLadder(const ZVLadderSetup& made_from)
        : setup(made_from), serial(static_cast<size_t>(2 * made_from.per_team), 0),
          dirty(static_cast<size_t>(2 * made_from.per_team), true),
          match(made_from.seed, ZVSuperTable::empty(), nullptr, {}, {}, 2) {}

    ZVLadderSetup setup;
    std::vector<int64_t> serial;
    // Set by a test to ask for a RUN and cleared by run_packet(), so one change leads to one
    // packet.
    std::vector<bool> dirty;
    // A real match server supplies valid HELLO and SNAPSHOT bytes. All players share it, whatever
    // their serials say, and step() does not advance it.
    ZVMatchServer match;
    int64_t steps = 0;
    int64_t written = 0;
    // The test sets over to finish the ladder from within; ended records that the host called
    // end(). Either one makes is_over() true.
    bool over = false, ended = false;
    // Picks are stored flat, three numbers each: player, what, index.
    std::vector<int64_t> inputs_from, picks;

    void step() override { ++steps; }
    bool is_over() const override { return over || ended; }
    void end() override { ended = true; }
    void input(int64_t player, std::span<const uint8_t>) override { inputs_from.push_back(player); }
    void pick(int64_t player, int64_t what, int64_t index) override {
        picks.insert(picks.end(), {player, what, index});
    }
    int64_t match_serial(int64_t player) const override { return serial[static_cast<size_t>(player)]; }
    // Seats are numbered team by team: with per_team 2, players 0 and 1 are side 0, players 2 and
    // 3 side 1.
    int64_t side_of(int64_t player) const override { return player / setup.per_team; }
    bool view_changed(int64_t player) const override { return dirty[static_cast<size_t>(player)]; }
    ZVBytes run_packet(int64_t player, std::span<const uint8_t> token) override {
        dirty[static_cast<size_t>(player)] = false;
        return P::encode_run(ZVJson::object(),
                             ZVJson{{"player", player}, {"token", ZVNetHost::token_text(token)}});
    }
    ZVBytes hello_for(int64_t player) override { return match.hello_for(side_of(player)); }
    std::span<const uint8_t> snapshot_view(int64_t player) override {
        return match.snapshot_view(side_of(player));
    }
    int64_t replays_written() const override { return written; }
};

struct RankedCase : Bench {
    // Not owned: the host's table owns the ladder, so this pointer dangles once that table closes.
    // It always refers to the ladder made last.
    FakeLadder* ladder = nullptr;
    std::vector<ZVPeerId> players;

    explicit RankedCase(int64_t seats) {
        // The factory captures this, so the object must stay where it was built. The raw pointer
        // is taken before ownership goes to the host.
        host.set_ladder_factory([this](const ZVLadderSetup& setup) {
            auto made = std::make_unique<FakeLadder>(setup);
            ladder = made.get();
            return made;
        });
        for (int64_t i = 0; i < seats; ++i)
            players.push_back(join(seats == 4 ? P::Lobby::LADDER_DOUBLES : P::Lobby::LADDER));
        // The JOINs are read on tick 1, so by the maintenance at tick 60 everyone has waited 59
        // ticks and the table opens.
        run_to(60);
    }
    // A ping is enough to count as present. Leaving a player out of the list is how the tests make
    // it absent.
    void tick_with(const std::vector<ZVPeerId>& alive) {
        for (ZVPeerId p : alive) ep.receive(p, P::encode_ping());
        run();
    }
};

TEST(NetHostRanked, WithoutALadderRankedPlayersAreRefused) {
    for (P::Lobby lobby : {P::Lobby::LADDER, P::Lobby::LADDER_DOUBLES}) {
        Bench bench;
        const ZVPeerId peer = bench.join(lobby);
        bench.run();
        EXPECT_EQ(Bench::bye_of(bench.ep.take(peer)), static_cast<int64_t>(P::Bye::REJECTED));
        EXPECT_EQ(bench.host.ranked_queue().size() + bench.host.ranked_doubles_queue().size(), 0);
    }
}

// The ladders' replays count while their tables are open and after they
// closed, apart from the plain tables' own.
TEST(NetHostRanked, TheLaddersReplaysAreCountedOpenAndClosed) {
    RankedCase c(2);
    ASSERT_NE(c.ladder, nullptr);
    c.ladder->written = 3;
    EXPECT_EQ(c.host.ladder_replays_written(), 3);
    c.ladder->written = 5;
    // The count rises in the same tick that closes the table, so the host must take the final
    // figure before it lets the ladder go.
    c.ladder->over = true;
    c.tick_with(c.players);
    EXPECT_TRUE(c.host.duels().empty());
    EXPECT_EQ(c.host.ladder_replays_written(), 5);
    EXPECT_EQ(c.host.replays_written(), 0);

    // A second ladder adds to what the first left.
    for (int i = 0; i < 2; ++i) c.players.push_back(c.join(P::Lobby::LADDER));
    // The new JOINs are read at tick 62. At tick 90 they have waited only 28 ticks, so the table
    // opens at 120, and the total becomes 5 + 2 = 7.
    c.run_to(c.host.current_tick() + 60);
    ASSERT_EQ(c.host.duels().size(), 1u);
    c.ladder->written = 2;
    EXPECT_EQ(c.host.ladder_replays_written(), 7);
}

TEST(NetHostRanked, ATableIsBuiltFromTheQueueAndGreetsWithTheLaddersRun) {
    RankedCase c(2);
    ASSERT_NE(c.ladder, nullptr);
    ASSERT_EQ(c.host.duels().size(), 1u);
    EXPECT_TRUE(c.table()->ranked());
    EXPECT_EQ(c.table()->server, nullptr);
    EXPECT_EQ(c.ladder->setup.per_team, 1);
    EXPECT_EQ(c.ladder->setup.ascension, 0);
    EXPECT_EQ(c.host.ladders_started(), 1);
    // A ranked table counts both as a ladder and as a duel.
    EXPECT_EQ(c.host.duels_started(), 1);
    const auto sent = c.ep.take(c.players[1]);
    const auto runs = Bench::of_kind(sent, P::Kind::RUN);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].channel, ZVHostEndpoint::CHANNEL_SURE);
    const auto run = P::decode_run(runs[0].bytes);
    ASSERT_TRUE(run);
    EXPECT_EQ((*run)["ladder"]["token"], ZVNetHost::token_text(c.table()->tokens[1]));
    EXPECT_EQ((*run)["ladder"]["token"].get<std::string>().size(), 16u);
    EXPECT_TRUE(Bench::of_kind(sent, P::Kind::HELLO).empty()) << "no match yet";
}

TEST(NetHostRanked, EachNewMatchIsAnnouncedOnceAndMenusGetWaits) {
    RankedCase c(2);
    const ZVPeerId p0 = c.players[0];
    c.ep.clear_outbox();
    // In the menus: a WAIT IN_MENUS on ticks that are multiples of 30.
    c.run_to(89);
    c.ep.clear_outbox();
    // This is tick 90, a multiple of 30, and the outbox was emptied just before it, so the single
    // packet is the WAIT.
    c.tick_with(c.players);
    auto sent = c.ep.take(p0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(P::decode_wait(sent[0].bytes)->reason, static_cast<int64_t>(P::Wait::IN_MENUS));
    // A match opens: HELLO once, reliably, then a snapshot every tick.
    c.ladder->serial[0] = 7;
    c.tick_with(c.players);
    c.tick_with(c.players);
    sent = c.ep.take(p0);
    EXPECT_EQ(Bench::kinds(sent), (std::vector<int64_t>{static_cast<int64_t>(P::Kind::HELLO),
                                                        static_cast<int64_t>(P::Kind::SNAPSHOT),
                                                        static_cast<int64_t>(P::Kind::SNAPSHOT)}));
    EXPECT_EQ(sent[0].channel, ZVHostEndpoint::CHANNEL_SURE);
    // The HELLO of a ranked match carries a token of zeros; the player's real one travels in the
    // RUN.
    EXPECT_EQ(P::decode_hello(sent[0].bytes)->token, ZVBytes(8, 0));
    // A changed view: one RUN.
    c.ladder->dirty[0] = true;
    c.tick_with(c.players);
    EXPECT_EQ(Bench::of_kind(c.ep.take(p0), P::Kind::RUN).size(), 1u);
    // Inputs and picks go to the ladder under the sender's seat only.
    c.ep.receive(c.players[1], P::encode_input(5, std::vector<double>{0.0, 0.3}));
    c.ep.receive(c.players[1], P::encode_pick(static_cast<int64_t>(P::Pick::NODE), 2));
    // This peer is connected but has no seat, so its pick must not reach the ladder: the recorded
    // picks hold only the one from seat 1.
    const ZVPeerId stranger = c.ep.connect();
    c.ep.receive(stranger, P::encode_pick(static_cast<int64_t>(P::Pick::NODE), 0));
    c.tick_with(c.players);
    EXPECT_EQ(c.ladder->inputs_from, std::vector<int64_t>{1});
    EXPECT_EQ(c.ladder->picks, (std::vector<int64_t>{1, static_cast<int64_t>(P::Pick::NODE), 2}));
    // The ladder ends: the table closes on that tick.
    c.ladder->over = true;
    c.tick_with(c.players);
    EXPECT_TRUE(c.host.duels().empty());
    EXPECT_TRUE(c.ep.was_disconnected(p0));
}

TEST(NetHostRanked, OneAbsentPlayerPausesBothTeamsAndThePresentOnesWinByForfeit) {
    RankedCase c(4);
    ASSERT_NE(c.ladder, nullptr);
    EXPECT_EQ(c.ladder->setup.per_team, 2);
    const std::vector<ZVPeerId> present = {c.players[0], c.players[1], c.players[3]};
    c.tick_with(c.players);
    const int64_t steps = c.ladder->steps;
    // Up to 119 ticks of silence from one player do not stop the ladder, which steps on each of
    // them. The pause starts with the next tick.
    for (int k = 1; k < 120; ++k) c.tick_with(present);
    EXPECT_EQ(c.ladder->steps, steps + 119);
    c.ep.clear_outbox();
    int64_t paused = 0;
    int64_t steps_seen = 0;
    while (!c.host.duels().empty() && paused < 4000) {
        // Read before the tick, because the closing tick destroys the ladder. The bound of 4000
        // ends the loop should the forfeit not come.
        steps_seen = c.ladder->steps; // gone with its table
        c.tick_with(present);
        ++paused;
    }
    // The pause lasts 2700 ticks and the table closes on the one after. A WAIT every 30 ticks
    // makes 2700 / 30 = 90 for each present player, and the first, 30 ticks in, has 2670
    // remaining.
    EXPECT_EQ(paused, 2701);
    EXPECT_EQ(steps_seen, steps + 119) << "nobody's match moved while paused";
    for (ZVPeerId p : present) {
        const auto sent = c.ep.take(p);
        EXPECT_EQ(Bench::bye_of(sent), static_cast<int64_t>(P::Bye::OPPONENT_LEFT));
        const auto waits = Bench::of_kind(sent, P::Kind::WAIT);
        ASSERT_EQ(waits.size(), 90u);
        EXPECT_EQ(P::decode_wait(waits[0].bytes)->reason, static_cast<int64_t>(P::Wait::OPPONENT_AWAY));
        EXPECT_EQ(P::decode_wait(waits[0].bytes)->remaining, 2670);
    }
    // The absent player is sent no BYE. The one closed table adds 3 to the forfeits, as many as
    // there are present players.
    EXPECT_EQ(Bench::bye_of(c.ep.take(c.players[2])), -1);
    EXPECT_EQ(c.host.forfeits(), 3);
    EXPECT_EQ(c.host.duels_finished(), 1);
}
TEST(NetHostRanked, RankedDoublesWaitForFourSettledPlayersWithinTolerance) {
    struct Case {
        const char* name;
        std::vector<double> rtt; // the first joins one tick before the others
        int64_t late = -1;       // this one joins 40 ticks later
        int64_t paired_at;
    };
    // The first player is the anchor at 40 ms. In the second case the late JOIN is read at tick
    // 41, so its wait is 19 at tick 60 and 49 at tick 90. In the third the difference is 360 ms:
    // at tick 360 the anchor's wait of 359 allows about 264, and only at 390 is the tolerance
    // unlimited.
    const Case cases[] = {
        {"four settled at once", {40, 20, 60, 30}, -1, 60},
        {"the fourth still settling", {40, 20, 60, 30}, 3, 90},
        {"one far off waits for patience", {40, 20, 60, 400}, -1, 390},
    };
    for (const Case& c : cases) {
        Bench bench;
        bench.host.set_ladder_factory(
            [](const ZVLadderSetup& setup) { return std::make_unique<FakeLadder>(setup); });
        for (size_t i = 0; i < c.rtt.size(); ++i) {
            if (static_cast<int64_t>(i) == c.late) continue;
            bench.join(P::Lobby::LADDER_DOUBLES, c.rtt[i]);
            if (i == 0) bench.run();
        }
        if (c.late >= 0) {
            bench.run_to(40);
            bench.join(P::Lobby::LADDER_DOUBLES, c.rtt[static_cast<size_t>(c.late)]);
        }
        int64_t opened = -1;
        // The cap of 1000 ticks turns a table that does not open into a failed comparison with -1.
        while (opened < 0 && bench.host.current_tick() < 1000) {
            bench.run();
            if (!bench.host.duels().empty()) opened = bench.host.current_tick();
        }
        EXPECT_EQ(opened, c.paired_at) << c.name;
        ASSERT_FALSE(bench.host.duels().empty()) << c.name;
        EXPECT_EQ(bench.table()->seats, 4) << c.name;
        EXPECT_TRUE(bench.table()->ranked()) << c.name;
    }
}
} // namespace
