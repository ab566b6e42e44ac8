// Plain tables: pause while a seat is silent, WAIT countdowns, forfeits after
// 45 s, closing, outdated clients and the status line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/zv_files.hpp"
#include "base/zv_json.hpp"
#include "base/zv_log.hpp"
#include "host/zv_fake_endpoint.hpp"
#include "host/zv_net_host.hpp"
#include "run/zv_recorder.hpp"
#include "sim/zv_rng.hpp"

namespace {
using P = ZVProtocol;
using Bench = ZVHostBench;
namespace fs = std::filesystem;

// Two peers joined in order, so `a` holds seat 0 and `b` seat 1, with the host run on to tick 60
// so that their table is open. Pass false to leave replays off when a test doesn't read them.
struct DuelCase : Bench {
    ZVPeerId a = 0, b = 0;

    explicit DuelCase(bool record = true) {
        host.configure_replays(record);
        a = join();
        b = join();
        run_to(60);
    }
    // Pings are queued before the tick runs, so the listed peers count as heard on that very tick.
    // A peer left out grows one tick more silent.
    void tick_with(std::initializer_list<ZVPeerId> alive) {
        for (ZVPeerId p : alive) ep.receive(p, P::encode_ping());
        run();
    }
    // Metadata of the stored online replays, oldest first.
    std::vector<ZVJson> replays() const {
        std::vector<std::string> names;
        // With the error code, a folder that doesn't exist gives an empty list instead of
        // throwing. Tests that expect no replay rely on that.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(ZVRecorder::folder(), ec))
            if (entry.path().extension() == ".json") names.push_back(entry.path().string());
        // A directory is walked in no particular order. Sorting the paths puts the replays in time
        // order as long as their names sort that way.
        std::sort(names.begin(), names.end());
        std::vector<ZVJson> out;
        for (const std::string& name : names)
            if (auto meta = ZVJsonIO::read_file(name)) out.push_back(*meta);
        return out;
    }
};

// Remaining ticks of the WAIT packets sent because the opponent is away, in sending order. WAITs
// with another reason are skipped, so the result is the pause countdown alone.
std::vector<int64_t> away_waits(const std::vector<ZVHostBench::Sent>& sent) {
    std::vector<int64_t> out;
    for (const auto& s : Bench::of_kind(sent, P::Kind::WAIT))
        if (auto w = P::decode_wait(s.bytes); w && w->reason == static_cast<int64_t>(P::Wait::OPPONENT_AWAY))
            out.push_back(w->remaining);
    return out;
}

TEST(NetHostTables, ASilentPlayerPausesTheMatchAndForfeitsAfter45Seconds) {
    DuelCase c;
    c.tick_with({c.a, c.b});
    // A reference into the open table: it is read only before the forfeit tick, when the table
    // leaves the host. What is needed later is copied into `last`.
    const ZVMatchServer& server = *c.table()->server;
    // b's last packet came at this tick; the match steps while its silence
    // is at most 120.
    for (int k = 1; k < 120; ++k) c.tick_with({c.a});
    EXPECT_FALSE(server.paused());
    const int64_t last = server.state().tick;
    // One more silent tick tips the match into its pause. The simulation tick stays at `last`, so
    // the pause takes effect before the step and not after it.
    c.tick_with({c.a});
    EXPECT_TRUE(server.paused());
    EXPECT_EQ(server.state().tick, last);
    // Throws away what was sent up to and including the first paused tick, so the counts below
    // cover paused ticks 2 to 2700 alone.
    c.ep.take(c.a);
    // Paused ticks 2 ... 2700: a WAIT every 30, counting down.
    for (int k = 2; k <= 2700; ++k) c.tick_with({c.a});
    const auto sent = c.ep.take(c.a);
    const std::vector<int64_t> waits = away_waits(sent);
    // 2700 ticks are 45 s at 60 Hz, and one WAIT per 30 ticks makes 90. The first falls on paused
    // tick 30 and shows 2700 - 30 = 2670. The last falls on tick 2700 and shows 0, with the table
    // still open.
    ASSERT_EQ(waits.size(), 90u);
    EXPECT_EQ(waits[0], 2670);
    EXPECT_EQ(waits[1], 2640);
    EXPECT_EQ(waits.back(), 0);
    EXPECT_EQ(Bench::of_kind(sent, P::Kind::SNAPSHOT).size(), 0u) << "no snapshot while paused";
    EXPECT_EQ(Bench::bye_of(sent), -1);
    ASSERT_EQ(c.host.duels().size(), 1u);

    // Paused tick 2701 is the one that forfeits. The player who stayed gets the BYE as the last
    // packet, on the sure channel. The silent one is disconnected without a BYE.
    c.tick_with({c.a});
    const auto end = c.ep.take(c.a);
    EXPECT_EQ(Bench::bye_of(end), static_cast<int64_t>(P::Bye::OPPONENT_LEFT));
    EXPECT_EQ(end.back().channel, ZVHostEndpoint::CHANNEL_SURE);
    EXPECT_EQ(Bench::bye_of(c.ep.take(c.b)), -1);
    EXPECT_TRUE(c.host.duels().empty()) << "closed on the same tick";
    EXPECT_EQ(c.host.forfeits(), 1);
    EXPECT_EQ(c.host.duels_finished(), 1);
    EXPECT_TRUE(c.ep.was_disconnected(c.a));
    EXPECT_TRUE(c.ep.was_disconnected(c.b));
    EXPECT_EQ(c.host.table_of(c.a), nullptr);

    const auto replays = c.replays();
    ASSERT_EQ(replays.size(), 1u);
    // Seat 1 is b, the silent player. The replay length equals `last`, so the 45 s of pause add
    // nothing to it.
    EXPECT_EQ(replays[0]["forfeited_by"], 1);
    EXPECT_EQ(replays[0]["mode"], "en ligne");
    EXPECT_EQ(replays[0]["resumes"], 0);
    EXPECT_EQ(replays[0]["ticks"], last);
}

TEST(NetHostTables, BothPlayersAwayEndTheMatchWithoutAForfeit) {
    DuelCase c;
    c.tick_with({c.a, c.b});
    int64_t ticks = 0;
    // The 4000 limit turns a table that doesn't close into a failed count instead of an endless
    // loop.
    while (!c.host.duels().empty() && ticks < 4000) {
        c.run();
        ++ticks;
    }
    // 119 ticks still step after the last pings, then come 2701 paused ones, the last of which
    // closes the table: 2820 in all. It is the same clock as with one silent player, but here
    // nobody is left to win, so the match counts as finished with no forfeit and the replay holds
    // -1.
    EXPECT_EQ(ticks, 119 + 2701);
    EXPECT_EQ(Bench::bye_of(c.ep.take(c.a)), -1);
    EXPECT_EQ(Bench::bye_of(c.ep.take(c.b)), -1);
    EXPECT_EQ(c.host.forfeits(), 0);
    EXPECT_EQ(c.host.duels_finished(), 1);
    const auto replays = c.replays();
    ASSERT_EQ(replays.size(), 1u);
    EXPECT_EQ(replays[0]["forfeited_by"], -1);
}

TEST(NetHostTables, ADisconnectPausesAtOnceAndForfeitsOnTheSameClock) {
    DuelCase c(false);
    c.tick_with({c.a, c.b});
    // The transport reports the loss, so the 119 ticks of tolerated silence are skipped and the
    // pause starts on the next tick. That leaves the 2701 paused ticks alone.
    c.ep.drop(c.b);
    int64_t ticks = 0;
    while (!c.host.duels().empty() && ticks < 4000) {
        c.tick_with({c.a});
        ++ticks;
    }
    EXPECT_EQ(ticks, 2701);
    EXPECT_EQ(Bench::bye_of(c.ep.take(c.a)), static_cast<int64_t>(P::Bye::OPPONENT_LEFT));
    EXPECT_EQ(c.host.forfeits(), 1);
    EXPECT_TRUE(c.replays().empty()) << "not recording";
}

TEST(NetHostTables, EverySeatedPlayerGetsItsOwnSnapshotEachTick) {
    DuelCase c;
    c.ep.clear_outbox();
    // A target for the next ticks: seat 0's lead shows in its own snapshot.
    const int64_t tick = c.table()->server->state().tick;
    // The input aims 4 ticks past the current one. The lead is measured against the tick at which
    // the input arrived, so a reads 4 even though the snapshot already carries tick + 1. b sent no
    // input and reads 0, which shows that the two packets are built per seat.
    c.ep.receive(c.a, P::encode_input(tick + 4, std::vector<double>(10, 0.0)));
    c.run();
    const auto to_a = Bench::of_kind(c.ep.take(c.a), P::Kind::SNAPSHOT);
    const auto to_b = Bench::of_kind(c.ep.take(c.b), P::Kind::SNAPSHOT);
    ASSERT_EQ(to_a.size(), 1u);
    ASSERT_EQ(to_b.size(), 1u);
    EXPECT_EQ(to_a[0].channel, ZVHostEndpoint::CHANNEL_FAST);
    EXPECT_EQ(P::decode_snapshot(to_a[0].bytes)->lead, 4);
    EXPECT_EQ(P::decode_snapshot(to_b[0].bytes)->lead, 0);
    EXPECT_EQ(P::decode_snapshot(to_a[0].bytes)->tick, tick + 1);
}

TEST(NetHostTables, AnOutdatedClientIsToldSoAndDisconnected) {
    struct Case {
        const char* name;
        ZVBytes join;
    };
    ZVBytes level1 = Bench::join_packet();
    // The level must match exactly: 1 is refused as too old and 3 as too new.
    level1[22] = 1;
    level1[23] = 0;
    ZVBytes level3 = Bench::join_packet();
    level3[22] = 3;
    ZVBytes short_join = Bench::join_packet();
    // Both shortened packets end before byte 22, so they carry no level at all. They are answered
    // like a wrong level and not dropped in silence, so an early client still learns why it can't
    // play.
    short_join.resize(14);
    ZVBytes no_compat = Bench::join_packet();
    no_compat.resize(22);
    const Case cases[] = {
        {"level 1", level1}, {"level 3", level3}, {"14 bytes", short_join}, {"22 bytes", no_compat}};
    for (const Case& c : cases) {
        // A fresh bench per case keeps the single packet, the disconnection and the empty queue
        // attributable to this JOIN.
        Bench bench;
        const ZVPeerId peer = bench.ep.connect();
        bench.ep.receive(peer, c.join);
        bench.run();
        const auto sent = bench.ep.take(peer);
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(Bench::bye_of(sent), static_cast<int64_t>(P::Bye::OUTDATED)) << c.name;
        EXPECT_EQ(sent[0].channel, ZVHostEndpoint::CHANNEL_SURE) << c.name;
        EXPECT_TRUE(bench.ep.was_disconnected(peer)) << c.name;
        EXPECT_EQ(bench.host.duel_queue().size(), 0) << c.name;
    }
}

// A seated player's repeated JOIN changes nothing, whatever it holds: the
// copy may be stale, cut short or from an older build of the same client.
TEST(NetHostTables, ASeatedPlayersRepeatedJoinChangesNothing) {
    struct Case {
        const char* name;
        ZVBytes join;
    };
    ZVBytes level1 = Bench::join_packet();
    level1[22] = 1;
    level1[23] = 0;
    ZVBytes short_join = Bench::join_packet();
    short_join.resize(14);
    ZVBytes no_compat = Bench::join_packet();
    no_compat.resize(22);
    ZVBytes header_only = Bench::join_packet();
    header_only.resize(5);
    // Beyond damaged copies, the list holds well-formed JOINs that would send an unseated player
    // elsewhere: another lobby, a room or a table to watch. From a seated peer they must not open
    // a room or fill a queue.
    const Case cases[] = {{"same JOIN", Bench::join_packet()},
                          {"compat 1", level1},
                          {"14 bytes", short_join},
                          {"22 bytes", no_compat},
                          {"header only", header_only},
                          {"ranked lobby", Bench::join_packet(P::Lobby::LADDER)},
                          {"doubles lobby", Bench::join_packet(P::Lobby::DOUBLES)},
                          {"a room", Bench::join_packet(P::Lobby::DUEL, "ROOM22", 3, true)},
                          {"watch a code", Bench::join_packet(P::Lobby::WATCH, "ZZZZZZ")}};
    for (const Case& c : cases) {
        DuelCase d(false);
        ASSERT_EQ(d.host.duels().size(), 1u) << c.name;
        const ZVNetHost::Duel* table = d.table();
        const int64_t stepped = table->server->state().tick;
        d.ep.clear_outbox();
        // The JOIN is repeated at t = 0, 20 ... 180, ten times in all. 200 ticks exceed the
        // silence limit of 120, and both players ping throughout, so a pause here could only come
        // from the JOINs.
        for (int64_t t = 0; t < 200; ++t) {
            if (t % 20 == 0) d.ep.receive(d.a, c.join);
            d.tick_with({d.a, d.b});
        }
        int64_t seat = -1;
        // Comparing the pointer shows that it is still the same table, not a new one with the same
        // players.
        EXPECT_EQ(d.host.table_of(d.a, &seat), table) << c.name;
        EXPECT_EQ(seat, 0) << c.name;
        EXPECT_EQ(table->peers, (std::vector<ZVPeerId>{d.a, d.b})) << c.name;
        EXPECT_EQ(table->server->state().tick, stepped + 200) << c.name << ": never paused";
        EXPECT_EQ(d.host.duels_started(), 1) << c.name;
        EXPECT_EQ(d.host.room_count(), 0) << c.name;
        // The three sizes are summed, so a player wrongly queued in one of them makes the total
        // nonzero.
        EXPECT_EQ(d.host.ranked_queue().size() + d.host.doubles_queue().size() + d.host.duel_queue().size(),
                  0)
            << c.name;
        for (const ZVPeerId p : {d.a, d.b}) {
            const auto sent = d.ep.take(p);
            EXPECT_FALSE(d.ep.was_disconnected(p)) << c.name;
            EXPECT_EQ(Bench::bye_of(sent), -1) << c.name;
            // When the snapshot count equals the packet count, no reply of another kind slipped in
            // between.
            EXPECT_EQ(Bench::of_kind(sent, P::Kind::SNAPSHOT).size(), sent.size())
                << c.name << ": snapshots only";
        }
    }
}

TEST(NetHostTables, PacketsThatAreNotTheProtocolsAreIgnored) {
    Bench bench;
    const ZVPeerId peer = bench.ep.connect();
    ZVBytes big_endian = Bench::join_packet();
    // Reverses the four bytes that open the packet, which is how a JOIN written in the other byte
    // order would begin.
    std::reverse(big_endian.begin(), big_endian.begin() + 4);
    bench.ep.receive(peer, big_endian);
    bench.ep.receive(peer, ZVBytes{0x31, 0x4E});
    // A BYE is well formed, but it is a packet the host sends and has no meaning coming from a
    // client. Unlike an outdated JOIN, none of these three packets earns an answer or a
    // disconnection.
    bench.ep.receive(peer, P::encode_bye(0));
    bench.run();
    EXPECT_TRUE(bench.ep.take(peer).empty());
    EXPECT_EQ(bench.host.duel_queue().size(), 0);
    EXPECT_FALSE(bench.ep.was_disconnected(peer));
}

TEST(NetHostTables, TheStatusLineCountsTablesQueuesAndOutcomes) {
    Bench bench;
    EXPECT_EQ(bench.host.status(),
              "0 tables · 0 en attente (0 classé) · 0 jouées · 0 classés · 0 reprises · 0 forfaits");
    // One table forfeited after a resume, one open table, one waiting player.
    DuelCase c(false);
    c.tick_with({c.a, c.b});
    // 130 silent ticks go past the limit of 120, so the table is paused and seat 1 can be resumed.
    for (int k = 0; k < 130; ++k) c.tick_with({c.a});
    const ZVBytes token = c.table()->tokens[1];
    // Joining with the token of seat 1 puts a new peer in that seat, which counts as one resume.
    // That peer sends nothing afterwards, so the table later closes by forfeit and gives the one
    // match played.
    const ZVPeerId back = c.join(P::Lobby::DUEL, 0.0, "", 1, false, token);
    c.tick_with({c.a});
    ASSERT_EQ(c.table()->peers[1], back);
    while (!c.host.duels().empty()) c.tick_with({c.a});
    // Two new players get 40 ticks to be seated together. The third joins after that and has no
    // partner, which makes one open table and one player waiting.
    c.join();
    c.join();
    c.run_to(c.host.current_tick() + 40);
    c.join();
    c.run();
    EXPECT_EQ(c.host.status(),
              "1 tables · 1 en attente (0 classé) · 1 jouées · 0 classés · 1 reprises · 1 forfaits");
}
TEST(NetHostTables, StartSeedsTablesFromTheTimeAndLoadsTheDefaults) {
    ZVTempDir user;
    ZVEnvGuard env("ZV_USER_DIR", user.path.c_str());
    ZVFakeEndpoint ep;
    ZVNetHost host(ep);
    const int64_t now = 0x1234567890LL;
    host.start(now);
    const ZVPeerId a = ep.connect();
    const ZVPeerId b = ep.connect();
    // The same room code brings both players to one table within a single tick.
    ep.receive(a, Bench::join_packet(P::Lobby::DUEL, "SEED22"));
    ep.receive(b, Bench::join_packet(P::Lobby::DUEL, "SEED22"));
    host.tick(now);
    ASSERT_EQ(host.duels().size(), 1u);
    // The host's generator is seeded with the low 31 bits of the time: 0x1234567890 gives
    // 0x34567890. The first number drawn becomes the seed of the first table, so an extra draw
    // before it would break this test.
    ZVRng expected(now & 0x7FFFFFFF);
    EXPECT_EQ(host.duels()[0]->server->seed_value(), expected.next());
}

TEST(NetHostTables, FinishingReplaysWritesTheMatchesInProgressOnce) {
    DuelCase c;
    for (int k = 0; k < 30; ++k) c.tick_with({c.a, c.b});
    // Writes the unfinished match as it stands after these ticks, while the table stays open and
    // goes on.
    c.host.finish_replays();
    ASSERT_EQ(c.replays().size(), 1u);
    EXPECT_EQ(c.replays()[0]["ticks"], c.table()->server->state().tick);
    while (!c.host.duels().empty()) c.tick_with({c.a});
    // b has fallen silent and the table has closed by forfeit, an end that normally stores a
    // replay. The count stays at 1 because this match was already written.
    EXPECT_EQ(c.replays().size(), 1u);
}

TEST(NetHostTables, APortThatCannotOpenIsLoggedInFrench) {
    ZVTempDir user;
    ZVEnvGuard env("ZV_USER_DIR", user.path.c_str());
    // Stderr is muted and the log closed before the message is written, then both are restored so
    // that later tests log as usual.
    ZVLog::close();
    ZVLog::set_stderr(false);
    ZVNetHost::log_open_failure(27060, "Address already in use");
    const std::string log = ZVFiles::read_text(ZVLog::current_path()).value_or("");
    ZVLog::close();
    ZVLog::set_stderr(true);
    EXPECT_NE(log.find("Impossible d'ouvrir le port 27060 : Address already in use"), std::string::npos)
        << log;
}
} // namespace
