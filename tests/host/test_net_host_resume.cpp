// Resume tokens: a dropped player takes its seat back with its token, even
// while the host still believes the old link alive (a link that fails one
// way); a wrong or expired token, or a stranger's packets never move a seat.
#include <gtest/gtest.h>

#include "host/zv_fake_endpoint.hpp"
#include "host/zv_net_host.hpp"

namespace {
using P = ZVProtocol;
using Bench = ZVHostBench;

// A plain duel between a (seat 0) and b (seat 1), both keeping their seats
// alive with a PING every tick until told otherwise.
struct DuelCase : Bench {
    ZVPeerId a = 0, b = 0;
    ZVBytes token_a, token_b;

    DuelCase() {
        a = join();
        b = join();
        run_to(60);
        token_a = token_of(ep.take(a));
        token_b = token_of(ep.take(b));
    }
    // One tick with a PING from each of the given peers.
    void tick_with(std::initializer_list<ZVPeerId> alive) {
        for (ZVPeerId p : alive) ep.receive(p, P::encode_ping());
        run();
    }
    const ZVNetHost::Duel& duel() const { return *table(); }
};

TEST(NetHostResume, TheTableGreetsEachSeatWithItsOwnToken) {
    DuelCase c;
    ASSERT_NE(c.table(), nullptr);
    EXPECT_EQ(c.token_a.size(), P::TOKEN_SIZE);
    EXPECT_EQ(c.token_b.size(), P::TOKEN_SIZE);
    EXPECT_NE(c.token_a, c.token_b);
    EXPECT_EQ(c.duel().tokens, (std::vector<ZVBytes>{c.token_a, c.token_b}));
}

// The resuming JOIN arrives `after` ticks after b's last packet; up to
// TIMEOUT_TICKS the old link still counts as present.
struct ResumeTime {
    int64_t after;
    bool old_link_present;
};

class NetHostResumeTime : public ::testing::TestWithParam<ResumeTime> {};

TEST_P(NetHostResumeTime, TheSeatsTokenReplacesTheOldLinkPresentOrSilent) {
    DuelCase c;
    c.tick_with({c.a, c.b});
    for (int64_t k = 1; k < GetParam().after; ++k) c.tick_with({c.a});
    const ZVPeerId back = c.join(P::Lobby::DUEL, 0.0, "", 1, false, c.token_b);
    c.tick_with({c.a});
    const auto sent = c.ep.take(back);
    int64_t seat = -1;
    EXPECT_EQ(Bench::bye_of(sent), -1);
    EXPECT_EQ(c.host.stats().resumes_taken_over, GetParam().old_link_present ? 1 : 0);
    EXPECT_EQ(c.host.table_of(back, &seat), c.table());
    EXPECT_EQ(seat, 1);
    EXPECT_EQ(c.duel().peers[1], back);
    EXPECT_EQ(c.host.table_of(c.b), nullptr);
    EXPECT_TRUE(c.ep.was_disconnected(c.b));
    EXPECT_EQ(c.host.reconnections(), 1);
    EXPECT_EQ(c.duel().resumes, 1);
    const auto hellos = Bench::of_kind(sent, P::Kind::HELLO);
    ASSERT_EQ(hellos.size(), 1u);
    const auto hello = P::decode_hello(hellos[0].bytes);
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->player, 1);
    EXPECT_EQ(hello->token, c.token_b);
    EXPECT_EQ(hello->tick, c.duel().server->state().tick - 1) << "greeted before this tick's step";
    // The old connection's packets count for nothing now.
    const int64_t before = c.duel().server->applied_from_buffer();
    c.ep.receive(c.b, P::encode_input(c.duel().server->state().tick, std::vector<double>{0.1, -0.5}));
    c.tick_with({c.a, back});
    EXPECT_EQ(c.duel().server->applied_from_buffer(), before);
}

