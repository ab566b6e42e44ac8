// The client session against a small scripted host on 127.0.0.1 (ephemeral
// ports), over ENet and over the web gate. Time is the session's own: ticks
// run only when a poll is given frame time, so timeouts are counted in polls;
// wall-clock waits are only the few milliseconds the loopback needs.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/zv_command_line.hpp"
#include "net/zv_enet_host.hpp"
#include "net/zv_protocol.hpp"
#include "net/zv_session.hpp"
#include "net/zv_web_gate.hpp"
#include "sim/zv_side.hpp"
#include "sim/zv_state.hpp"
#include "sim/zv_tuning.hpp"

namespace {
using Bytes = std::vector<uint8_t>;
using Kind = ZVProtocol::Kind;
using Lobby = ZVProtocol::Lobby;
using Link = ZVSession::Link;
using Outcome = ZVSession::Outcome;
using Type = ZVNetEvent::Type;

// A poll given exactly this much frame time runs one tick, and a poll given 0.0 runs none. The
// tests count on both to place timeouts to the tick.
constexpr double DT = ZVConfig::DT;
// The two coordinates differ in size and sign, so an INPUT with x and y swapped would fail its
// check.
const ZVInput TARGET{0.125, -0.5};
// The same bytes as the text "0102030405060708" that ranked RUN packets carry, so a token read
// from JSON can be compared with one from a HELLO.
const Bytes TOKEN_A{1, 2, 3, 4, 5, 6, 7, 8};
const Bytes TOKEN_B{9, 9, 8, 8, 7, 7, 6, 6};

// Records what reaches it; answers only what the test sends.
class ScriptedHost {
public:
    // Keeps only a reference, so the endpoint must outlive this object. It may be the ENet host or
    // the web gate, since only the shared interface is used.
    explicit ScriptedHost(ZVHostEndpoint& endpoint) : _endpoint(endpoint) {}

    // Both lists, like the received packets, grow in order of arrival until a test clears them.
    // That is why gone[0] can be read as the first peer to leave.
    std::vector<ZVPeerId> connected, gone;
    std::vector<ZVNetEvent> received;

