// Private rooms and watchers: a code pairs the first two who give it, with the
// series format of the first; watchers follow the first table of a code.
#include <gtest/gtest.h>

#include "host/zv_fake_endpoint.hpp"
#include "host/zv_net_host.hpp"

namespace {
using P = ZVProtocol;
using Bench = ZVHostBench;

TEST(NetHostRooms, TheFirstJoinSetsTheFormatAndTheSecondOpensTheTableAtOnce) {
    Bench bench;
    // Far apart in round-trip time, and the second asks for a single match.
    const ZVPeerId a = bench.join(P::Lobby::DUEL, 10.0, "abc-d2", 3, true);
    // Runs one tick before b joins, so the room can be seen with a single player waiting in it.
    bench.run();
    // The JOIN said "abc-d2" and the room is found as "ABCD2": codes are kept in upper case with
    // the dash removed, so both spellings lead to the same room.
    EXPECT_NE(bench.host.room_queue("ABCD2"), nullptr);
    EXPECT_EQ(bench.host.room_count(), 1);
    const ZVPeerId b = bench.join(P::Lobby::DUEL, 900.0, "ABCD2", 1, false);
    bench.run();
    ASSERT_EQ(bench.host.duels().size(), 1u);
    const ZVNetHost::Duel& duel = *bench.table();
    EXPECT_EQ(duel.room, "ABCD2");
    // b asked for 1 win without drafts. The table still holds a's 3 wins and, on the next line,
    // a's drafts.
    EXPECT_EQ(duel.target_wins, 3);
    EXPECT_TRUE(duel.draft_bonus);
    EXPECT_TRUE(duel.is_series());
    EXPECT_EQ(duel.series_phase, ZVNetHost::SeriesPhase::MATCH);
    EXPECT_EQ(duel.peers, (std::vector<ZVPeerId>{a, b}));
    EXPECT_EQ(bench.host.room_count(), 0) << "an emptied room is deleted";
    // A series greets with its RUN (carrying the token), then the HELLO.
    const auto sent = bench.ep.take(b);
    // Stops the test here if fewer than two packets came, since sent[0] and sent[1] are read
    // below.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].kind(), static_cast<int64_t>(P::Kind::RUN));
    EXPECT_EQ(sent[1].kind(), static_cast<int64_t>(P::Kind::HELLO));
    EXPECT_EQ(sent[0].channel, ZVHostEndpoint::CHANNEL_SURE);
    EXPECT_EQ(sent[1].channel, ZVHostEndpoint::CHANNEL_SURE);
    const auto run = P::decode_run(sent[0].bytes);
    ASSERT_TRUE(run);
    const ZVJson& ladder = (*run)["ladder"];
    // The RUN is JSON and holds the token as text, so the raw bytes from token_of go through
    // token_text before they are compared.
    EXPECT_EQ(ladder["token"], ZVNetHost::token_text(Bench::token_of(sent)));
    EXPECT_EQ(ladder["target_wins"], 3);
    EXPECT_EQ(ladder["player"], 1);
    EXPECT_EQ((*run)["run"]["phase"], static_cast<int64_t>(ZVRun::Phase::DUEL));
}

TEST(NetHostRooms, AFullRoomsCodeStartsANewWaitForTheThird) {
    Bench bench;
    bench.join(P::Lobby::DUEL, 0.0, "PQRS22");
    bench.join(P::Lobby::DUEL, 0.0, "PQRS22");
    bench.run();
    ASSERT_EQ(bench.host.duels().size(), 1u);
    const ZVPeerId third = bench.join(P::Lobby::DUEL, 0.0, "PQRS22");
    // Long enough to show that the third player neither joins the running table nor gets one
    // alone: after 100 ticks there is still one duel and the player is still queued.
    bench.run(100);
    EXPECT_EQ(bench.host.duels().size(), 1u);
    // An assertion that stops the test, because the next line dereferences the pointer.
    ASSERT_NE(bench.host.room_queue("PQRS22"), nullptr);
    EXPECT_TRUE(bench.host.room_queue("PQRS22")->has(third));
    // And the room goes when its last waiting player does.
    bench.ep.drop(third);
    bench.run_to(120);
    EXPECT_EQ(bench.host.room_count(), 0);
}

TEST(NetHostRooms, FourInOneRoomMakeTwoTablesAndAWatcherGetsTheFirst) {
    Bench bench;
    std::vector<ZVPeerId> players;
    for (int i = 0; i < 4; ++i) players.push_back(bench.join(P::Lobby::DUEL, 0.0, "QUAD44"));
    // All four JOINs are handled in this one tick, and two tables come out of it. Players are
    // paired in order of arrival: 0 with 1, then 2 with 3.
    bench.run();
    ASSERT_EQ(bench.host.duels().size(), 2u);
    EXPECT_EQ(bench.table(0)->room, "QUAD44");
    EXPECT_EQ(bench.table(1)->room, "QUAD44");
    EXPECT_EQ(bench.table(0)->peers, (std::vector<ZVPeerId>{players[0], players[1]}));
    EXPECT_EQ(bench.table(1)->peers, (std::vector<ZVPeerId>{players[2], players[3]}));

    // The lower-case code reaches the same room name, as it does for players.
    const ZVPeerId watcher = bench.join(P::Lobby::WATCH, 0.0, "quad44");
    bench.run();
    EXPECT_EQ(bench.table(0)->watchers, std::vector<ZVPeerId>{watcher});
    EXPECT_TRUE(bench.table(1)->watchers.empty());
    EXPECT_TRUE(bench.host.watching(watcher));
    // table_of answers for seated players only, so a watcher gets nullptr here although watching()
    // is true.
    EXPECT_EQ(bench.host.table_of(watcher), nullptr);
    // Greeted from seat 0 without a token, then one snapshot per step.
    const auto sent = bench.ep.take(watcher);
    // After one tick there are three packets: the HELLO, the snapshot that goes with the greeting,
    // and the snapshot of that tick's step.
    ASSERT_GE(sent.size(), 3u);
    ASSERT_EQ(sent[0].kind(), static_cast<int64_t>(P::Kind::HELLO));
    EXPECT_EQ(sent[0].channel, ZVHostEndpoint::CHANNEL_SURE);
    const auto hello = P::decode_hello(sent[0].bytes);
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->player, 0);
    EXPECT_EQ(hello->token, ZVBytes(8, 0));
    EXPECT_EQ(sent[1].kind(), static_cast<int64_t>(P::Kind::SNAPSHOT));
    EXPECT_EQ(sent[1].channel, ZVHostEndpoint::CHANNEL_FAST);
    bench.run(10);
    // The earlier take already emptied this peer's outbox, so the count covers just these ten
    // ticks, with one snapshot for each.
    EXPECT_EQ(Bench::of_kind(bench.ep.take(watcher), P::Kind::SNAPSHOT).size(), 10u);
}

