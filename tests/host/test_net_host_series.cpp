// Private-room series: matches one after another, timed draft turns between
// them, the series RUN each seat sees, and the end of the series.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "host/zv_fake_endpoint.hpp"
#include "host/zv_net_host.hpp"
#include "run/zv_recorder.hpp"

namespace {
using P = ZVProtocol;
using Bench = ZVHostBench;
using RunPhase = ZVRun::Phase;

// Where seat s should aim to drive the puck into the goal at goal_y.
ZVInput striker(const ZVState& s, int64_t seat, double goal_y) {
    const double px = s.puck_x, py = s.puck_y;
    const double mx = s.mallets[static_cast<size_t>(4 * seat)];
    const double my = s.mallets[static_cast<size_t>(4 * seat + 1)];
    double dx = 0.03 - px, dy = goal_y - py;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len > 1e-9) {
        dx /= len;
        dy /= len;
    }
    const double reach = s.tuning->mallet_r + s.tuning->puck_r;
    // Behind the puck (seen from the goal): drive through it; otherwise get
    // behind it first.
    if ((mx - px) * dx + (my - py) * dy < -0.5 * reach) return ZVInput::make(px + dx * 0.3, py + dy * 0.3);
    return ZVInput::make(px - dx * (reach + 0.08), py - dy * (reach + 0.08));
}

// The loser parks at the side of its half and only pushes the puck on into
// its own goal when the puck is on its side.
ZVInput out_of_the_way(const ZVState& s, int64_t seat, double own_goal_y) {
    const bool mine = (s.puck_y > 0) == (own_goal_y > 0);
    if (mine && std::fabs(s.puck_y) > 0.15) return striker(s, seat, own_goal_y);
    return ZVInput::make(s.tuning->half_w * 0.85, own_goal_y * 0.5);
}

// Two players of a private-room series; the match in progress can be played
// to a chosen winner: both seats drive the puck into the loser's goal.
struct SeriesCase : Bench {
    ZVPeerId a = 0, b = 0;
    ZVBytes token_a, token_b;

    SeriesCase(int64_t target_wins, bool drafts) : Bench(1) {
        host.configure_replays(true);
        a = join(P::Lobby::DUEL, 0.0, "SER2ES", target_wins, drafts);
        b = join(P::Lobby::DUEL, 0.0, "SER2ES", 1, false);
        run();
        token_a = token_of(ep.take(a));
        token_b = token_of(ep.take(b));
    }
    const ZVNetHost::Duel& duel() const { return *table(); }
    ZVPeerId peer(int64_t seat) const { return seat == 0 ? a : b; }

    void tick_with_pings() {
        ep.receive(a, P::encode_ping());
        ep.receive(b, P::encode_ping());
        run();
    }
    // Plays the current match until it ends; false if it does not within
    // the limit.
    bool play_match(int64_t winner) {
        const ZVMatchServer* server = duel().server.get();
        const double goal_y = winner == 0 ? server->state().tuning->half_h : -server->state().tuning->half_h;
        for (int i = 0; i < 20000; ++i) {
            const ZVState& s = server->state();
            for (int64_t seat = 0; seat < 2; ++seat) {
                const ZVInput t = seat == winner ? striker(s, seat, goal_y) : out_of_the_way(s, seat, goal_y);
                ep.receive(peer(seat), P::encode_input(s.tick, std::vector<double>{t.x, t.y}));
            }
            run();
            if (host.duels().empty() || duel().server.get() != server || duel().drafting() ||
                duel().series_phase == ZVNetHost::SeriesPhase::OVER)
                return true;
        }
        return false;
    }
};

// The RUN a seat last received, with its two members.
struct SeriesView {
    ZVJson run, ladder;
    int64_t channel = -1;
};
std::optional<SeriesView> last_view(const std::vector<Bench::Sent>& sent) {
    std::optional<SeriesView> view;
    for (const auto& s : Bench::of_kind(sent, P::Kind::RUN))
        if (auto r = P::decode_run(s.bytes)) view = SeriesView{(*r)["run"], (*r)["ladder"], s.channel};
    return view;
}

std::vector<std::string> ids(const std::vector<ZVPower>& powers) {
    std::vector<std::string> out;
    for (const ZVPower& p : powers) out.push_back(p.id);
    return out;
}