    // Takes whatever the endpoint has at the moment and returns without waiting, so callers have
    // to repeat it until the expected packet shows up.
    void pump() {
        std::vector<ZVNetEvent> events;
        _endpoint.poll(events);
        for (auto& e : events) {
            if (e.type == Type::CONNECT)
                connected.push_back(e.peer);
            else if (e.type == Type::DISCONNECT)
                gone.push_back(e.peer);
            else
                received.push_back(std::move(e));
        }
    }
    // Peer 0 stands for every peer, which works because tests treat 0 as "no peer". The result
    // holds copies in order of arrival, so it stays valid while later pumps add to the received
    // list.
    std::vector<ZVNetEvent> of(Kind kind, ZVPeerId peer = 0) const {
        std::vector<ZVNetEvent> out;
        for (const auto& e : received)
            if (ZVProtocol::kind_of(e.bytes) == static_cast<int64_t>(kind) && (peer == 0 || e.peer == peer))
                out.push_back(e);
        return out;
    }
    size_t count(Kind kind) const { return of(kind).size(); }
    // The flush belongs to the send: a test can queue several packets in a row and then go
    // straight to polling the session.
    void sure(ZVPeerId peer, const Bytes& packet) {
        _endpoint.send_sure(peer, packet);
        _endpoint.flush();
    }
    void fast(ZVPeerId peer, const Bytes& packet) {
        _endpoint.send_fast(peer, packet);
        _endpoint.flush();
    }

private:
    ZVHostEndpoint& _endpoint;
};

// Polls both without frame time until done (2 s at most).
bool settle_on(ScriptedHost& host, ZVSession& session, const std::function<bool()>& done) {
    // The steady clock does not jump when the system time is set, so the limit holds whatever
    // happens to the wall clock.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        // Zero frame time moves packets without running a tick. However long the loopback takes,
        // silence, retries and INPUT counts stand still, and a test can wait here in the middle of
        // an exact tick count.
        session.poll(TARGET, 0.0);
        host.pump();
        // Asked only after a full round, so even a condition that already holds costs one poll of
        // each side. Conditions that count packets must allow for what that round brings in.
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The tick comes second here but near the end in the encoder, so take care when adding arguments.
// The number of sides sent is the number of seats: 2 for a duel, 4 for doubles.
Bytes hello(int64_t player, int64_t tick, const Bytes& token, int64_t seats = 2, const ZVTuning& tuning = {},
            int64_t seed = 1234) {
    std::vector<ZVSide> sides(static_cast<size_t>(seats));
    return ZVProtocol::encode_hello_all(player, seed, tuning, sides, tick, token);
}

// The state is given a pointer to the local tuning, so it has to be encoded before this function
// returns; handing out the state itself would leave that pointer dangling.
Bytes snapshot_at(int64_t tick, Phase phase = Phase::PLAY, int64_t seats = 2, int64_t lead = 5) {
    ZVTuning tuning;
    ZVState state = ZVState::create(1234, ZVSuperTable::empty(), &tuning, seats);
    state.tick = tick;
    state.phase = phase;
    // A finished phase comes with a winning score, so the snapshot describes a match that could
    // really have ended.
    if (phase == Phase::FINISHED) state.score0 = tuning.goals_to_win;
    return ZVProtocol::encode_snapshot(state, lead);
}

Bytes run_packet(const ZVJson& run, const ZVJson& ladder) { return ZVProtocol::encode_run(run, ladder); }

// Both sides of a session and its host, the session given no frame time.
class SessionTest : public ::testing::Test {
protected:
    // Must be declared before the host, which binds a reference to it: members are built in this
    // order and destroyed in reverse.
    ZVEnetHost endpoint;
    ScriptedHost host{endpoint};

    void SetUp() override { ASSERT_TRUE(endpoint.open(0, "127.0.0.1")) << endpoint.error_text(); }

    std::unique_ptr<ZVSession> dial(Lobby lobby = Lobby::DUEL, std::string_view room = "", int64_t wins = 1,
                                    bool drafts = false, const Bytes& token = {}) {
        return std::make_unique<ZVSession>("127.0.0.1", ZVSuperTable::empty(), endpoint.port(), token, lobby,
                                           room, wins, drafts);
    }

    bool settle(ZVSession& session, const std::function<bool()>& done) {
        return settle_on(host, session, done);
    }
    // Ticks driven one poll each, the host pumped between.
    void ticks(ZVSession& session, int64_t n) {
        // One poll per tick matters because a single poll runs at most MAX_TICKS_PER_POLL ticks.
        // Handing over n * DT at once would fall short for a large n.
        for (int64_t i = 0; i < n; ++i) {
            session.poll(TARGET, DT);
            host.pump();
        }
    }
    // The peer whose n-th JOIN arrived.
    ZVPeerId joined(ZVSession& session, size_t n = 1) {
        // Counts JOINs from all peers since the received list was last cleared. A test that
        // re-dials asks for n = 2, while a loop over cases either clears the list or raises n.
        bool ok = settle(session, [&] { return host.count(Kind::JOIN) >= n; });
        // A function that returns a value cannot use ASSERT, so the failure is recorded here and
        // the caller gets 0 instead of an index past the end.
        EXPECT_TRUE(ok) << "no JOIN";
        return ok ? host.of(Kind::JOIN)[n - 1].peer : 0;
    }
    // Lets in-flight packets land, then says whether the count is still n.
    bool stays(ZVSession& session, Kind kind, size_t n) {
        // The result is ignored on purpose, as the comparison at the end also catches too few
        // packets. With n = 0 this returns after one round, and the five rounds below give an
        // unwanted packet time to arrive.
        settle(session, [&] { return host.count(kind) >= n; });
        for (int i = 0; i < 5; ++i) {
            session.poll(TARGET, 0.0);
            host.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Exact equality catches a surplus as well as a shortfall, which waiting for "at least n"
        // alone would miss.
        return host.count(kind) == n;
    }
};

// ---------------------------------------------------------------------------
// JOIN

TEST_F(SessionTest, JoinCarriesWhatTheClientAsksForOnceOnTheFastChannel) {
    struct Case {
        Lobby lobby;
        const char* room;
        int64_t wins;
        bool drafts;
        Bytes token;
        const char* sent_room;
    };
    // Room codes are upper-cased, stripped and cut to six characters: "ab-c0d1ef" loses the dash,
    // the 0 and the 1 and becomes ABCDEF, while "k7m2pqrs" keeps its 7 and 2 but loses its last
    // two letters.
    const Case cases[] = {
        {Lobby::DUEL, "", 1, false, {}, ""},
        {Lobby::DOUBLES, "", 1, false, {}, ""},
        {Lobby::DUEL, "ab-c0d1ef", 3, true, {}, "ABCDEF"},
        {Lobby::WATCH, "k7m2pqrs", 1, false, {}, "K7M2PQ"},
        {Lobby::LADDER, "", 1, false, TOKEN_A, ""},
        {Lobby::LADDER_DOUBLES, "", 1, false, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.lobby));
        // Without this, the JOIN of the previous case would satisfy joined() at once and its peer
        // would be taken for the new one.
        host.received.clear();
        auto session = dial(c.lobby, c.room, c.wins, c.drafts, c.token);
        // Checked before the first poll: the constructor itself cleans the room code, and the JOIN
        // later carries that cleaned form.
        EXPECT_EQ(session->room, c.sent_room);
        EXPECT_EQ(session->link, Link::CONNECTING);
        ZVPeerId peer = joined(*session);
        ASSERT_NE(peer, 0);
        // Has to be a copy, because of() returns a temporary vector that is gone at the end of
        // this statement.
        const ZVNetEvent event = host.of(Kind::JOIN)[0];
        EXPECT_EQ(event.channel, ZVHostEndpoint::CHANNEL_FAST);
        auto join = ZVProtocol::decode_join(event.bytes);
        ASSERT_TRUE(join);
        EXPECT_EQ(join->token, c.token);
        EXPECT_EQ(join->lobby, static_cast<int64_t>(c.lobby));
        EXPECT_EQ(join->room, c.sent_room);
        EXPECT_EQ(join->target_wins, c.wins);
        EXPECT_EQ(join->draft_bonus, c.drafts);
        EXPECT_EQ(join->compat, ZVProtocol::COMPAT);
        EXPECT_TRUE(session->join_sent());
        // Ticks and polls on the same connection never repeat it.
        ticks(*session, 10);
        EXPECT_TRUE(stays(*session, Kind::JOIN, 1));
        // Sending a JOIN is not enough: the host has been connected all along but has answered
        // nothing.
        EXPECT_FALSE(session->reached);
    }
}

// ---------------------------------------------------------------------------
// HELLO, INPUT, SNAPSHOT, WAIT

TEST_F(SessionTest, HelloSeatsThePredictingClientAndAnInputLeavesEveryTick) {
    auto session = dial();
    ZVPeerId peer = joined(*session);
    EXPECT_FALSE(session->view.ready);
    host.sure(peer, hello(1, 50, TOKEN_A));
    ASSERT_TRUE(settle(*session, [&] { return session->view.ready; }));
    EXPECT_EQ(session->link, Link::PLAYING);
    EXPECT_TRUE(session->reached);
    // The HELLO that ends CONNECTING is an arrival, not a resume. Only one that ends LOST adds to
    // this count.
    EXPECT_EQ(session->resumes, 0);
    EXPECT_EQ(session->view.player, 1);
    ASSERT_TRUE(session->view.state);
    EXPECT_EQ(session->view.state->tick, 50);
    EXPECT_EQ(session->resume_token(), TOKEN_A);
    EXPECT_FALSE(session->on_web());

    const int64_t polls = 30;
    ticks(*session, polls);
    // Thirty ticks must give exactly thirty INPUTs, even though no snapshot has arrived yet: the
    // HELLO alone starts the prediction.
    ASSERT_TRUE(stays(*session, Kind::INPUT, static_cast<size_t>(polls)));
    EXPECT_EQ(host.count(Kind::PING), 0u);
    // Targets are compared in their wire form, since what the host decodes is the converted value
    // and not TARGET itself.
    const ZVInput wire = ZVMatchClient::to_wire(TARGET);
    // The view starts LEAD_START ticks ahead of the HELLO's tick 50, and each tick run adds one.
    // The first INPUT is therefore for 50 + LEAD_START + 1 and the thirtieth for 50 + LEAD_START +
    // 30.
    int64_t expected_last = 50 + ZVMatchClient::LEAD_START;
    for (const ZVNetEvent& e : host.of(Kind::INPUT)) {
        EXPECT_EQ(e.channel, ZVHostEndpoint::CHANNEL_FAST);
        auto input = ZVProtocol::decode_input(e.bytes);
        ASSERT_TRUE(input);
        // Unsequenced packets may overtake each other; the set is what counts.
        EXPECT_GT(input->last_tick, 50 + ZVMatchClient::LEAD_START);
        EXPECT_LE(input->last_tick, 50 + ZVMatchClient::LEAD_START + polls);
        // Each INPUT holds a window of x, y pairs with the newest at the end, so the last value is
        // the current y and the one before it the current x.
        ASSERT_EQ(input->targets.size(), 2u * ZVProtocol::INPUT_WINDOW);
        EXPECT_EQ(input->targets.back(), wire.y);
        EXPECT_EQ(input->targets[input->targets.size() - 2], wire.x);
        expected_last = std::max(expected_last, input->last_tick);
    }
    // The newest INPUT is that of the view's newest tick.
    EXPECT_EQ(expected_last, session->view.local_tick());

    host.fast(peer, snapshot_at(60));
    ASSERT_TRUE(settle(*session, [&] { return session->view.snapshots_received == 1; }));
    EXPECT_EQ(session->view.server_tick(), 60);
}

TEST_F(SessionTest, WaitsSayWhetherQueuedOrWhoIsAwaited) {
    auto session = dial();
    ZVPeerId peer = joined(*session);
    struct Step {
        Bytes packet;
        bool queued;
        int64_t back_in;
        Link link;
    };
    // The steps build on each other within one session. A HELLO or a snapshot sets the count back
    // to -1, and a HELLO also ends queuing. IN_MENUS gives 0, which still counts as waiting
    // because only negative values mean nobody is awaited. A second QUEUED does not take the link
    // back from PLAYING.
    const Step steps[] = {
        {ZVProtocol::encode_wait(static_cast<int64_t>(ZVProtocol::Wait::QUEUED)), true, -1, Link::CONNECTING},
        {hello(0, 0, TOKEN_A), false, -1, Link::PLAYING},
        {ZVProtocol::encode_wait(static_cast<int64_t>(ZVProtocol::Wait::OPPONENT_AWAY), 1800), false, 1800,
         Link::PLAYING},
        {snapshot_at(5), false, -1, Link::PLAYING},
        {ZVProtocol::encode_wait(static_cast<int64_t>(ZVProtocol::Wait::OPPONENT_AWAY), 2670), false, 2670,
         Link::PLAYING},
        {ZVProtocol::encode_wait(static_cast<int64_t>(ZVProtocol::Wait::QUEUED)), true, -1, Link::PLAYING},
        {hello(0, 10, TOKEN_A), false, -1, Link::PLAYING},
        {ZVProtocol::encode_wait(static_cast<int64_t>(ZVProtocol::Wait::IN_MENUS)), false, 0, Link::PLAYING},
    };
    int64_t step = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(step++);
        // A sentinel no packet sets, to see the packet land.
        session->opponent_back_in = -7;
        // Even the snapshot goes out reliably here, so no step can be lost. The session acts on
        // the kind of packet, not on the channel it came by.
        host.sure(peer, s.packet);
        ASSERT_TRUE(settle(*session, [&] { return session->opponent_back_in != -7; }));
        EXPECT_EQ(session->queued, s.queued);
        EXPECT_EQ(session->opponent_back_in, s.back_in);
        EXPECT_EQ(session->is_waiting_for_opponent(), s.back_in >= 0);
        EXPECT_EQ(session->link, s.link);
    }
}

TEST_F(SessionTest, PingsOnlyWhileNothingIsPlayedByThisClient) {
    struct Case {
        const char* name;
        Lobby lobby;
        Bytes greeting; // empty: nothing arrives
        size_t pings, inputs;
    };
    ZVJson ladder = {{"player", 0}};
    // Sixty ticks bring three PINGs, one for every 20, or sixty INPUTs, one per tick, but never
    // both. A client still connecting sends neither, however long it ticks.
    const Case cases[] = {
        {"watcher", Lobby::WATCH, hello(0, 0, {}), 3, 0},
        {"ranked menus", Lobby::LADDER, run_packet({{"phase", 0}}, ladder), 3, 0},
        {"still connecting", Lobby::DUEL, {}, 0, 0},
        {"playing", Lobby::DUEL, hello(0, 0, TOKEN_A), 0, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.received.clear();
        auto session = dial(c.lobby, c.lobby == Lobby::WATCH ? "ABCDEF" : "");
        ZVPeerId peer = joined(*session);
        if (!c.greeting.empty()) {
            host.sure(peer, c.greeting);
            // Waits for reached and not for view.ready, because the RUN that greets the ranked
            // case starts no match and so never readies the view.
            ASSERT_TRUE(settle(*session, [&] { return session->reached; }));
        }
        // All waiting so far was done with zero frame time, so the sixty ticks below start from a
        // clean count.
        ASSERT_EQ(session->silence_ticks(), 0);
        ticks(*session, 60);
        EXPECT_TRUE(stays(*session, Kind::PING, c.pings));
        EXPECT_TRUE(stays(*session, Kind::INPUT, c.inputs));
        for (const ZVNetEvent& e : host.of(Kind::PING)) EXPECT_EQ(e.channel, ZVHostEndpoint::CHANNEL_FAST);
    }
}

// ---------------------------------------------------------------------------
// RUN

TEST_F(SessionTest, RankedRunsCarryTheSeatAndTheTokenWhichTokenlessHellosKeep) {
    auto session = dial(Lobby::LADDER);
    ZVPeerId peer = joined(*session);
    const std::string hex = "0102030405060708";
    // The packet carries two objects: the run itself, and a ladder part from which the session
    // takes its seat and token. Each accepted RUN raises run_version by one, which is how the test
    // sees it land.
    host.sure(peer,
              run_packet({{"phase", 0}, {"gold", 7}}, {{"player", 1}, {"token", hex}, {"per_team", 1}}));
    ASSERT_TRUE(settle(*session, [&] { return session->run_version == 1; }));
    EXPECT_EQ(session->link, Link::PLAYING);
    EXPECT_EQ(session->seat, 1);
    EXPECT_EQ(session->resume_token(), TOKEN_A);
    EXPECT_EQ(zvjson::integer(session->run, "gold", 0), 7);
    EXPECT_EQ(zvjson::integer(session->ladder, "per_team", 0), 1);
    EXPECT_FALSE(session->is_series());
    EXPECT_EQ(session->outcome, Outcome::NONE);

    // Ranked HELLOs carry no token.
    host.sure(peer, hello(1, 0, {}));
    ASSERT_TRUE(settle(*session, [&] { return session->view.ready; }));
    // An empty token in a HELLO means "no news" and must not wipe the one held. Losing it here
    // would leave a later re-dial with nothing to claim the seat.
    EXPECT_EQ(session->resume_token(), TOKEN_A);

    struct Step {
        ZVJson run, ladder;
        int64_t seat;
        Bytes token;
        Outcome outcome;
    };
    // Each ladder field is applied on its own: the second step moves the seat to 0 although the
    // token beside it is refused. The third token is one digit short at 15; the fourth has all 16
    // and replaces the old one.
    const Step steps[] = {
        // A token that is not 16 hexadecimal digits is not taken; no player keeps the seat.
        {{{"phase", 2}}, {{"token", "zz"}}, 1, TOKEN_A, Outcome::NONE},
        {{{"phase", 1}}, {{"token", "0102"}, {"player", 0}}, 0, TOKEN_A, Outcome::NONE},
        {{{"phase", 0}}, {{"token", "090908080707060"}}, 0, TOKEN_A, Outcome::NONE},
        {{{"phase", 1}}, {{"token", "0909080807070606"}}, 0, TOKEN_B, Outcome::NONE},
        // Won: finished, and the link stays open for the end panel.
        {{{"phase", 5}}, ZVJson::object(), 0, TOKEN_B, Outcome::FINISHED},
    };
    int64_t version = session->run_version;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ladder.dump());
        host.sure(peer, run_packet(s.run, s.ladder));
        ASSERT_TRUE(settle(*session, [&] { return session->run_version == version + 1; }));
        version = session->run_version;
        EXPECT_EQ(session->seat, s.seat);
        EXPECT_EQ(session->resume_token(), s.token);
        EXPECT_EQ(session->outcome, s.outcome);
        EXPECT_EQ(session->link, Link::PLAYING);
    }
    // Outcome and link are separate: poll keeps returning true after a won run because the link is
    // not OVER.
    EXPECT_TRUE(session->poll(TARGET, DT));