TEST(NetHostRooms, WatchingIsRefusedWithoutAnOpenTable) {
    struct Case {
        const char* name;
        std::string code;
    };
    const Case cases[] = {{"no code", ""}, {"unknown code", "ZZZZZZ"}, {"code still waiting", "WAIT22"}};
    for (const Case& c : cases) {
        // A fresh host for each case, so no room or table carries over. WAIT22 has one player
        // waiting in all three cases, which makes it a known code without a table.
        Bench bench;
        bench.join(P::Lobby::DUEL, 0.0, "WAIT22");
        const ZVPeerId watcher = bench.join(P::Lobby::WATCH, 0.0, c.code);
        bench.run();
        const auto sent = bench.ep.take(watcher);
        EXPECT_EQ(Bench::bye_of(sent), static_cast<int64_t>(P::Bye::REJECTED)) << c.name;
        // Guards the back() below, which is undefined on an empty vector.
        ASSERT_FALSE(sent.empty()) << c.name;
        EXPECT_EQ(sent.back().channel, ZVHostEndpoint::CHANNEL_SURE) << c.name;
        EXPECT_TRUE(bench.ep.was_disconnected(watcher)) << c.name;
        EXPECT_FALSE(bench.host.watching(watcher)) << c.name;
    }
}

TEST(NetHostRooms, AWatcherIsDroppedWhenItGoesAndTheTableGoesOnWithoutIt) {
    Bench bench;
    bench.join(P::Lobby::DUEL, 0.0, "GONE22");
    bench.join(P::Lobby::DUEL, 0.0, "GONE22");
    // Both WATCH JOINs arrive in the same tick as the players' JOINs and still find the table,
    // since it is opened within that tick.
    const ZVPeerId quiet = bench.join(P::Lobby::WATCH, 0.0, "GONE22");
    const ZVPeerId ghost = bench.join(P::Lobby::WATCH, 0.0, "GONE22");
    bench.run();
    ASSERT_EQ(bench.table()->watchers.size(), 2u);
    // The two watchers leave in different ways, one by drop and one by vanish. A single tick has
    // to clear both from the list.
    bench.ep.drop(quiet);
    bench.ep.vanish(ghost);
    bench.run();
    EXPECT_TRUE(bench.table()->watchers.empty());
    // A watcher's repeated JOIN does not double its snapshots.
    const ZVPeerId twice = bench.join(P::Lobby::WATCH, 0.0, "GONE22");
    // The second JOIN is queued before the host has handled the first, so both are processed in
    // one tick and must leave one entry in the list.
    bench.ep.receive(twice, Bench::join_packet(P::Lobby::WATCH, "GONE22"));
    bench.run();
    EXPECT_EQ(bench.table()->watchers, std::vector<ZVPeerId>{twice});
}
// Bytes and packets a peer was sent.
struct Traffic {
    size_t packets = 0;
    size_t bytes = 0;
    size_t hellos = 0;
};
// Sums over both channels. A HELLO counts in packets as well as in hellos, and an empty list gives
// all zeros.
Traffic traffic(const std::vector<Bench::Sent>& sent) {
    Traffic t;
    for (const Bench::Sent& s : sent) {
        ++t.packets;
        t.bytes += s.bytes.size();
        if (s.kind() == static_cast<int64_t>(P::Kind::HELLO)) ++t.hellos;
    }
    return t;
}

