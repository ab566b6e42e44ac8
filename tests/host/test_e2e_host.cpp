// The game host and its clients over real sockets on 127.0.0.1: the host
// service on ephemeral ports, stepped in the test's own loop together with
// client sessions whose mallets computer players steer. Matches end at the
// second goal so that every case runs in a fraction of a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_format.hpp"
#include "base/zv_json.hpp"
#include "base/zv_log.hpp"
#include "host/zv_dedicated.hpp"
#include "host/zv_host_service.hpp"
#include "host/zv_ladder_server.hpp"
#include "net/zv_enet_host.hpp"
#include "net/zv_net_client.hpp"
#include "net/zv_protocol.hpp"
#include "net/zv_session.hpp"
#include "net/zv_web_client.hpp"
#include "net/zv_web_gate.hpp"
#include "run/zv_content.hpp"
#include "run/zv_recorder.hpp"
#include "run/zv_run.hpp"
#include "run/zv_tuning_file.hpp"
#include "sim/zv_ai.hpp"
#include "sim/zv_state.hpp"
#include "support/zv_env_guard.hpp"
#include "support/zv_temp_dir.hpp"
#include "support/zv_test_text.hpp"

namespace {
using P = ZVProtocol;
using Lobby = ZVProtocol::Lobby;
using Link = ZVSession::Link;
using Outcome = ZVSession::Outcome;

// One client: its session and the computer player that steers it.
struct Player {
    // Null once a test has dropped the client; the Player itself stays in the list so that the
    // indices of the others do not move.
    std::unique_ptr<ZVSession> session;
    ZVAi ai;
    // The seat and the last tick the computer player was made for. -1 matches no seat, so the
    // first ready view creates one.
    int64_t ai_player = -1;
    int64_t ai_tick = -1;
    // The run_version last dealt with, so that one state of the run gets at most one pick however
    // often it is polled.
    int64_t picked_version = -1;
    int64_t picks = 0;
    bool paused = false;
    // Latched: it stays true after the opponent is back, so a test can check it later than the
    // moment itself.
    bool saw_wait = false;

    // Thinks on the view left by the previous poll, then hands the target to the session, whose
    // poll brings the next view. Picks come last, on the run and ladder state just received.
    void poll() {
        if (!session || paused) return;
        ZVSession& s = *session;
        ZVInput target;
        if (s.view.ready && s.view.state) {
            const ZVState& state = *s.view.state;
            // A tick lower than the last one seen means another match has begun: going from tick
            // 900 to 2 makes a fresh computer player, as does a change of seat. Otherwise it is
            // kept, with whatever it remembers between ticks.
            if (s.view.player != ai_player || state.tick < ai_tick) {
                ai_player = s.view.player;
                // The seed depends on the seat, 17 for seat 0 and 18 for seat 1, so opponents do
                // not start from the same one.
                ai = ZVAi::make(17 + ai_player, ai_player, level);
                // With four players the partner sits two seats further on: 0 with 2, and 1 with 3,
                // as (3 + 2) % 4 = 1.
                if (state.player_count() > 2) ai.partner = (ai_player + 2) % state.player_count();
            }
            ai_tick = state.tick;
            target = ai.think(state);
        }
        s.poll(target);
        if (s.is_waiting_for_opponent()) saw_wait = true;
        if (ranked) {
            _decide();
            return;
        }
        // Drafts: the first offer, at once, on this seat's turn.
        if (s.run_version != picked_version &&
            zvjson::integer(s.run, "phase", -1) == int64_t(ZVRun::Phase::DRAFT) &&
            zvjson::boolean(s.ladder, "my_turn", false)) {
            // Marked before sending, so that the polls until the host's answer do not send the
            // pick again. Unlike in _decide(), a version that allows no pick is left unmarked and
            // is looked at again on the next poll.
            picked_version = s.run_version;
            s.send_pick(P::Pick::DRAFT, 0);
            ++picks;
        }
    }
    // A dropped client counts as over, so all_over() can still become true after a test has reset
    // its session.
    bool over() const { return !session || session->link == Link::OVER; }