    // Not a JSON object: ignored altogether.
    Bytes broken = ZVProtocol::encode_run({{"phase", 0}}, ZVJson::object());
    // Cuts the body to three bytes, so the JSON text breaks off in the middle.
    broken.resize(ZVProtocol::HEADER_SIZE + 3);
    host.sure(peer, broken);
    host.sure(peer, run_packet({{"phase", 6}}, {{"series", true}}));
    // The good RUN follows the broken one on the ordered channel, so the broken one has been dealt
    // with by now. A rise of exactly one shows that it was not counted.
    ASSERT_TRUE(settle(*session, [&] { return session->run_version == version + 1; }));
    EXPECT_TRUE(session->is_series());
}

// ---------------------------------------------------------------------------
// End of a match

TEST_F(SessionTest, AFinishedSnapshotEndsOnlyAPlainMatch) {
    struct Case {
        const char* name;
        Lobby lobby;
        int64_t wins;
        bool drafts;
        bool series_run;
        int64_t seats;
        bool ends;
    };
    // A match ends on its finished snapshot only when nothing can follow it: one win wanted, no
    // drafts, no RUN announcing a series, and a duel or doubles lobby. Each of the last five cases
    // breaks just one of these conditions.
    const Case cases[] = {
        {"plain duel", Lobby::DUEL, 1, false, false, 2, true},
        {"plain doubles", Lobby::DOUBLES, 1, false, false, 4, true},
        {"room series", Lobby::DUEL, 3, false, false, 2, false},
        {"single room with drafts", Lobby::DUEL, 1, true, false, 2, false},
        {"joiner of a series", Lobby::DUEL, 1, false, true, 2, false},
        {"watcher", Lobby::WATCH, 1, false, false, 2, false},
        {"ranked", Lobby::LADDER, 1, false, false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = dial(c.lobby, c.lobby == Lobby::WATCH ? "ABCDEF" : "", c.wins, c.drafts);
        // The received list is not cleared in this loop, so the case at index i waits for JOIN
        // number i + 1. The pointer difference gives that index.
        ZVPeerId peer = joined(*session, static_cast<size_t>(&c - cases) + 1);
        // Sent ahead of the HELLO on the same ordered channel, so the session knows of the series
        // before any snapshot can end the match.
        if (c.series_run) host.sure(peer, run_packet({{"phase", 1}}, {{"series", true}, {"player", 0}}));
        host.sure(peer, hello(0, 0, TOKEN_A, c.seats));
        ASSERT_TRUE(settle(*session, [&] { return session->view.ready; }));
        // Not yet over: a playing snapshot changes nothing.
        host.fast(peer, snapshot_at(10, Phase::PLAY, c.seats));
        // Waiting here before sending the next snapshot keeps the two apart; on the fast channel
        // they could otherwise overtake each other.
        ASSERT_TRUE(settle(*session, [&] { return session->view.snapshots_received == 1; }));
        EXPECT_EQ(session->link, Link::PLAYING);
        host.fast(peer, snapshot_at(20, Phase::FINISHED, c.seats));
        ASSERT_TRUE(settle(*session, [&] { return session->view.snapshots_received == 2; }));
        // The view shows the finished phase in every case. What differs is only whether the
        // session closes the stay because of it.
        EXPECT_EQ(session->view.phase(), Phase::FINISHED);
        EXPECT_EQ(session->link == Link::OVER, c.ends);
        EXPECT_EQ(session->outcome, c.ends ? Outcome::FINISHED : Outcome::NONE);
        EXPECT_EQ(session->poll(TARGET, DT), !c.ends);
    }
}

TEST_F(SessionTest, APredictedLastGoalDoesNotEndTheMatchBeforeTheHostSaysSo) {
    ZVTuning tuning;
    // One goal decides the match. The tuning also travels in the HELLO, so the client predicts by
    // the same rule.
    tuning.goals_to_win = 1;
    auto session = dial();
    ZVPeerId peer = joined(*session);
    host.sure(peer, hello(0, 0, TOKEN_A, 2, tuning));
    ASSERT_TRUE(settle(*session, [&] { return session->view.ready; }));

    // The host's puck is about to enter team 0's goal; the client predicts
    // ahead of it and sees the goal first.
    ZVState state = ZVState::create(1234, ZVSuperTable::empty(), &tuning, 2);
    state.tick = 30;
    state.puck_x = 0.0;
    // The puck starts 0.03 short of the end line. At 4 per second and 60 ticks a second it covers
    // about 0.067 in a tick, so the goal falls well within the ticks the client predicts ahead.
    state.puck_y = -(tuning.half_h - 0.03);
    state.puck_vx = 0.0;
    state.puck_vy = -4.0;
    host.fast(peer, ZVProtocol::encode_snapshot(state, 5));
    ASSERT_TRUE(settle(*session, [&] { return session->view.snapshots_received == 1; }));
    // The condition the test stands on: if the prediction had not reached the goal, the two checks
    // below would pass without showing anything.
    ASSERT_EQ(session->view.phase(), Phase::FINISHED);
    EXPECT_EQ(session->link, Link::PLAYING);
    EXPECT_EQ(session->outcome, Outcome::NONE);

    // The host's finished snapshot ends it.
    state.tick = 31;
    state.phase = Phase::FINISHED;
    // A puck in team 0's goal scores for the other side, so it is score1 that reaches the single
    // goal needed.
    state.score1 = 1;
    host.fast(peer, ZVProtocol::encode_snapshot(state, 5));
    ASSERT_TRUE(settle(*session, [&] { return session->link == Link::OVER; }));
    EXPECT_EQ(session->outcome, Outcome::FINISHED);
    EXPECT_EQ(session->view.state->score1, 1);
}

TEST_F(SessionTest, ByeEndsTheStayWithItsReasonAndNothingLeavesOver) {
    struct Case {
        Bytes bye;
        Outcome outcome;
    };
    // Stops at the kind byte, with no reason behind it. The session must still end the stay, and
    // treats it like a reason it does not know.
    const Bytes header_only{0x31, 0x4E, 0x56, 0x5A, static_cast<uint8_t>(Kind::BYE)};
    // Only OPPONENT_LEFT counts as a win and only OUTDATED has an outcome of its own. The rest,
    // including the unknown reason 9, fall back to REJECTED.
    const Case cases[] = {
        {ZVProtocol::encode_bye(static_cast<int64_t>(ZVProtocol::Bye::OPPONENT_LEFT)),
         Outcome::WON_BY_FORFEIT},
        {ZVProtocol::encode_bye(static_cast<int64_t>(ZVProtocol::Bye::FORFEIT)), Outcome::REJECTED},
        {ZVProtocol::encode_bye(static_cast<int64_t>(ZVProtocol::Bye::REJECTED)), Outcome::REJECTED},
        {ZVProtocol::encode_bye(static_cast<int64_t>(ZVProtocol::Bye::OUTDATED)), Outcome::OUTDATED},
        {ZVProtocol::encode_bye(9), Outcome::REJECTED},
        {header_only, Outcome::REJECTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        host.received.clear();
        auto session = dial();
        ZVPeerId peer = joined(*session);
        // A HELLO sent right behind the BYE must not reopen the stay.
        host.sure(peer, c.bye);
        host.sure(peer, hello(0, 0, TOKEN_A));
        ASSERT_TRUE(settle(*session, [&] { return session->link == Link::OVER; }));
        EXPECT_EQ(session->outcome, c.outcome);
        // The HELLO may arrive after the BYE has been handled, so a few more polls with pauses
        // give it the chance to do harm before the checks below.
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_FALSE(session->poll(TARGET, DT));
        }
        EXPECT_EQ(session->link, Link::OVER);
        // Handling the HELLO would have readied the view and stored TOKEN_A, so these two checks
        // show that it was dropped.
        EXPECT_FALSE(session->view.ready);
        EXPECT_TRUE(session->resume_token().empty());
    }
}

// ---------------------------------------------------------------------------
// Silence, re-dialling and resuming

TEST_F(SessionTest, ADroppedLinkRedialsAndTheTokenGetsTheSeatBack) {
    auto session = dial();
    ZVPeerId first = joined(*session);
    host.sure(first, hello(0, 0, TOKEN_A));
    ASSERT_TRUE(settle(*session, [&] { return session->view.ready; }));

    // The host falls silent.
    ticks(*session, ZVSession::LINK_TIMEOUT);
    // LINK_TIMEOUT silent ticks are still tolerated; it is the one after them that loses the link.
    EXPECT_EQ(session->link, Link::PLAYING);
    ticks(*session, 1);
    EXPECT_EQ(session->link, Link::LOST);
    EXPECT_EQ(session->attempts, 0);
    const int64_t lost_at = session->view.local_tick();
    // The tick that lost the link counts as the first lost one. These bring the count to
    // RETRY_EVERY - 1, one short of an attempt, and the single tick further down completes it.
    ticks(*session, ZVSession::RETRY_EVERY - 2);
    EXPECT_EQ(session->attempts, 0);
    // The prediction went on while lost, and its INPUTs still went out.
    EXPECT_GT(session->view.local_tick(), lost_at + 100);
    // Until the re-dial, INPUTs keep going to the old peer. Only one for a tick after lost_at
    // shows that sending went on, as earlier INPUTs may still be arriving.
    ASSERT_TRUE(settle(*session, [&] {
        for (const auto& e : host.of(Kind::INPUT, first))
            if (ZVProtocol::decode_input(e.bytes)->last_tick > lost_at) return true;
        return false;
    }));

    ticks(*session, 1);
    EXPECT_EQ(session->attempts, 1);
    // Dialling again does not bring the link back; it stays LOST until the host answers with a
    // HELLO or a RUN.
    EXPECT_EQ(session->link, Link::LOST);
    ZVPeerId second = joined(*session, 2);
    EXPECT_NE(second, first);
    auto join = ZVProtocol::decode_join(host.of(Kind::JOIN)[1].bytes);
    ASSERT_TRUE(join);
    EXPECT_EQ(join->token, TOKEN_A);
    // The old connection was closed, not left to time out.
    ASSERT_TRUE(settle(*session, [&] { return !host.gone.empty(); }));
    EXPECT_EQ(host.gone[0], first);

    // Seat, tick and token all differ from the first HELLO, so the checks below show that the
    // session takes the new values and keeps nothing stale.
    host.sure(second, hello(1, 300, TOKEN_B));
    ASSERT_TRUE(settle(*session, [&] { return session->link == Link::PLAYING; }));
    EXPECT_EQ(session->resumes, 1);
    EXPECT_EQ(session->resume_token(), TOKEN_B);
    EXPECT_EQ(session->view.player, 1);
    // Coming back does not reset the number of attempts made.
    EXPECT_EQ(session->attempts, 1);
    ticks(*session, 5);
    EXPECT_TRUE(settle(*session, [&] { return host.of(Kind::INPUT, second).size() >= 5; }));
}

TEST_F(SessionTest, ALostJoinIsRepairedByTheTimeout) {
    auto session = dial(Lobby::DOUBLES);
    joined(*session); // never answered
    // Nothing has answered, so silence counts from the first tick. The link is lost at
    // LINK_TIMEOUT + 1 and the first attempt falls exactly on the last tick run here.
    ticks(*session, ZVSession::LINK_TIMEOUT + ZVSession::RETRY_EVERY);
    EXPECT_EQ(session->attempts, 1);
    ZVPeerId second = joined(*session, 2);
    auto join = ZVProtocol::decode_join(host.of(Kind::JOIN)[1].bytes);
    ASSERT_TRUE(join);
    // No token was ever received, so the second JOIN can only ask afresh; it repeats the lobby
    // first asked for.
    EXPECT_TRUE(join->token.empty());
    EXPECT_EQ(join->lobby, static_cast<int64_t>(Lobby::DOUBLES));
    host.sure(second, hello(2, 0, TOKEN_A, 4));
    ASSERT_TRUE(settle(*session, [&] { return session->link == Link::PLAYING; }));
    // This is the first HELLO of all, yet it counts as a resume because it ends LOST and not
    // CONNECTING.
    EXPECT_EQ(session->resumes, 1);
    EXPECT_TRUE(session->reached);
    EXPECT_EQ(session->view.player, 2);
}

TEST_F(SessionTest, ARankedPlayerRedialsWithTheRunsTokenAndOnlyARunOrHelloEndsLost) {
    auto session = dial(Lobby::LADDER);
    ZVPeerId first = joined(*session);
    host.sure(first, run_packet({{"phase", 1}}, {{"player", 1}, {"token", "0102030405060708"}}));
    host.sure(first, hello(1, 0, {}));
    ASSERT_TRUE(settle(*session, [&] { return session->view.ready; }));
    ticks(*session, ZVSession::LINK_TIMEOUT + ZVSession::RETRY_EVERY);
    ASSERT_EQ(session->attempts, 1);
    ZVPeerId second = joined(*session, 2);
    auto join = ZVProtocol::decode_join(host.of(Kind::JOIN)[1].bytes);
    ASSERT_TRUE(join);
    EXPECT_EQ(join->token, TOKEN_A);

    // A sign of life alone does not bring the link back.
    session->opponent_back_in = -7;
    host.sure(second, ZVProtocol::encode_wait(static_cast<int64_t>(ZVProtocol::Wait::IN_MENUS)));
    // The value 0 shows that the packet was read, which makes the LOST check after it meaningful.
    ASSERT_TRUE(settle(*session, [&] { return session->opponent_back_in == 0; }));
    EXPECT_EQ(session->link, Link::LOST);
    // Carries no token, so the one from the first RUN must survive the reconnection.
    host.sure(second, run_packet({{"phase", 0}}, {{"player", 1}}));
    ASSERT_TRUE(settle(*session, [&] { return session->link == Link::PLAYING; }));
    EXPECT_EQ(session->resumes, 0); // only HELLOs count
    EXPECT_EQ(session->seat, 1);
    EXPECT_EQ(session->resume_token(), TOKEN_A);
}

TEST(SessionSilence, AnAddressNobodyAnswersIsRedialledThenGivenUp) {
    // An endpoint that is never serviced: the handshake never completes.
    ZVEnetHost silent;
    ASSERT_TRUE(silent.open(0, "127.0.0.1"));
    struct Case {
        const char* name;
        std::string address;
        int64_t port;
        bool web;
    };
    // The last three cannot open a transport at all: an empty address, a port above 65535, and a
    // secure socket. They must follow the same timetable as a host that stays silent, not fail
    // early or stop trying.
    const Case cases[] = {
        {"silent host", "127.0.0.1", silent.port(), false},
        {"no address", "", 27060, false},
        {"port out of range", "127.0.0.1", 70000, false},
        {"secure socket (no TLS here)", "wss://127.0.0.1:1/duel", 27061, true},
    };
    // The link is lost on tick LINK_TIMEOUT + 1, and GIVE_UP_TICKS later the session ends. On the
    // last tick of the loop the lost count equals GIVE_UP_TICKS, and poll still returns true.
    const int64_t give_up_at = ZVSession::LINK_TIMEOUT + 1 + ZVSession::GIVE_UP_TICKS;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVSession session(c.address, ZVSuperTable::empty(), c.port);
        EXPECT_EQ(session.on_web(), c.web);
        EXPECT_EQ(session.round_trip_ms(), 0.0);
        for (int64_t t = 1; t < give_up_at; ++t) {
            ASSERT_TRUE(session.poll(TARGET, DT)) << t;
            const Link expected_link = t <= ZVSession::LINK_TIMEOUT ? Link::CONNECTING : Link::LOST;
            ASSERT_EQ(session.link, expected_link) << t;
            const int64_t lost = t - ZVSession::LINK_TIMEOUT;
            // Whole-number division gives the schedule: lost counts 1 to RETRY_EVERY - 1 give 0
            // attempts, RETRY_EVERY gives 1, twice that gives 2.
            const int64_t expected_attempts = lost > 0 ? lost / ZVSession::RETRY_EVERY : 0;
            ASSERT_EQ(session.attempts, expected_attempts) << t;
        }
        EXPECT_EQ(session.attempts, 22);
        EXPECT_FALSE(session.poll(TARGET, DT));
        EXPECT_EQ(session.link, Link::OVER);
        EXPECT_EQ(session.outcome, Outcome::GAVE_UP);
        EXPECT_FALSE(session.reached);
        EXPECT_EQ(session.resumes, 0);
        // Polling after the end is allowed and changes nothing; the attempts must not go on
        // rising.
        EXPECT_FALSE(session.poll(TARGET, DT));
        EXPECT_EQ(session.attempts, 22);
    }
}