// A watcher that keeps sending JOIN WATCH for the table it follows is sent
// exactly what a watcher that sent one is sent, and the table goes on.
TEST(NetHostRooms, AWatchersRepeatedJoinsEarnNothing) {
    Bench bench;
    bench.join(P::Lobby::DUEL, 0.0, "SPAM22");
    bench.join(P::Lobby::DUEL, 0.0, "SPAM22");
    // Opens the table first, so both watchers join a duel that is already running and are greeted
    // in the same later tick.
    bench.run();
    const ZVPeerId once = bench.join(P::Lobby::WATCH, 0.0, "SPAM22");
    const ZVPeerId spammer = bench.join(P::Lobby::WATCH, 0.0, "spam22");
    const ZVBytes again = Bench::join_packet(P::Lobby::WATCH, "SPAM22");
    // Read while the two WATCH JOINs are still unhandled, so the loop's 100 ticks cover the
    // greeting and everything sent after it.
    const int64_t stepped = bench.table()->server->state().tick;
    for (int64_t t = 0; t < 100; ++t) {
        // The join above already queued one JOIN for the first tick, so nine more make ten. Later
        // ticks send ten, which gives 1000 JOINs in all.
        for (int k = 0; k < (t == 0 ? 9 : 10); ++k) bench.ep.receive(spammer, again);
        bench.run();
    }
    ASSERT_EQ(bench.host.duels().size(), 1u);
    EXPECT_EQ(bench.table()->watchers, (std::vector<ZVPeerId>{once, spammer}));
    EXPECT_EQ(bench.table()->server->state().tick, stepped + 100) << "the table keeps stepping";
    const Traffic to_once = traffic(bench.ep.take(once));
    const Traffic to_spammer = traffic(bench.ep.take(spammer));
    EXPECT_EQ(to_spammer.hellos, 1u);
    EXPECT_EQ(to_spammer.packets, to_once.packets);
    // Equal packet counts could hide a larger packet sent in place of a smaller one, so the bytes
    // are compared too.
    EXPECT_EQ(to_spammer.bytes, to_once.bytes);
    // The first tick gives a HELLO and two snapshots, and the other 99 ticks give one snapshot
    // each: 3 + 99 = 102.
    EXPECT_EQ(to_once.packets, 102u) << "one HELLO, the greeting snapshot and one snapshot a tick";
}