INSTANTIATE_TEST_SUITE_P(Silences, NetHostResumeTime,
                         ::testing::Values(ResumeTime{1, true}, ResumeTime{120, true}, ResumeTime{121, false},
                                           ResumeTime{2000, false}));

TEST(NetHostResume, ADroppedPlayerComesBackAndTheMatchGoesOn) {
    DuelCase c;
    c.tick_with({c.a, c.b});
    c.ep.drop(c.b);
    c.tick_with({c.a});
    const int64_t frozen = c.duel().server->state().tick;
    c.tick_with({c.a});
    EXPECT_TRUE(c.duel().server->paused());
    EXPECT_EQ(c.duel().server->state().tick, frozen);
    const ZVPeerId back = c.join(P::Lobby::DUEL, 0.0, "", 1, false, c.token_b);
    c.tick_with({c.a});
    EXPECT_EQ(c.duel().peers[1], back);
    EXPECT_FALSE(c.duel().server->paused());
    EXPECT_EQ(c.duel().server->state().tick, frozen + 1);
    EXPECT_EQ(c.duel().server->away_ticks(), 0);
}

TEST(NetHostResume, AWrongTokenJoinsAsANewcomer) {
    DuelCase c;
    c.tick_with({c.a, c.b});
    ZVBytes wrong = c.token_b;
    wrong[0] ^= 1;
    const ZVPeerId stranger = c.join(P::Lobby::DUEL, 0.0, "", 1, false, wrong);
    for (int i = 0; i < 200; ++i) c.tick_with({c.a});
    EXPECT_EQ(c.duel().peers, (std::vector<ZVPeerId>{c.a, c.b}));
    EXPECT_TRUE(c.host.duel_queue().has(stranger));
    EXPECT_EQ(c.host.reconnections(), 0);
}

TEST(NetHostResume, AnExpiredTokenJoinsAsANewcomer) {
    DuelCase c;
    c.tick_with({c.a, c.b});
    // b never comes back: the table is forfeited and closed, its tokens gone.
    while (!c.host.duels().empty()) c.tick_with({c.a});
    const ZVPeerId late = c.join(P::Lobby::DUEL, 0.0, "", 1, false, c.token_b);
    c.run();
    EXPECT_TRUE(c.host.duel_queue().has(late));
    EXPECT_EQ(c.host.table_of(late), nullptr);
    EXPECT_EQ(c.host.reconnections(), 0);
}

TEST(NetHostResume, AStrangersPacketsNeverCountForASeat) {
    DuelCase c;
    c.tick_with({c.a, c.b});
    const ZVPeerId stranger = c.ep.connect();
    const ZVPeerId queued = c.join();
    c.run();
    // b is silent; the others send everything a seated player would.
    const int64_t applied = c.duel().server->applied_from_buffer();
    for (int i = 0; i < 150; ++i) {
        const int64_t tick = c.duel().server->state().tick;
        for (ZVPeerId p : {stranger, queued}) {
            c.ep.receive(p, P::encode_input(tick + 1, std::vector<double>{0.0, 0.4, 0.0, 0.4}));
            c.ep.receive(p, P::encode_ping());
            c.ep.receive(p, P::encode_pick(static_cast<int64_t>(P::Pick::DRAFT), 0));
        }
        c.tick_with({c.a});
    }
    EXPECT_GT(c.duel().silence[1], ZVNetHost::TIMEOUT_TICKS);
    EXPECT_TRUE(c.duel().server->paused());
    EXPECT_EQ(c.duel().server->applied_from_buffer(), applied);
    EXPECT_EQ(c.duel().peers, (std::vector<ZVPeerId>{c.a, c.b}));
    // A player seated elsewhere cannot use another seat's token either.
    c.ep.receive(c.a, Bench::join_packet(P::Lobby::DUEL, "", 1, false, c.token_b));
    c.run();
    EXPECT_EQ(c.duel().peers, (std::vector<ZVPeerId>{c.a, c.b}));
    EXPECT_EQ(c.host.reconnections(), 0);
}
} // namespace