// ---------------------------------------------------------------------------
// Picks, leaving, the tick clock

TEST_F(SessionTest, PicksGoReliablyAndLeavingClosesTheConnectionAtOnce) {
    auto session = dial(Lobby::LADDER);
    ZVPeerId peer = joined(*session);
    host.sure(peer, run_packet({{"phase", 2}}, {{"player", 0}}));
    ASSERT_TRUE(settle(*session, [&] { return session->run_version == 1; }));
    // The channel is ordered as well as reliable, which is why the picks can be read back by
    // position below.
    session->send_pick(ZVProtocol::Pick::DRAFT, 2);
    session->send_pick(ZVProtocol::Pick::SKIP_DRAFT);
    ASSERT_TRUE(settle(*session, [&] { return host.count(Kind::PICK) == 2; }));
    const auto picks = host.of(Kind::PICK);
    for (const auto& e : picks) EXPECT_EQ(e.channel, ZVHostEndpoint::CHANNEL_SURE);
    auto first = ZVProtocol::decode_pick(picks[0].bytes);
    auto second = ZVProtocol::decode_pick(picks[1].bytes);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->what, static_cast<int64_t>(ZVProtocol::Pick::DRAFT));
    EXPECT_EQ(first->index, 2);
    EXPECT_EQ(second->what, static_cast<int64_t>(ZVProtocol::Pick::SKIP_DRAFT));

    session->close();
    EXPECT_EQ(session->link, Link::OVER);
    // Leaving of one's own accord is no result, so the link is OVER without an outcome.
    EXPECT_EQ(session->outcome, Outcome::NONE);
    EXPECT_FALSE(session->poll(TARGET, DT));
    session->send_pick(ZVProtocol::Pick::NODE, 1); // dropped quietly
    // No tick runs here, so the disconnect can only come from close() itself and not from a
    // timeout.
    ASSERT_TRUE(settle(*session, [&] { return !host.gone.empty(); }));
    EXPECT_EQ(host.gone[0], peer);
    EXPECT_EQ(host.count(Kind::PICK), 2u);
}