// A watcher's JOIN for anything else takes it off the table it watched and
// into what it asked for.
TEST(NetHostRooms, AWatcherJoiningElsewhereStopsWatching) {
    struct Case {
        const char* name;
        ZVBytes join;
    };
    // The packets are built once and delivered to a new bench for each case. NEWRM2 has nobody
    // waiting and NONE22 has no table, so the first starts a room and the second is refused.
    const Case cases[] = {{"plain duel", Bench::join_packet(P::Lobby::DUEL)},
                          {"doubles", Bench::join_packet(P::Lobby::DOUBLES)},
                          {"a room", Bench::join_packet(P::Lobby::DUEL, "NEWRM2")},
                          {"the other table", Bench::join_packet(P::Lobby::WATCH, "TWO222")},
                          {"no table", Bench::join_packet(P::Lobby::WATCH, "NONE22")}};
    for (const Case& c : cases) {
        Bench bench;
        // Each code appears twice in a row, so ONE111 becomes table 0 and TWO222 becomes table 1.
        for (const char* code : {"ONE111", "ONE111", "TWO222", "TWO222"})
            bench.join(P::Lobby::DUEL, 0.0, code);
        bench.run();
        ASSERT_EQ(bench.host.duels().size(), 2u) << c.name;
        const ZVPeerId watcher = bench.join(P::Lobby::WATCH, 0.0, "ONE111");
        bench.run();
        ASSERT_EQ(bench.table(0)->watchers, std::vector<ZVPeerId>{watcher}) << c.name;
        // Delivered on the watcher's existing link instead of through bench.join, because the same
        // peer has to change places.
        bench.ep.receive(watcher, c.join);
        bench.run();
        // Discards what was sent up to and including the tick of the move, such as a new greeting,
        // so that the five ticks below can be counted exactly.
        bench.ep.clear_outbox();
        bench.run(5);
        const auto sent = bench.ep.take(watcher);
        EXPECT_TRUE(bench.table(0)->watchers.empty()) << c.name;
        // c.name is a plain char pointer. As a std::string, the comparisons below look at the text
        // and not at addresses.
        const std::string name = c.name;
        if (name == "plain duel") {
            EXPECT_TRUE(bench.host.duel_queue().has(watcher));
        }
        if (name == "doubles") {
            EXPECT_TRUE(bench.host.doubles_queue().has(watcher));
        }
        if (name == "a room") {
            ASSERT_NE(bench.host.room_queue("NEWRM2"), nullptr);
            EXPECT_TRUE(bench.host.room_queue("NEWRM2")->has(watcher));
        }
        if (name == "the other table") {
            EXPECT_EQ(bench.table(1)->watchers, std::vector<ZVPeerId>{watcher});
            // One snapshot a tick from table 1 makes 5. If table 0 were still sending as well,
            // there would be 10.
            EXPECT_EQ(Bench::of_kind(sent, P::Kind::SNAPSHOT).size(), 5u) << "from its new table only";
        } else {
            EXPECT_TRUE(Bench::of_kind(sent, P::Kind::SNAPSHOT).empty()) << c.name;
            // Holds for the three queued cases and for the refused one: the old watch has ended
            // even when the new request fails.
            EXPECT_FALSE(bench.host.watching(watcher)) << c.name;
        }
        if (name == "no table") {
            // A watcher that asks for an unknown code loses its connection, just like a newcomer
            // doing the same, and does not fall back to its old table.
            EXPECT_TRUE(bench.ep.was_disconnected(watcher));
        }
    }
}
} // namespace