    int64_t level = 4;
    // Ranked: the chooser takes the first node and offer, leaves the shop and
    // acknowledges events, once per new RUN.
    bool ranked = false;
    // Table seats this player was introduced to, in order.
    std::vector<int64_t> seats_seen;

private:
    // Runs after each poll of a ranked player: notes the seat first, then makes at most one pick
    // for a new version of the run.
    void _decide() {
        ZVSession& s = *session;
        // Stores changes of seat, not polls: seats 0, 0, 1, 1 are kept as 0, 1. It comes before
        // the version check because a view can become ready without a new run.
        if (s.view.ready && (seats_seen.empty() || seats_seen.back() != s.view.player))
            seats_seen.push_back(s.view.player);
        if (s.run_version == picked_version) return;
        // The version is used up even when it is another seat's turn or the ladder is waiting. The
        // player then acts only once a newer version arrives.
        picked_version = s.run_version;
        if (!zvjson::boolean(s.ladder, "my_turn", false) || zvjson::boolean(s.ladder, "waiting", false))
            return;
        using Run = ZVRun::Phase;
        // A missing phase reads as -1 and ends in the default case, which returns before the pick
        // is counted.
        switch (static_cast<Run>(zvjson::integer(s.run, "phase", -1))) {
        case Run::CHOOSING:
            s.send_pick(P::Pick::NODE, 0);
            break;
        case Run::DRAFT:
            s.send_pick(P::Pick::DRAFT, 0);
            break;
        case Run::SHOP:
            s.send_pick(P::Pick::SHOP_LEAVE);
            break;
        case Run::EVENT:
            s.send_pick(P::Pick::EVENT);
            break;
        default:
            return;
        }
        ++picks;
    }
};

enum class Transport : int { ENET = 0, WEB = 1 };

// Host and clients share one thread and advance only through step(), so a test can look at both
// sides between steps without locking.
class E2eHost : public ::testing::Test {
protected:
    // Content, tuning and the ladder factory are set before the service starts, so they hold from
    // the first client on. Port 0 lets the system choose free ports, which join() then asks the
    // endpoint for.
    void SetUp() override {
        service.host().set_content(content);
        ZVTuning tuning = ZVTuningFile::load_default();
        tuning.goals_to_win = 2;
        service.host().set_tuning(tuning);
        service.host().set_ladder_factory(ZVLadderServer::factory(zv_test_text()));
        service.configure_replays(true, 0);
        ASSERT_TRUE(service.start(0));
        ASSERT_TRUE(service.open_web(0));
    }
    void TearDown() override {
        // The sessions go first, while the host's sockets are still open and the fixture's content
        // still exists.
        players.clear();
        service.stop();
    }

    // Adds a client and returns a reference that stays valid when more join: each Player has its
    // own heap allocation, and only the pointers move when the vector grows.
    Player& join(Transport transport, Lobby lobby = Lobby::DUEL, std::string_view room = "", int64_t wins = 1,
                 bool drafts = false, std::span<const uint8_t> token = {}) {
        auto player = std::make_unique<Player>();
        if (transport == Transport::WEB) {
            const int64_t port = service.endpoint().web_port();
            player->session =
                std::make_unique<ZVSession>(ZVFormat::sprintf("ws://127.0.0.1:%d/duel", port), content.supers,
                                            port, token, lobby, room, wins, drafts);
        } else {
            player->session = std::make_unique<ZVSession>(
                "127.0.0.1", content.supers, service.endpoint().port(), token, lobby, room, wins, drafts);
        }
        players.push_back(std::move(player));
        return *players.back();
    }