TEST(SessionClock, FrameTimeIsCappedTicksPerPollBoundedAndTheRestKept) {
    // Nothing can arrive on such a session, so silence_ticks equals the number of ticks run so far
    // and serves as the test's tick counter.
    ZVSession session("", ZVSuperTable::empty(), 27060); // a transport that never opens
    // Half a tick is kept for later: no tick runs, and alpha reports the remainder as a fraction
    // of DT. The second half then completes one tick and leaves nothing.
    session.poll(TARGET, 0.5 * DT);
    EXPECT_EQ(session.silence_ticks(), 0);
    EXPECT_NEAR(session.alpha(), 0.5, 1e-9);
    session.poll(TARGET, 0.5 * DT);
    EXPECT_EQ(session.silence_ticks(), 1);
    EXPECT_NEAR(session.alpha(), 0.0, 1e-9);

    // A long frame counts as 0.25 s (15 ticks), 8 of them now.
    session.poll(TARGET, 2.0);
    EXPECT_EQ(session.silence_ticks(), 1 + ZVSession::MAX_TICKS_PER_POLL);
    // Seven ticks are still owed, which would put the fraction far above one, so alpha is held at
    // 1.0.
    EXPECT_EQ(session.alpha(), 1.0);
    session.poll(TARGET, 0.0);
    session.poll(TARGET, 0.0);
    // The first of the two polls works off the seven ticks left over. Taking DT away again and
    // again may leave the last one a rounding error short, so 14 is accepted as well as 15.
    EXPECT_GE(session.silence_ticks(), 1 + 14);
    EXPECT_LE(session.silence_ticks(), 1 + 15);
    EXPECT_LT(session.alpha(), 1.0);

    // A bad frame time neither runs ticks nor stops the clock.
    const int64_t before = session.silence_ticks();
    const double alpha = session.alpha();
    // NaN is the treacherous one: added to the stored time it would make every later comparison
    // false, and no tick would run again.
    for (double bad :
         {-1.0, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(session.poll(TARGET, bad));
    EXPECT_EQ(session.silence_ticks(), before);
    // Exact equality is meant: the stored time must not have been touched at all.
    EXPECT_EQ(session.alpha(), alpha);
    session.poll(TARGET, DT);
    EXPECT_EQ(session.silence_ticks(), before + 1);
}

// ---------------------------------------------------------------------------
// WebSocket

TEST(SessionWeb, AWsAddressPlaysThroughTheWebGate) {
    ZVWebGate gate;
    ASSERT_TRUE(gate.start(0, "127.0.0.1"));
    ScriptedHost host(gate);
    const std::string url = "ws://127.0.0.1:" + std::to_string(gate.port()) + "/duel";
    // The 9 is passed as the port but the gate listens elsewhere, so the connection works only
    // because the port in the address wins.
    ZVSession session(url, ZVSuperTable::empty(), 9, {}, Lobby::DUEL, "mn4pq7", 2, true);
    EXPECT_TRUE(session.on_web());
    // Two wins and drafts make it a series from the start, before any RUN says so.
    EXPECT_TRUE(session.is_series());
    ASSERT_TRUE(settle_on(host, session, [&] { return host.count(Kind::JOIN) == 1; }));
    const ZVNetEvent event = host.of(Kind::JOIN)[0];
    auto join = ZVProtocol::decode_join(event.bytes);
    ASSERT_TRUE(join);
    EXPECT_EQ(join->room, "MN4PQ7");
    EXPECT_EQ(join->target_wins, 2);
    EXPECT_TRUE(join->draft_bonus);
    EXPECT_EQ(join->compat, ZVProtocol::COMPAT);

    host.sure(event.peer, hello(1, 40, TOKEN_A));
    ASSERT_TRUE(settle_on(host, session, [&] { return session.view.ready; }));
    EXPECT_EQ(session.resume_token(), TOKEN_A);
    for (int i = 0; i < 10; ++i) {
        session.poll(TARGET, DT);
        host.pump();
    }
    ASSERT_TRUE(settle_on(host, session, [&] { return host.count(Kind::INPUT) == 10; }));
    // The last INPUT to arrive can be taken as the newest here, since a WebSocket runs over TCP
    // and keeps the order. The ENet test has to search for it.
    EXPECT_EQ(ZVProtocol::decode_input(host.of(Kind::INPUT).back().bytes)->last_tick,
              40 + ZVMatchClient::LEAD_START + 10);
    // Stays 0.0 even with a live connection, so over the web this value does not mean that there
    // is no link.
    EXPECT_EQ(session.round_trip_ms(), 0.0);

    host.sure(event.peer, ZVProtocol::encode_bye(static_cast<int64_t>(ZVProtocol::Bye::OPPONENT_LEFT)));
    ASSERT_TRUE(settle_on(host, session, [&] { return session.link == Link::OVER; }));
    EXPECT_EQ(session.outcome, Outcome::WON_BY_FORFEIT);
    session.close();
    ASSERT_TRUE(settle_on(host, session, [&] { return !host.gone.empty(); }));
}

// ---------------------------------------------------------------------------
// Command line, page arguments, tokens

TEST(SessionArguments, QueryNamesWithoutValues) {
    using Names = std::vector<std::string>;
    struct Case {
        const char* query;
        Names names;
    };
    // A name ends at the first "=", spaces around it are trimmed, and empty names are skipped. In
    // " x = 1 & =3 &y " the middle part has no name, which leaves x and y. The order is kept.
    const Case cases[] = {
        {"?lang=fr&son-auto", {"lang", "son-auto"}},
        {"lang=fr&locale=fr_CH", {"lang", "locale"}},
        {"", {}},
        {"?", {}},
        {"?&&a&&b=&", {"a", "b"}},
        {" x = 1 & =3 &y ", {"x", "y"}},
        {"?online=1=2", {"online"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ZVSession::query_names(c.query), c.names) << c.query;
    EXPECT_TRUE(ZVSession::web_args().empty()); // not a browser
    EXPECT_EQ(ZVSession::cmdline_args(), ZVCommandLine::cmdline_args());
    // The empty first value is passed over in favour of the later one. Its ":9000" is split off as
    // the port, so neither default is used.
    const std::vector<std::string> args{"--server", "", "--server", "jeu.exemple:9000"};
    const ZVServerAddress server = ZVSession::parse_server(args, "defaut", 27070);
    EXPECT_EQ(server.host, "jeu.exemple");
    EXPECT_EQ(server.port, 9000);
}

TEST(SessionArguments, TokensFromHexadecimalText) {
    struct Case {
        const char* text;
        Bytes token;
    };
    // Exactly 16 hexadecimal digits in either case make a token; everything else gives an empty
    // one. The last two texts do have 16 characters, so it is the "g" and the space that rule them
    // out, not the length.
    const Case cases[] = {
        {"0102030405060708", TOKEN_A},
        {"0909080807070606", TOKEN_B},
        {"FFfe000000000001", {0xFF, 0xFE, 0, 0, 0, 0, 0, 1}},
        {"", {}},
        {"010203040506070", {}},
        {"010203040506070809", {}},
        {"01020304050607g8", {}},
        {"0102 30405060708", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ZVSession::token_from_hex(c.text), c.token) << c.text;
    for (const char* address : {"ws://h:1/duel", "wss://h/duel"}) EXPECT_TRUE(ZVSession::uses_web(address));
    for (const char* address : {"127.0.0.1", "jeu.exemple", "", "http://h"})
        EXPECT_FALSE(ZVSession::uses_web(address));
}
} // namespace