TEST(NetHostSeries, ABestOfThreeWithDraftsRunsToItsEnd) {
    SeriesCase c(2, true);
    const ZVPeerId watcher = c.join(P::Lobby::WATCH, 0.0, "SER2ES");
    c.run();
    ASSERT_EQ(c.duel().watchers, std::vector<ZVPeerId>{watcher});
    c.ep.clear_outbox();

    // Match one goes to seat 0: a draft follows, the loser picks first.
    ASSERT_TRUE(c.play_match(0));
    ASSERT_TRUE(c.duel().drafting());
    EXPECT_EQ(c.duel().series_wins, (std::vector<int64_t>{1, 0}));
    EXPECT_EQ(c.duel().draft_turn, 1);
    auto to_a = last_view(c.ep.take(c.a));
    auto to_b = last_view(c.ep.take(c.b));
    ASSERT_TRUE(to_a && to_b);
    EXPECT_EQ(to_b->channel, ZVHostEndpoint::CHANNEL_SURE);
    EXPECT_EQ(to_b->run["phase"], static_cast<int64_t>(RunPhase::DRAFT));
    EXPECT_EQ(to_b->ladder["phase"], static_cast<int64_t>(RunPhase::DRAFT));
    EXPECT_EQ(to_b->ladder["my_turn"], true);
    EXPECT_EQ(to_a->ladder["my_turn"], false);
    EXPECT_EQ(to_b->ladder["time_left"], 10);
    EXPECT_EQ(to_b->ladder["points"], ZVJson::array({1, 0}));
    EXPECT_EQ(to_b->ladder["winner"], -1);
    EXPECT_EQ(to_b->ladder["series"], true);
    EXPECT_EQ(to_b->ladder["player"], 1);
    EXPECT_EQ(to_b->ladder["table_seat"], 1);
    EXPECT_FALSE(to_b->ladder.contains("token"));
    EXPECT_EQ(to_b->run["offered_powers"].size(), 3u);
    EXPECT_EQ(to_b->run["offered_powers"], ZVJson(ids(c.duel().draft_options[1])));
    EXPECT_EQ(to_a->run["offered_powers"], ZVJson(ids(c.duel().draft_options[0])));
    EXPECT_EQ(to_b->run["gold"], 0);

    // Out of turn: seat 0 is shown the draft again, nothing changes.
    c.ep.receive(c.a, P::encode_pick(static_cast<int64_t>(P::Pick::DRAFT), 1));
    c.tick_with_pings();
    auto again = last_view(c.ep.take(c.a));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->channel, ZVHostEndpoint::CHANNEL_SURE);
    EXPECT_EQ(again->ladder["my_turn"], false);
    EXPECT_EQ(c.duel().draft_picks, (std::vector<int64_t>{-1, -1}));
    EXPECT_EQ(c.duel().draft_turn, 1);

    // Seat 1 lets its clock run out: once-a-second countdowns, then its
    // first offer is taken and the turn passes.
    const std::vector<ZVPower> offers1 = c.duel().draft_options[1];
    std::vector<int64_t> countdown;
    while (c.duel().draft_turn == 1) {
        c.tick_with_pings();
        for (const auto& s : Bench::of_kind(c.ep.take(c.b), P::Kind::RUN))
            if (s.channel == ZVHostEndpoint::CHANNEL_FAST)
                countdown.push_back(zvjson::integer((*P::decode_run(s.bytes))["ladder"], "time_left", -1));
    }
    EXPECT_EQ(countdown, (std::vector<int64_t>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(c.duel().draft_picks, (std::vector<int64_t>{-1, 0}));
    EXPECT_EQ(c.duel().draft_timer, ZVNetHost::DRAFT_TURN_TICKS);
    to_a = last_view(c.ep.take(c.a));
    ASSERT_TRUE(to_a);
    EXPECT_EQ(to_a->ladder["my_turn"], true);

    // Seat 0 picks its third offer: the next match carries both powers.
    const std::vector<ZVPower> offers0 = c.duel().draft_options[0];
    const ZVMatchServer* first = c.duel().server.get();
    c.ep.receive(c.a, P::encode_pick(static_cast<int64_t>(P::Pick::DRAFT), 2));
    c.run();
    ASSERT_NE(c.duel().server.get(), first);
    EXPECT_EQ(c.duel().series_phase, ZVNetHost::SeriesPhase::MATCH);
    EXPECT_EQ(ids(c.duel().series_powers[0]), std::vector<std::string>{offers0[2].id});
    EXPECT_EQ(ids(c.duel().series_powers[1]), std::vector<std::string>{offers1[0].id});
    const auto start_b = c.ep.take(c.b);
    ASSERT_GE(start_b.size(), 3u);
    EXPECT_EQ(Bench::kinds(std::vector<Bench::Sent>(start_b.begin(), start_b.begin() + 3)),
              (std::vector<int64_t>{static_cast<int64_t>(P::Kind::RUN), static_cast<int64_t>(P::Kind::HELLO),
                                    static_cast<int64_t>(P::Kind::SNAPSHOT)}));
    EXPECT_EQ(P::decode_hello(start_b[1].bytes)->token, c.token_b);
    to_b = last_view(start_b);
    EXPECT_EQ(to_b->run["phase"], static_cast<int64_t>(RunPhase::DUEL));
    EXPECT_EQ(to_b->run["powers"], ZVJson::array({offers1[0].id}));
    EXPECT_EQ(to_b->run["foe_powers"], ZVJson::array({offers0[2].id}));
    EXPECT_EQ(to_b->run["offered_powers"], ZVJson::array());
    EXPECT_EQ(to_b->ladder["my_turn"], true);
    // The watcher is greeted again, from seat 0.
    const auto seen = Bench::of_kind(c.ep.take(watcher), P::Kind::HELLO);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(P::decode_hello(seen[0].bytes)->player, 0);
    EXPECT_EQ(P::decode_hello(seen[0].bytes)->seed, c.duel().server->seed_value());

    // Match two goes to seat 1; seat 0 lost, so it picks first. Offers
    // never repeat what a seat already drafted.
    ASSERT_TRUE(c.play_match(1));
    ASSERT_TRUE(c.duel().drafting());
    EXPECT_EQ(c.duel().draft_turn, 0);
    for (const ZVPower& p : c.duel().draft_options[0]) EXPECT_NE(p.id, offers0[2].id);
    for (const ZVPower& p : c.duel().draft_options[1]) EXPECT_NE(p.id, offers1[0].id);
    c.ep.receive(c.a, P::encode_pick(static_cast<int64_t>(P::Pick::DRAFT), 1));
    c.tick_with_pings();
    c.ep.receive(c.b, P::encode_pick(static_cast<int64_t>(P::Pick::DRAFT), 7));
    c.tick_with_pings();
    EXPECT_EQ(c.duel().series_powers[0].size(), 2u);
    EXPECT_EQ(c.duel().series_powers[1].size(), 1u) << "an index beyond the offers adds nothing";
    c.ep.clear_outbox();

    // Match three goes to seat 1: it takes the series.
    ASSERT_TRUE(c.play_match(1));
    EXPECT_TRUE(c.host.duels().empty()) << "closed on the tick the series ended";
    to_a = last_view(c.ep.take(c.a));
    to_b = last_view(c.ep.take(c.b));
    ASSERT_TRUE(to_a && to_b);
    EXPECT_EQ(to_b->run["phase"], static_cast<int64_t>(RunPhase::WON));
    EXPECT_EQ(to_a->run["phase"], static_cast<int64_t>(RunPhase::LOST));
    EXPECT_EQ(to_b->ladder["winner"], 1);
    EXPECT_EQ(to_a->ladder["winner"], 1);
    EXPECT_EQ(to_a->ladder["points"], ZVJson::array({1, 2}));
    EXPECT_EQ(to_b->channel, ZVHostEndpoint::CHANNEL_SURE);
    EXPECT_TRUE(c.ep.was_disconnected(c.a));
    EXPECT_FALSE(c.ep.was_disconnected(watcher));
    EXPECT_EQ(c.host.duels_finished(), 1);
    EXPECT_EQ(c.host.forfeits(), 0);
    EXPECT_EQ(ZVRecorder::prune(1, ZVRecorder::KIND_ONLINE), 2) << "one replay per match";
}

TEST(NetHostSeries, ASingleWinSeriesEndsAfterItsFirstMatchEvenWithDrafts) {
    SeriesCase c(1, true);
    EXPECT_TRUE(c.duel().is_series());
    ASSERT_TRUE(c.play_match(1));
    EXPECT_TRUE(c.host.duels().empty());
    const auto to_b = last_view(c.ep.take(c.b));
    ASSERT_TRUE(to_b);
    EXPECT_EQ(to_b->run["phase"], static_cast<int64_t>(RunPhase::WON));
}

TEST(NetHostSeries, WithoutDraftsTheNextMatchStartsAtOnce) {
    SeriesCase c(3, false);
    ASSERT_TRUE(c.play_match(0));
    EXPECT_EQ(c.duel().series_phase, ZVNetHost::SeriesPhase::MATCH);
    EXPECT_EQ(c.duel().series_wins, (std::vector<int64_t>{1, 0}));
    EXPECT_TRUE(c.duel().series_powers[0].empty());
}

TEST(NetHostSeries, ADraftPausesWhileASeatIsAwayAndIsForfeitedAfter45Seconds) {
    SeriesCase c(2, true);
    ASSERT_TRUE(c.play_match(0));
    ASSERT_TRUE(c.duel().drafting());
    c.ep.drop(c.b);
    c.ep.clear_outbox();
    int64_t ticks = 0;
    while (!c.host.duels().empty() && ticks < 4000) {
        if (ticks == 1000) {
            EXPECT_EQ(c.duel().draft_timer, ZVNetHost::DRAFT_TURN_TICKS) << "the clock waits";
        }
        c.ep.receive(c.a, P::encode_ping());
        c.run();
        ++ticks;
    }
    EXPECT_EQ(ticks, 2701);
    const auto sent = c.ep.take(c.a);
    EXPECT_EQ(Bench::bye_of(sent), static_cast<int64_t>(P::Bye::OPPONENT_LEFT));
    EXPECT_FALSE(last_view(sent)) << "no RUN follows a forfeit";
    EXPECT_EQ(c.host.forfeits(), 1);
}

TEST(NetHostSeries, AResumeDuringADraftIsGreetedWithTheDraft) {
    SeriesCase c(2, true);
    ASSERT_TRUE(c.play_match(0));
    c.ep.drop(c.b);
    c.tick_with_pings();
    const ZVPeerId back = c.join(P::Lobby::DUEL, 0.0, "", 1, false, c.token_b);
    c.run();
    const auto sent = c.ep.take(back);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].kind(), static_cast<int64_t>(P::Kind::RUN));
    EXPECT_EQ(sent[1].kind(), static_cast<int64_t>(P::Kind::HELLO));
    const auto view = last_view(sent);
    EXPECT_EQ(view->run["phase"], static_cast<int64_t>(RunPhase::DRAFT));
    EXPECT_EQ(view->ladder["token"], ZVNetHost::token_text(c.token_b));
    EXPECT_EQ(view->ladder["my_turn"], true);
}
// Out-of-turn PICKs are answered once a turn: a seat that keeps sending them
// is shown where the draft stands once, and the draft goes on unchanged.
TEST(NetHostSeries, OutOfTurnPicksAreAnsweredOnceATurn) {
    SeriesCase c(2, true);
    ASSERT_TRUE(c.play_match(0));
    ASSERT_TRUE(c.duel().drafting());
    ASSERT_EQ(c.duel().draft_turn, 1);
    c.ep.clear_outbox();
    const ZVBytes pick = P::encode_pick(static_cast<int64_t>(P::Pick::DRAFT), 2);
    // Sure RUNs sent to a peer; the once-a-second countdowns go unreliably.
    auto sure_runs = [&](ZVPeerId peer) {
        size_t n = 0;
        for (const auto& s : Bench::of_kind(c.ep.take(peer), P::Kind::RUN))
            if (s.channel == ZVHostEndpoint::CHANNEL_SURE) ++n;
        return n;
    };
    // Seat 0 waits for seat 1 and keeps picking.
    for (int t = 0; t < 50; ++t) {
        for (int k = 0; k < 20; ++k) c.ep.receive(c.a, pick);
        c.tick_with_pings();
    }
    EXPECT_EQ(sure_runs(c.a), 1u);
    EXPECT_EQ(c.duel().draft_picks, (std::vector<int64_t>{-1, -1}));
    EXPECT_EQ(c.duel().draft_turn, 1);

    // Seat 1 picks: the turn passes, and now seat 1 is the one out of turn,
    // answered once in its turn; seat 0 still picks normally.
    c.ep.receive(c.b, P::encode_pick(static_cast<int64_t>(P::Pick::DRAFT), 1));
    c.tick_with_pings();
    ASSERT_EQ(c.duel().draft_turn, 0);
    c.ep.clear_outbox();
    for (int t = 0; t < 50; ++t) {
        for (int k = 0; k < 20; ++k) c.ep.receive(c.b, pick);
        c.tick_with_pings();
    }
    EXPECT_EQ(sure_runs(c.b), 1u);
    EXPECT_EQ(c.duel().draft_picks, (std::vector<int64_t>{-1, 1}));
    c.ep.receive(c.a, P::encode_pick(static_cast<int64_t>(P::Pick::DRAFT), 0));
    c.tick_with_pings();
    EXPECT_EQ(c.duel().series_phase, ZVNetHost::SeriesPhase::MATCH);
    EXPECT_EQ(c.duel().series_powers[0].size(), 1u);
    EXPECT_EQ(c.duel().series_powers[1].size(), 1u);
}
} // namespace