    // One host tick, then one tick of every client.
    void step() {
        // The host goes first, so what it sends in this step can already reach the clients' polls
        // in the same step.
        service.poll();
        for (auto& p : players) p->poll();
    }
    // Steps until done() or the limit; false at the limit.
    bool run_until(const std::function<bool()>& done, int64_t limit = 20000) {
        // The limit counts steps, not time, and nothing sleeps between them. The condition is
        // checked before each step and once more after the last.
        for (int64_t i = 0; i < limit; ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }
    bool all_over() const {
        for (const auto& p : players)
            if (!p->over()) return false;
        return true;
    }

    // The metadata of every stored replay, oldest first.
    static std::vector<ZVJson> replay_metadata() {
        std::vector<std::string> names;
        // With an error code, a replay folder that does not exist gives an empty list instead of
        // an exception.
        std::error_code ec;
        for (std::filesystem::directory_iterator it(ZVRecorder::folder(), ec), end; !ec && it != end;
             it.increment(ec))
            if (it->path().extension() == ZVRecorder::METADATA_EXT) names.push_back(it->path().string());
        // Directory order is unspecified. Sorting by path gives the oldest first as long as the
        // file names sort by age.
        std::sort(names.begin(), names.end());
        std::vector<ZVJson> out;
        // A file that cannot be read or parsed is left out, which shows up in the tests that count
        // the matches stored.
        for (const std::string& name : names)
            if (auto doc = ZVJsonIO::parse(ZVFiles::read_text(name).value_or(""))) out.push_back(*doc);
        return out;
    }

    ZVTempDir user;
    // Declared after the folder it points to and before the content and the service, so both are
    // built with the temporary user folder in place, and the variable is restored before the
    // folder goes.
    ZVEnvGuard user_env{"ZV_USER_DIR", user.path.c_str()};
    // The packaged content, shared by the host and its clients' predictions.
    const ZVContent content = ZVContent::load();
    ZVHostService service{ZVHostClock::system(), "127.0.0.1"};
    std::vector<std::unique_ptr<Player>> players;
};

struct PairCase {
    std::string name;
    Transport first, second;
};
// Found by GoogleTest through the argument's type; without it a failing case would be printed as
// bytes.
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class E2ePair : public E2eHost, public ::testing::WithParamInterface<PairCase> {};

TEST_P(E2ePair, TwoClientsArePairedAndPlayAMatchToItsEnd) {
    Player& a = join(GetParam().first);
    Player& b = join(GetParam().second);
    ASSERT_TRUE(run_until([&] { return all_over(); }));
    for (Player* p : {&a, &b}) {
        ZVSession& s = *p->session;
        EXPECT_EQ(s.outcome, Outcome::FINISHED);
        EXPECT_TRUE(s.reached);
        EXPECT_EQ(s.view.phase(), Phase::FINISHED);
        EXPECT_GT(s.view.agreed, 0);
    }
    // Different seats show that the two were paired with each other and did not get the same side.
    EXPECT_NE(a.session->view.player, b.session->view.player);
    EXPECT_EQ(service.host().duels_finished(), 1);
    EXPECT_TRUE(service.host().duels().empty());
    // The stored replay tells the same end as both clients saw.
    const std::vector<ZVJson> metas = replay_metadata();
    ASSERT_EQ(metas.size(), 1u);
    const ZVState& seen = *a.session->view.state;
    EXPECT_EQ(zvjson::integer(metas[0], "score0", -1), seen.score0);
    EXPECT_EQ(zvjson::integer(metas[0], "score1", -1), seen.score1);
    // The tuning ends a match at the second goal, so the higher score must be exactly 2.
    EXPECT_EQ(std::max(seen.score0, seen.score1), 2);
    EXPECT_EQ(zvjson::string(metas[0], "mode", ""), "en ligne");
    // -1 stands for nobody. The fallback is 0 on purpose: metadata without the field fails here
    // instead of passing.
    EXPECT_EQ(zvjson::integer(metas[0], "forfeited_by", 0), -1);
}

INSTANTIATE_TEST_SUITE_P(Transports, E2ePair,
                         ::testing::Values(PairCase{"enet", Transport::ENET, Transport::ENET},
                                           PairCase{"websocket", Transport::WEB, Transport::WEB},
                                           PairCase{"mixed", Transport::ENET, Transport::WEB}),
                         [](const auto& c) { return c.param.name; });

TEST_F(E2eHost, ADroppedClientResumesWithItsTokenAndTheMatchEnds) {
    Player& a = join(Transport::ENET);
    join(Transport::ENET);
    // Waits until the second client sees a match past tick 60, so that the drop hits a game in
    // progress and not its start.
    ASSERT_TRUE(run_until([&] {
        const ZVSession& s = *players[1]->session;
        return s.view.ready && s.view.state && s.view.state->tick > 60;
    }));
    // Copied before the session is destroyed, since the token is all the returning client has to
    // claim its seat.
    const ZVBytes token = players[1]->session->resume_token();
    const int64_t seat = players[1]->session->view.player;
    ASSERT_EQ(token.size(), P::TOKEN_SIZE);
    players[1]->session.reset(); // the transport goes away with it

    // The other player is told how long the seat is kept.
    ASSERT_TRUE(run_until([&] { return a.saw_wait; }, 600));
    // The countdown is in ticks, above 0 while the seat is kept and at most the full forfeit
    // delay.
    EXPECT_GT(a.session->opponent_back_in, 0);
    EXPECT_LE(a.session->opponent_back_in, ZVNetHost::FORFEIT_TICKS);

    // A new Player with the old token. The emptied one stays at index 1 and counts as over.
    Player& back = join(Transport::ENET, Lobby::DUEL, "", 1, false, token);
    ASSERT_TRUE(run_until([&] { return back.session->view.ready; }, 2000));
    // Same seat and same token: the host put the client back in its place rather than pairing it
    // anew.
    EXPECT_EQ(back.session->view.player, seat);
    EXPECT_EQ(back.session->resume_token(), token);
    EXPECT_EQ(service.host().reconnections(), 1);

    ASSERT_TRUE(run_until([&] { return all_over(); }));
    EXPECT_EQ(a.session->outcome, Outcome::FINISHED);
    EXPECT_EQ(back.session->outcome, Outcome::FINISHED);
    // The notice must be withdrawn once the opponent is back, not merely stop counting down.
    EXPECT_FALSE(a.session->is_waiting_for_opponent());
    const std::vector<ZVJson> metas = replay_metadata();
    ASSERT_EQ(metas.size(), 1u);
    EXPECT_EQ(zvjson::integer(metas[0], "resumes", 0), 1);
    EXPECT_EQ(zvjson::integer(metas[0], "forfeited_by", 0), -1);
}

TEST_F(E2eHost, ARoomSeriesWithDraftsEndsWithOneWinnerAndDraftedPowers) {
    // Two wins are needed, with drafts between matches. The second client types the room code in
    // lower case and over the other transport, and must still land in the same room.
    Player& a = join(Transport::ENET, Lobby::DUEL, "SRS234", 2, true);
    Player& b = join(Transport::WEB, Lobby::DUEL, "srs234", 2, true);
    ASSERT_TRUE(run_until(
        [&] { return a.session->outcome == Outcome::FINISHED && b.session->outcome == Outcome::FINISHED; },
        60000));
    // The two sides must end in opposite phases. A missing phase reads as -1 and fits neither
    // alternative.
    const int64_t won = int64_t(ZVRun::Phase::WON), lost = int64_t(ZVRun::Phase::LOST);
    const int64_t phase_a = zvjson::integer(a.session->run, "phase", -1);
    const int64_t phase_b = zvjson::integer(b.session->run, "phase", -1);
    EXPECT_TRUE((phase_a == won && phase_b == lost) || (phase_a == lost && phase_b == won));
    // The two fallbacks differ, -2 and -3, so a winner missing on both sides cannot pass as
    // agreement.
    const int64_t winner = zvjson::integer(a.session->ladder, "winner", -2);
    EXPECT_EQ(winner, zvjson::integer(b.session->ladder, "winner", -3));
    EXPECT_EQ(winner, phase_a == won ? a.session->seat : b.session->seat);
    // Two or three matches, a draft between each two, both seats picking.
    const std::vector<ZVJson> metas = replay_metadata();
    ASSERT_GE(metas.size(), 2u);
    ASSERT_LE(metas.size(), 3u);
    // First to two wins takes 2 matches at 2-0 or 3 at 2-1, with a draft after each match but the
    // last: 1 or 2 drafts.
    const size_t drafts = metas.size() - 1;
    EXPECT_EQ(static_cast<size_t>(a.picks), drafts);
    EXPECT_EQ(static_cast<size_t>(b.picks), drafts);
    for (Player* p : {&a, &b}) {
        const ZVJson* powers = zvjson::find(p->session->run, "powers");
        ASSERT_TRUE(powers && powers->is_array());
        // One power kept for each draft, so a pick that was sent but not applied is noticed.
        EXPECT_EQ(powers->size(), drafts);
    }
    // The clients can learn the result before the host clears the table, hence a few more steps.
    ASSERT_TRUE(run_until([&] { return service.host().duels().empty(); }, 10));
    // The whole series counts as one duel, though it stored several replays.
    EXPECT_EQ(service.host().duels_finished(), 1);
}

TEST_F(E2eHost, AWatcherFollowsARoomTableToItsEndAndIsThenTurnedAway) {
    Player& a = join(Transport::ENET, Lobby::DUEL, "VUE234");
    Player& b = join(Transport::ENET, Lobby::DUEL, "VUE234");
    // The room must have its table before the watcher asks for it; the last part of this test
    // shows that a room without one turns a watcher away.
    ASSERT_TRUE(run_until([&] { return !service.host().duels().empty(); }, 600));
    Player& watcher = join(Transport::WEB, Lobby::WATCH, "vue234");
    // all_over() would not do here, because the watcher's link stays open when the match ends.
    ASSERT_TRUE(run_until([&] { return a.over() && b.over(); }));
    EXPECT_EQ(a.session->outcome, Outcome::FINISHED);
    EXPECT_EQ(b.session->outcome, Outcome::FINISHED);
    ZVSession& w = *watcher.session;
    EXPECT_NE(w.link, Link::OVER); // a finished snapshot does not end a watcher's stay
    EXPECT_EQ(w.view.player, 0);
    EXPECT_GT(w.view.snapshots_received, 60);
    EXPECT_EQ(w.view.phase(), Phase::FINISHED);
    // The table is gone: the watcher's link times out, its new JOIN finds
    // nothing and is turned away.
    ASSERT_TRUE(run_until([&] { return watcher.over(); }, 2000));
    EXPECT_EQ(w.outcome, Outcome::REJECTED);
    // At least one retry was made before the refusal, so the rejection answers the new JOIN and
    // not the first one.
    EXPECT_GE(w.attempts, 1);
}

// Two teams of two race their runs through the first act and meet: every
// player is then introduced to the crossing at its own seat (team + 2 x rank),
// and the crossing is played to its end and stored.
constexpr int64_t LADDER_SEED = 20261230;

TEST_F(E2eHost, ATwoPerTeamLadderReachesItsFirstCrossingAndPlaysIt) {
    // A fixed ladder, played by strong players: the act's duels are won.
    service.host().reseed(LADDER_SEED);
    // Four clients are needed for two teams of two, mixed so that both transports take part.
    for (Transport t : {Transport::ENET, Transport::WEB, Transport::ENET, Transport::WEB}) {
        Player& p = join(t, Lobby::LADDER_DOUBLES);
        p.ranked = true;
        p.level = ZVAi::MAX_LEVEL;
    }
    // A player whose session ends early keeps this false, so the run reaches its limit and fails
    // instead of counting a deserted table as a crossing.
    auto crossed = [&] {
        for (const auto& p : players)
            if (p->over() || zvjson::integer(p->session->ladder, "crossings_played", 0) < 1) return false;
        return true;
    };
    ASSERT_TRUE(run_until(crossed, 100000)) << service.status();
    EXPECT_EQ(service.host().ladders_started(), 1);
    std::vector<int64_t> crossing_seats;
    for (const auto& p : players) {
        const ZVSession& s = *p->session;
        // In the ladder data "player" is the team, not the seat at a table; the seat follows from
        // team and rank together.
        const int64_t team = zvjson::integer(s.ladder, "player", -1);
        const int64_t rank = zvjson::integer(s.ladder, "rank", -1);
        ASSERT_TRUE(team == 0 || team == 1) << team;
        ASSERT_TRUE(rank == 0 || rank == 1) << rank;
        EXPECT_GT(p->picks, 0);
        // Its own duels from the team-0 seats, the crossing from its own.
        const int64_t own = ZVLadderServer::seat_for(team, rank);
        // Team 1, rank 1 plays its own duels from seat 2 and the crossing from 1 + 2 x 1 = 3. For
        // team 0 the two seats are the same, so the first entry already satisfies both checks.
        ASSERT_FALSE(p->seats_seen.empty());
        EXPECT_EQ(p->seats_seen.front(), ZVLadderServer::seat_for(0, rank));
        EXPECT_NE(std::find(p->seats_seen.begin(), p->seats_seen.end(), own), p->seats_seen.end());
        crossing_seats.push_back(own);
    }
    std::sort(crossing_seats.begin(), crossing_seats.end());
    // The four crossing seats are taken exactly once each; two clients with the same team and rank
    // would show here.
    EXPECT_EQ(crossing_seats, (std::vector<int64_t>{0, 1, 2, 3}));
    // The duels of the act are stored as well, so the crossing is picked out by its mode.
    int64_t crossings = 0;
    for (const ZVJson& meta : replay_metadata())
        if (zvjson::string(meta, "mode", "") == "croisement") ++crossings;
    EXPECT_EQ(crossings, 1);
}

// The whole dedicated host on a UDP port someone else holds: it says which
// level it serves on that port, cannot start, and the process would exit
// with status 1.
TEST(E2eDedicatedHost, APortAlreadyTakenEndsWithStatusOne) {
    ZVTempDir dir;
    ZVEnvGuard env("ZV_USER_DIR", dir.path.c_str());
    ZVLog::close();
    // The failure is expected, so its messages are kept off the test output. The setting is shared
    // by the whole process and is put back below.
    ZVLog::set_stderr(false);
    // Holds the port until the end of the test; port 0 above all avoids a clash with something
    // else on the machine.
    ZVEnetHost taken;
    ASSERT_TRUE(taken.open(0, "127.0.0.1")) << taken.error_text();
    const int64_t port = taken.port();
    // Called as a function, so the exit status comes back as a value and the test process goes on.
    const int status = zv_run_dedicated_host({"--serve", "--port", std::to_string(port), "--web"});
    const std::string log = ZVFiles::read_text(ZVLog::current_path()).value_or("");
    ZVLog::close();
    ZVLog::set_stderr(true);
    EXPECT_EQ(status, 1);
    EXPECT_NE(log.find(ZVFormat::sprintf(
                  "compatibilité 2 servie sur le port %d, les applis l'attendent sur 27070", port)),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(ZVFormat::sprintf("Impossible d'ouvrir le port %d : ", port)), std::string::npos)
        << log;
}

class E2eOutdated : public E2eHost, public ::testing::WithParamInterface<Transport> {};

TEST_P(E2eOutdated, AClientOfAnOlderLevelIsToldSoAndDisconnected) {
    // A valid JOIN with just its level changed, so nothing else in the packet can be the reason
    // for the refusal. The two offsets follow the packet's layout and must move with it.
    ZVBytes join_packet = P::encode_join();
    join_packet[22] = 1; // compatibility level 1, little-endian
    join_packet[23] = 0;
    // Both clients are declared, but only the one for the parameter's transport connects; the
    // other stays idle.
    ZVNetClient native;
    ZVWebClient web;
    const bool on_web = GetParam() == Transport::WEB;
    if (on_web)
        ASSERT_TRUE(web.connect_to("127.0.0.1", service.endpoint().web_port()));
    else
        ASSERT_TRUE(native.connect_to("127.0.0.1", service.endpoint().port()));
    bool sent = false, was_connected = false;
    std::optional<ZVByePacket> bye;
    for (int i = 0; i < 5000; ++i) {
        service.poll();
        // Polls just the chosen client. Packets that do not decode as a BYE are passed over.
        for (const ZVBytes& packet : on_web ? web.poll() : native.poll())
            if (auto b = P::decode_bye(packet)) bye = b;
        // Read after the poll, which is what updates it. The JOIN then goes out once, on the first
        // pass that finds the link up.
        const bool connected = on_web ? web.connected : native.connected;
        if (connected && !sent) {
            if (on_web)
                web.send(join_packet);
            else
                native.send(join_packet);
            sent = was_connected = true;
        }
        // Both are needed: the reason must arrive before the link closes, and the host must close
        // it.
        if (bye && !connected) break;
    }
    // Without this, a client that had never connected would satisfy the check for being
    // disconnected.
    ASSERT_TRUE(was_connected);
    ASSERT_TRUE(bye);
    EXPECT_EQ(bye->reason, int64_t(P::Bye::OUTDATED));
    EXPECT_FALSE(on_web ? web.connected : native.connected);
    // The outdated client must leave no trace, neither waiting in the queue nor seated at a table.
    EXPECT_TRUE(service.host().duel_queue().size() == 0 && service.host().duels().empty());
}

INSTANTIATE_TEST_SUITE_P(Transports, E2eOutdated, ::testing::Values(Transport::ENET, Transport::WEB),
                         [](const auto& c) { return c.param == Transport::WEB ? "websocket" : "enet"; });

// A browser-style client whose host has nothing to say (a draft, a queue)
// still gets each message through at once, not after a delayed
// acknowledgement.
TEST(E2eWebLink, EachMessageReachesASilentGateOnItsNextPoll) {
    ZVWebGate gate;
    ASSERT_TRUE(gate.start(0, "127.0.0.1"));
    ZVWebClient client;
    ASSERT_TRUE(client.connect_to("127.0.0.1", gate.port()));
    int64_t sent = 0, received = 0, worst_lag = 0;
    for (int i = 0; i < 2000 && sent < 50; ++i) {
        // The gate is polled before the client sends, so a message sent in one pass is due in the
        // next one.
        for (const ZVNetEvent& e : gate.poll())
            if (e.type == ZVNetEvent::Type::RECEIVE) ++received;
        // With prompt delivery a message counted in one pass is received at the start of the next,
        // so the lag is 0. Up to 2 is tolerated; messages held back for an acknowledgement would
        // pile up beyond that.
        worst_lag = std::max(worst_lag, sent - received);
        client.poll();
        if (client.connected) {
            client.send(P::encode_ping());
            ++sent;
        }
    }
    // Checked first, because a client that never connected would leave the lag at 0.
    ASSERT_EQ(sent, 50);
    EXPECT_LE(worst_lag, 2);
}

} // namespace
