// The ranked ladder server driven tick by tick through the host's seam, as
// the host's table would: inputs, step, then per player the new match's
// HELLO, the RUN when the view changed and the snapshot. Computer players
// stand in for the humans; picks are scripted from the RUN each player gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/zv_ladder_server.hpp"
#include "run/zv_catalogue.hpp"
#include "run/zv_recorder.hpp"
#include "support/zv_env_guard.hpp"
#include "support/zv_temp_dir.hpp"
#include "support/zv_test_text.hpp"

namespace {
using P = ZVProtocol;
using Phase = ZVRun::Phase;

// Kept as plain integers because pick() is also given values outside the enum, such as 7, 255 and
// -1 in PickTable.
constexpr int64_t NODE = static_cast<int64_t>(P::Pick::NODE);
constexpr int64_t DRAFT = static_cast<int64_t>(P::Pick::DRAFT);
constexpr int64_t SKIP_DRAFT = static_cast<int64_t>(P::Pick::SKIP_DRAFT);
constexpr int64_t SHOP_OPEN = static_cast<int64_t>(P::Pick::SHOP_OPEN);
constexpr int64_t SHOP_LEAVE = static_cast<int64_t>(P::Pick::SHOP_LEAVE);
constexpr int64_t BUY = static_cast<int64_t>(P::Pick::BUY);
constexpr int64_t EVENT = static_cast<int64_t>(P::Pick::EVENT);

// Long enough for any ladder of one-goal matches; a run of them takes a few
// thousand ticks.
constexpr int64_t TICK_CAP = 60000;

const ZVContent& content() {
    // Loaded on the first call and then shared, so the many ladders built here do not each read
    // the content again.
    static const ZVContent c = ZVContent::load();
    return c;
}

// One-goal matches keep every ladder short.
ZVTuning short_matches() {
    ZVTuning t;
    t.goals_to_win = 1;
    t.goal_pause_ticks = 10;
    return t;
}

// How a test's stand-in human plays its matches.
enum class Play { STRONG, CORNER };

// The host's side of the seam, with checks on every tick.
struct Bench {
    // Declared before ladder because ladder's constructor is handed its address, and members are
    // initialised in declaration order.
    ZVTuning tuning = short_matches();
    ZVLadderServer ladder;
    // Indexed by player, while auto_pick is indexed by team. It must stay ahead of the lists
    // below, whose sizes are taken from play.size().
    std::vector<Play> play;
    std::array<bool, 2> auto_pick = {true, true};
    // The serial of the match each player was last sent a HELLO for, with 0 for no match. tick()
    // compares it with the current serial to find new matches.
    std::vector<int64_t> announced;
    std::vector<ZVAi> humans;
    std::vector<std::optional<ZVJson>> last_run;  // not yet acted on
    std::vector<std::optional<ZVJson>> final_run; // the latest received
    uint64_t digest = 14695981039346656037ull;    // FNV-1a over every packet sent, in order
    int64_t packets = 0;
    // Serials that some player has moved on from. Seeing one of them announced again is a fault.
    std::set<int64_t> retired;
    std::string fault;
    int64_t ticks = 0;
    int64_t crossings_seen = 0;
    int64_t duels_seen = 0;

    // per_team must be at least 1, since the per-player lists are sized straight from it: 2
    // entries for one per team, 4 for two. The bodies of the tests then change play and auto_pick
    // as they need.
    explicit Bench(int64_t seed, int64_t per_team = 1, bool record = false)
        : ladder(seed, content(), zv_test_text(), 0, per_team, &tuning, record),
          play(static_cast<size_t>(2 * per_team)), announced(play.size(), 0), humans(play.size()),
          last_run(play.size()), final_run(play.size()) {
        std::fill(play.begin(), play.end(), Play::STRONG);
    }

    int64_t players() const { return ladder.players(); }
    const ZVRun& run(int64_t team) const { return ladder.standings().runs[static_cast<size_t>(team)]; }

    void note(const std::string& what) {
        // Only the first fault is kept, with its tick, because later ones are often just its
        // consequences. Tests check that the text is still empty at the end.
        if (fault.empty()) fault = "tick " + std::to_string(ticks) + ": " + what;
    }

    void sent(const ZVBytes& packet) {
        // The digest runs over bytes and does not see where one packet stops and the next starts,
        // so the number of packets is kept and compared beside it.
        ++packets;
        for (uint8_t byte : packet) digest = (digest ^ byte) * 1099511628211ull;
    }

    void send_inputs() {
        for (int64_t p = 0; p < players(); ++p) {
            const ZVMatchServer* m = ladder.server_for(p);
            // A player whose team is choosing, drafting or shopping has no match and so sends no
            // input.
            if (!m) continue;
            const ZVState& s = m->state();
            ZVInput in;
            if (play[static_cast<size_t>(p)] == Play::STRONG) {
                in = humans[static_cast<size_t>(p)].think(s);
            } else {
                // Away from its own goal: the foe scores.
                const double y = (ladder.side_of(p) & 1) ? 1.0 : -1.0;
                in = ZVInput::make(0.9 * s.tuning->half_w, 0.2 * y * s.tuning->half_h);
            }
            const double xy[2] = {in.x, in.y};
            // Two numbers are one target, so this packet carries input for the current tick alone,
            // unlike a real player's longer window.
            ladder.input(p, P::encode_input(s.tick, xy));
        }
    }

    void check_run(int64_t p, const ZVJson& whole) {
        // The "player" field of the view holds the team, not the player's index: with two per
        // team, player 2 reads 1 there and has rank 0.
        const int64_t team = ladder.team_of(p);
        const ZVJson& lv = whole.at("ladder");
        const ZVLadder& l = ladder.standings();
        // The comparison with live state holds only because tick() decodes the packet right after
        // it is built, before another pick or step can change the run.
        if (whole.at("run") != ZVJson(run(team).to_dict())) note("RUN run differs from the team's run");
        if (lv.at("player") != team || lv.at("rank") != ladder.rank_of(p) ||
            lv.at("table_seat") != ladder.side_of(p) || lv.at("per_team") != ladder.per_team() ||
            lv.at("my_turn") != ladder.may_choose(p) ||
            lv.at("points") != ZVJson::array({l.points[0], l.points[1]}) ||
            lv.at("crossings_played") != l.crossings_played ||
            lv.at("phase") != static_cast<int64_t>(l.phase) || lv.at("winner") != l.winner ||
            lv.at("waiting") != l.waiting(team) || lv.at("rival_waiting") != l.waiting(1 - team))
            note("RUN ladder view differs: " + lv.dump());
    }

    // One host tick: picks arrive first, as packets do, then the step and
    // what the host sends.
    void tick() {
        // Read before decide(), so that an end brought about by a pick counts as happening on this
        // tick, just like one brought about by the step.
        const bool was_over = ladder.standings().phase == ZVLadder::Phase::OVER;
        decide();
        send_inputs();
        // Read after the picks and just before the step, so crossings_seen counts the crossings
        // that step() opens, once each.
        const bool was_crossing = ladder.standings().phase == ZVLadder::Phase::CROSSING;
        ladder.step();
        ++ticks;
        const bool crossing = ladder.standings().phase == ZVLadder::Phase::CROSSING;
        if (crossing && !was_crossing) ++crossings_seen;
        const bool ended_now = !was_over && ladder.standings().phase == ZVLadder::Phase::OVER;
        for (int64_t p = 0; p < players(); ++p) {
            const size_t i = static_cast<size_t>(p);
            const int64_t team = ladder.team_of(p), rank = ladder.rank_of(p);
            // In a duel both teams use the even seats, since computers hold the others; in a
            // crossing the teams share one table. With two per team, player 3 (team 1, rank 1)
            // sits at 2 in a duel and at 3 in a crossing.
            const int64_t want_seat = crossing ? ZVLadderServer::seat_for(team, rank) : 2 * rank;
            if (ladder.side_of(p) != want_seat) note("player " + std::to_string(p) + " at the wrong seat");
            const int64_t serial = ladder.match_serial(p);
            // Serial 0 and a null server must go together: each means the player has no match at
            // the moment.
            if ((serial != 0) != (ladder.server_for(p) != nullptr)) note("serial and match disagree");
            if (serial != announced[i]) {
                // Teammates leave a match on the same tick and retire its serial twice, which the
                // set absorbs. Zero is never retired, so returning to no match is not taken for
                // reuse.
                if (announced[i] != 0) retired.insert(announced[i]);
                if (retired.count(serial)) note("match serial " + std::to_string(serial) + " reused");
                announced[i] = serial;
                // Counted for rank 0 only, since teammates share a duel and would otherwise count
                // it twice.
                if (serial != 0 && !crossing && rank == 0) ++duels_seen;
                if (serial != 0) {
                    ZVBytes hello = ladder.hello_for(p);
                    auto h = P::decode_hello(hello);
                    // The number of sides equals the number of humans at the whole table, in duels
                    // too: there computers fill the places of the other team.
                    if (!h || h->player != want_seat || static_cast<int64_t>(h->sides.size()) != players())
                        note("bad HELLO");
                    sent(hello);
                    humans[i] = ZVAi::make(serial * 31 + p, want_seat, ZVAi::MAX_LEVEL);
                    // Flipping bit 1 gives the teammate's seat: 0 pairs with 2, and 1 with 3.
                    if (players() == 4) humans[i].partner = want_seat ^ 2;
                }
            }
            if (ended_now && !ladder.view_changed(p)) note("the end of the ladder was not shown");
            if (ladder.view_changed(p)) {
                ZVBytes bytes = ladder.run_packet(p, {});
                // Building the packet must clear the player's mark, or the host would send the
                // same view again on each tick.
                if (ladder.view_changed(p)) note("run_packet left the view marked");
                auto whole = P::decode_run(bytes);
                if (!whole) {
                    note("RUN does not decode");
                } else {
                    check_run(p, *whole);
                    // last_run is used up by decide() on a later tick, while final_run stays for
                    // the tests to inspect.
                    last_run[i] = *whole;
                    final_run[i] = *whole;
                }
                sent(bytes);
            }
            // Taken last, so the digest covers each player's packets in the order HELLO, RUN,
            // snapshot.
            ZVBytes snap = ladder.snapshot_for(p);
            if (snap.empty() != (serial == 0)) note("snapshot without a match, or none with one");
            if (!snap.empty()) sent(snap);
        }
    }

    // Scripted picks from the RUN each player last got: the first node, the
    // first offer, acknowledge events, leave shops.
    void decide() {
        for (int64_t p = 0; p < players(); ++p) {
            std::optional<ZVJson>& got = last_run[static_cast<size_t>(p)];
            // A team with auto_pick off keeps its RUN unread. When a test turns auto_pick on
            // later, the kept view is acted on, which matters because no new RUN comes while
            // nothing changes.
            if (!got || !auto_pick[static_cast<size_t>(ladder.team_of(p))]) continue;
            // Copied out before the reset, which destroys the stored value. Each RUN is acted on
            // at most once.
            const ZVJson whole = *got;
            got.reset();
            const ZVJson& lv = whole.at("ladder");
            // The view is dropped here without a pick. When the turn passes or the wait ends, the
            // view changes and a new RUN brings the player back.
            if (!lv.at("my_turn").get<bool>() || lv.at("waiting").get<bool>()) continue;
            switch (static_cast<Phase>(whole.at("run").at("phase").get<int64_t>())) {
            case Phase::CHOOSING:
                ladder.pick(p, NODE, 0);
                break;
            case Phase::DRAFT:
                ladder.pick(p, DRAFT, 0);
                break;
            case Phase::EVENT:
                ladder.pick(p, EVENT, 0);
                break;
            case Phase::SHOP:
                ladder.pick(p, SHOP_LEAVE, 0);
                break;
            // In the other phases, such as a duel under way or a finished run, the script has
            // nothing to choose.
            default:
                break;
            }
        }
    }

    // Ticks until done() holds or the ladder is over; false at the cap.
    bool run_until(const std::function<bool()>& done, int64_t cap = TICK_CAP) {
        for (int64_t n = 0; n < cap; ++n) {
            // Checked before each tick, so a condition that already holds costs none. The end of
            // the ladder also returns true, which is why callers waiting for something else assert
            // it again afterwards.
            if (done() || ladder.is_over()) return true;
            tick();
        }
        return done() || ladder.is_over();
    }
};

ZVJson power_id_list(const std::vector<ZVPower>& powers) {
    ZVJson ids = ZVJson::array();
    for (const ZVPower& p : powers) ids.push_back(p.id);
    return ids;
}

// The metadata files of one replay kind, oldest first.
std::vector<ZVJson> replays_of(const std::string& kind) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception, so tests that expect no replays get an empty list.
    for (const auto& e : fs::directory_iterator(ZVRecorder::folder(), ec)) {
        const std::string name = e.path().filename().string();
        // The underscores on both sides make the kind match as a whole part of the name, not as a
        // piece of a longer word.
        if (e.path().extension() == ZVRecorder::METADATA_EXT &&
            name.find("_" + kind + "_") != std::string::npos)
            names.push_back(e.path().string());
    }
    // Directory order is unspecified, so the order is imposed here by path.
    std::sort(names.begin(), names.end());
    std::vector<ZVJson> out;
    for (const auto& n : names) {
        auto j = ZVJsonIO::read_file(n);
        // A file that cannot be read as JSON is left out, and the tests that compare counts then
        // come up short.
        if (j) out.push_back(*j);
    }
    return out;
}

// A user data folder of its own, for the replays a test writes.
struct OwnUserDir {
    // Declared first because env reads its path. Tests create the whole struct before their Bench,
    // so the folder is set before the ladder can record anything.
    ZVTempDir dir;
    ZVEnvGuard env{"ZV_USER_DIR", dir.path.c_str()};
};

ZVLadderServer fresh(int64_t per_team = 1, int64_t seed = 3) {
    // Static, so the address given to the ladder stays valid after the ladder has been returned.
    static const ZVTuning t = short_matches();
    ZVLadderServer ladder(seed, content(), zv_test_text(), 0, per_team, &t);
    // Every player starts with a view to be sent. Taking those packets clears the marks, so a mark
    // seen later comes from what the test did.
    for (int64_t p = 0; p < ladder.players(); ++p) ladder.run_packet(p, {});
    return ladder;
}

// The index of the first offered node of that kind, or -1.
int64_t offered(const ZVRun& run, ZVRun::NodeKind kind) {
    for (size_t i = 0; i < run.offered_nodes.size(); ++i)
        if (run.offered_nodes[i] == kind) return static_cast<int64_t>(i);
    return -1;
}

// ---------------------------------------------------------------------------
// Players and seats

TEST(LadderServerSeats, PlayersTeamsRanksAndSeats) {
    struct Case {
        int64_t per_team, player, team, rank, duel_seat, crossing_seat;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 0, 0},
        {1, 1, 1, 0, 0, 1},
        {2, 0, 0, 0, 0, 0},
        {2, 1, 0, 1, 2, 2},
        {2, 2, 1, 0, 0, 1},
        {2, 3, 1, 1, 2, 3},
        // Out of range: clamped into the table first.
        {1, -4, 0, 0, 0, 0},
        {1, 9, 1, 0, 0, 1},
        {2, 17, 1, 1, 2, 3},
    };
    // With two per team, player 3 is team 3 / 2 = 1 and rank 3 % 2 = 1, so its duel seat is 2 * 1
    // = 2 and its crossing seat 1 + 2 * 1 = 3. Player 17 is clamped to 3 and gives the same row.
    for (const Case& c : cases) {
        ZVLadderServer ladder(7, content(), zv_test_text(), 0, c.per_team);
        SCOPED_TRACE(testing::Message() << "per_team " << c.per_team << " player " << c.player);
        EXPECT_EQ(ladder.players(), 2 * c.per_team);
        EXPECT_EQ(ladder.team_of(c.player), c.team);
        EXPECT_EQ(ladder.rank_of(c.player), c.rank);
        EXPECT_EQ(ladder.side_of(c.player), c.duel_seat);
        EXPECT_EQ(ZVLadderServer::seat_for(c.team, c.rank), c.crossing_seat);
    }
    // Fewer than one human per team still makes a playable table.
    EXPECT_EQ(ZVLadderServer(7, content(), zv_test_text(), 0, 0).players(), 2);
    EXPECT_EQ(ZVLadderServer(7, content(), zv_test_text(), 0, -3).players(), 2);
}

TEST(LadderServerSeats, DuelsPutHumansOnTeamZeroSeatsAndPartnerTheComputers) {
    for (int64_t per_team : {1, 2}) {
        SCOPED_TRACE(per_team);
        Bench b(11, per_team);
        // Team 1 makes no picks, so it is certain to have no match when team 0's duel opens.
        b.auto_pick = {true, false};
        ASSERT_TRUE(b.run_until([&] { return b.ladder.match_serial(0) != 0; }));
        const ZVMatchServer* m = b.ladder.server_for(0);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->seats(), 2 * per_team);
        EXPECT_EQ(b.ladder.server_for(per_team), nullptr); // the other team is still choosing
        const std::vector<ZVAi>& ais = b.ladder.computers(0);
        ASSERT_EQ(static_cast<int64_t>(ais.size()), per_team);
        for (int64_t rank = 0; rank < per_team; ++rank) {
            const ZVAi& ai = ais[static_cast<size_t>(rank)];
            EXPECT_EQ(ai.side, ZVLadderServer::seat_for(1, rank));
            // Computers take the odd seats. With two per team the one at seat 1 has partner 3 and
            // the one at seat 3 has partner 1; a lone computer has -1.
            EXPECT_EQ(ai.partner, per_team == 2 ? ZVLadderServer::seat_for(1, 1 - rank) : -1);
            EXPECT_EQ(ai.style, b.run(0).foe_style);
            EXPECT_EQ(b.ladder.side_of(rank), ZVLadderServer::seat_for(0, rank));
        }
        EXPECT_TRUE(b.fault.empty()) << b.fault;
    }
}

// ---------------------------------------------------------------------------
// Whole ladders

// Both teams play to the end with strong stand-ins; the bench checks seats,
// serials, HELLOs and RUN views on every tick.
TEST(LadderServerPlay, OnePerTeamLadderToItsEnd) {
    OwnUserDir user;
    Bench b(1, 1, true);
    // The condition never holds, so true can only mean that the ladder ended before the tick cap.
    ASSERT_TRUE(b.run_until([] { return false; }));
    EXPECT_TRUE(b.fault.empty()) << b.fault;
    const ZVLadder& l = b.ladder.standings();
    ASSERT_TRUE(b.ladder.is_over());
    EXPECT_TRUE(b.run(0).is_over() && b.run(1).is_over());
    EXPECT_GE(b.crossings_seen, 1);
    EXPECT_EQ(b.crossings_seen, l.crossings_played);
    for (int64_t p = 0; p < 2; ++p) {
        ASSERT_TRUE(b.final_run[static_cast<size_t>(p)]);
        const ZVJson& lv = (*b.final_run[static_cast<size_t>(p)])["ladder"];
        EXPECT_EQ(lv["phase"], static_cast<int64_t>(ZVLadder::Phase::OVER));
        EXPECT_EQ(lv["winner"], l.winner);
        EXPECT_EQ(lv["points"], ZVJson::array({l.points[0], l.points[1]}));
        // Once the ladder is over nobody has a match, so there is neither a HELLO nor a snapshot
        // to send.
        EXPECT_EQ(b.ladder.hello_for(p), ZVBytes());
        EXPECT_EQ(b.ladder.snapshot_for(p), ZVBytes());
    }

    // One replay per duel and per crossing, each with its context.
    const std::vector<ZVJson> duels = replays_of(ZVRecorder::KIND_LADDER);
    std::vector<ZVJson> crossings = replays_of(ZVRecorder::KIND_CROSSING);
    EXPECT_EQ(static_cast<int64_t>(duels.size()), b.duels_seen);
    EXPECT_EQ(static_cast<int64_t>(crossings.size()), l.crossings_played);
    // The server's own count must agree with the files found, duels and crossings together.
    EXPECT_EQ(b.ladder.replays_written(), static_cast<int64_t>(duels.size() + crossings.size()));
    ASSERT_FALSE(duels.empty());
    for (const char* key : {"player", "act", "step", "node", "foe_style", "foe_level", "powers", "foe_powers",
                            "ascension", "seed", "score0", "score1"})
        EXPECT_TRUE(duels[0].contains(key)) << key;
    EXPECT_EQ(duels[0]["mode"], "classé");
    EXPECT_EQ(duels[0]["per_team"], 1);
    // Ordered by crossing number, so the loop below does not depend on file names.
    std::sort(crossings.begin(), crossings.end(),
              [](const ZVJson& x, const ZVJson& y) { return x.at("crossing") < y.at("crossing"); });
    for (size_t c = 0; c < crossings.size(); ++c) {
        EXPECT_EQ(crossings[c]["mode"], "croisement");
        // Crossings are numbered from 1 and acts from 0, so the first crossing is recorded as
        // crossing 1 of act 0.
        EXPECT_EQ(crossings[c]["crossing"], static_cast<int64_t>(c) + 1);
        EXPECT_EQ(crossings[c]["act"], static_cast<int64_t>(c));
    }
}

// A crossing: one match for both teams, every human at its own team's seat;
// the team with more goals takes the point and is paid like a regular duel
// won by the goal difference, the other moves on to its boss unpaid.
TEST(LadderServerPlay, CrossingResolvedFromItsScore) {
    OwnUserDir user;
    Bench b(1, 1, true);
    ASSERT_TRUE(b.run_until([&] { return b.ladder.standings().phase == ZVLadder::Phase::CROSSING; }));
    ASSERT_EQ(b.ladder.standings().phase, ZVLadder::Phase::CROSSING);
    EXPECT_EQ(b.ladder.match_serial(1), b.ladder.match_serial(0));
    EXPECT_EQ(b.ladder.side_of(1), 1);
    const ZVMatchServer* m = b.ladder.server_for(1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->state().tick, 0); // opened on this tick, stepped from the next
    // For the crossing the rival team's powers stand in as the foe's, so the two lists must have
    // the same length.
    EXPECT_EQ(b.run(0).foe_powers.size(), b.run(1).powers.size());
    // Powers, gold and step are copied while the match is only just open, because resolving it
    // changes the runs.
    const ZVJson powers0 = power_id_list(b.run(0).powers), powers1 = power_id_list(b.run(1).powers);
    const std::array<int64_t, 2> gold = {b.run(0).gold, b.run(1).gold};
    const int64_t step = b.run(0).step;

    ASSERT_TRUE(b.run_until([&] { return b.ladder.standings().crossings_played == 1; }));
    EXPECT_TRUE(b.fault.empty()) << b.fault;
    const std::vector<ZVJson> crossings = replays_of(ZVRecorder::KIND_CROSSING);
    ASSERT_EQ(crossings.size(), 1u);
    // The replay holds the standings as the crossing began, so it reads 0 to 0 even though the
    // winner has its point by now.
    EXPECT_EQ(crossings[0]["points"], ZVJson::array({0, 0}));
    EXPECT_EQ(crossings[0]["powers"], powers0);
    EXPECT_EQ(crossings[0]["foe_powers"], powers1);
    // The final score is read from the replay, since the match itself is no longer the one being
    // played.
    const int64_t s0 = crossings[0]["score0"].get<int64_t>(), s1 = crossings[0]["score1"].get<int64_t>();
    const size_t winner = s0 > s1 ? 0 : 1, loser = 1 - winner;
    EXPECT_EQ(b.ladder.standings().points[winner], 1);
    EXPECT_EQ(b.ladder.standings().points[loser], 0);
    // Only the margin counts: a win by 3 to 1 would be paid as reward(0, 2, DUEL).
    EXPECT_EQ(b.run(static_cast<int64_t>(winner)).gold - gold[winner],
              ZVRun::reward(0, s0 > s1 ? s0 - s1 : s1 - s0, ZVRun::NodeKind::DUEL));
    EXPECT_EQ(b.run(static_cast<int64_t>(loser)).gold, gold[loser]);
    EXPECT_EQ(b.run(static_cast<int64_t>(loser)).step, step + 1); // its boss
    EXPECT_FALSE(b.run(static_cast<int64_t>(loser)).is_over());
}

// However the second run ends, the RUN every player gets on that tick shows
// the standings over (the bench checks the tick itself).
TEST(LadderServerPlay, EndOfLadderShownOnItsTick) {
    struct Case {
        const char* name;
        int64_t seed;
        Play play1;
        Phase run1;
    };
    // Each seed belongs with the ending it is expected to give, which is asserted below. A change
    // to how matches or runs play out may call for other seeds.
    const Case cases[] = {
        {"lost duel", 2, Play::CORNER, Phase::LOST},
        {"draft after the last boss", 3, Play::STRONG, Phase::WON},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(c.seed);
        // Team 0 plays to win in both cases, so only team 1's style and the seed tell them apart.
        b.play = {Play::STRONG, c.play1};
        ASSERT_TRUE(b.run_until([] { return false; }));
        EXPECT_TRUE(b.fault.empty()) << b.fault;
        EXPECT_EQ(b.run(1).phase, c.run1);
        for (const auto& got : b.final_run) {
            ASSERT_TRUE(got);
            EXPECT_EQ(got->at("ladder").at("phase"), static_cast<int64_t>(ZVLadder::Phase::OVER));
        }
    }
}

// Two humans per team: seats 0 and 2 in their duels against partnered
// computers, turns passed by drafts only, and a crossing with all four.
TEST(LadderServerPlay, TwoPerTeamThroughACrossing) {
    Bench b(5, 2);
    b.auto_pick = {false, true};
    // One tick sends the opening views and clears their marks; without it the check below for
    // nothing to resend would fail.
    b.tick();
    ZVLadderServer& l = b.ladder;
    EXPECT_TRUE(l.may_choose(0));
    EXPECT_FALSE(l.may_choose(1));
    // Out of turn: ignored, nothing to resend.
    l.pick(1, NODE, 0);
    EXPECT_EQ(b.run(0).phase, Phase::CHOOSING);
    EXPECT_FALSE(l.view_changed(0) || l.view_changed(1));
    // A draft pick outside a draft keeps the turn.
    l.pick(0, DRAFT, 0);
    l.pick(0, SKIP_DRAFT, 0);
    EXPECT_EQ(l.chooser(0), 0);
    // Still no gold, so the skip outside a draft earned nothing.
    EXPECT_EQ(b.run(0).gold, 0);

    const int64_t duel = offered(b.run(0), ZVRun::NodeKind::DUEL);
    ASSERT_GE(duel, 0);
    l.pick(0, NODE, duel);
    // The pick puts the run in its DUEL phase at once, before the match opens, so this wait does
    // not end on its first check.
    ASSERT_TRUE(b.run_until([&] { return b.run(0).phase != Phase::DUEL; }));
    ASSERT_EQ(b.run(0).phase, Phase::DRAFT);
    // Player 1 does not hold the turn, so the draft stays open until player 0 picks.
    l.pick(1, DRAFT, 0);
    EXPECT_EQ(b.run(0).phase, Phase::DRAFT);
    l.pick(0, DRAFT, 0);
    EXPECT_EQ(b.run(0).powers.size(), 1u);
    // The draft that was taken hands the turn to the teammate. Picking the node and playing the
    // duel did not.
    EXPECT_EQ(l.chooser(0), 1);
    EXPECT_TRUE(l.may_choose(1));
    EXPECT_FALSE(l.may_choose(0));
    EXPECT_TRUE(l.view_changed(0) && l.view_changed(1));
    // Sends the marked views. Player 1's RUN now says it is its turn and stays unread while
    // auto_pick is off for the team.
    b.tick();
    const std::vector<ZVRun::NodeKind> nodes = b.run(0).offered_nodes;
    l.pick(0, NODE, 0);
    EXPECT_EQ(b.run(0).phase, Phase::CHOOSING);
    EXPECT_EQ(b.run(0).offered_nodes, nodes);

    // From here the RUN kept for player 1 is acted on, which gets team 0 moving again.
    b.auto_pick = {true, true};
    ASSERT_TRUE(b.run_until([&] { return l.standings().phase == ZVLadder::Phase::CROSSING; }));
    ASSERT_EQ(l.standings().phase, ZVLadder::Phase::CROSSING);
    // All four humans share one match in a crossing, where in duels each team has its own.
    for (int64_t p = 0; p < 4; ++p) EXPECT_EQ(l.match_serial(p), l.match_serial(0));
    EXPECT_EQ(l.server_for(3)->seats(), 4);
    ASSERT_TRUE(b.run_until([&] { return l.standings().crossings_played == 1; }));
    EXPECT_EQ(l.standings().points[0] + l.standings().points[1], 1);
    EXPECT_TRUE(b.fault.empty()) << b.fault;
}

// ---------------------------------------------------------------------------
// Picks

TEST(LadderServerPicks, PickTable) {
    struct Step {
        int64_t player, what, index;
    };
    // expected: the run phase after the picks; -1: the node at index 0 was chosen.
    struct Case {
        const char* name;
        std::vector<Step> picks;
        int64_t phase;
        // Whether team 0's view must be marked for resending afterwards. Team 1's never may be.
        bool marked;
    };
    const Case cases[] = {
        {"first node", {{0, NODE, 0}}, -1, true},
        {"index past the nodes opens the shop", {{0, NODE, 2}}, static_cast<int64_t>(Phase::SHOP), true},
        {"largest index opens the shop", {{0, NODE, 65535}}, static_cast<int64_t>(Phase::SHOP), true},
        {"shop and back",
         {{0, SHOP_OPEN, 0}, {0, BUY, 0}, {0, SHOP_LEAVE, 0}},
         static_cast<int64_t>(Phase::CHOOSING),
         true},
        {"nothing to buy without gold",
         {{0, SHOP_OPEN, 0}, {0, BUY, 0}},
         static_cast<int64_t>(Phase::SHOP),
         true},
        // Accepted but out of phase: the run ignores it, the view is resent.
        {"event while choosing", {{0, EVENT, 0}}, static_cast<int64_t>(Phase::CHOOSING), true},
        {"draft while choosing", {{0, DRAFT, 1}}, static_cast<int64_t>(Phase::CHOOSING), true},
        // Ignored outright.
        {"unknown pick", {{0, 7, 0}, {0, 255, 0}, {0, -1, 0}}, static_cast<int64_t>(Phase::CHOOSING), false},
        {"player out of range",
         {{2, NODE, 0}, {-1, NODE, 0}, {99, SHOP_OPEN, 0}},
         static_cast<int64_t>(Phase::CHOOSING),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVLadderServer l = fresh();
        // Kept to show that team 0's picks leave the other team's run exactly as it was.
        const ZVJson before = l.standings().runs[1].to_dict();
        // Read before the picks, since choosing a node can change what is offered.
        const ZVRun::NodeKind first = l.standings().runs[0].offered_nodes.at(0);
        // The case with index 2 relies on exactly two nodes being offered, which makes 2 the first
        // index past the end.
        ASSERT_EQ(l.standings().runs[0].offered_nodes.size(), 2u);
        for (const Step& s : c.picks) l.pick(s.player, s.what, s.index);
        const ZVRun& run = l.standings().runs[0];
        if (c.phase == -1) {
            EXPECT_EQ(run.current_node, first);
            EXPECT_EQ(run.phase, first == ZVRun::NodeKind::EVENT ? Phase::EVENT : Phase::DUEL);
        } else {
            EXPECT_EQ(static_cast<int64_t>(run.phase), c.phase);
        }
        EXPECT_EQ(l.view_changed(0), c.marked);
        EXPECT_FALSE(l.view_changed(1));
        EXPECT_EQ(ZVJson(l.standings().runs[1].to_dict()), ZVJson(before));
    }
}

// A team at the meeting point may not pick its next node; when its rival's
// run ends there it is told at once and plays on alone.
TEST(LadderServerPicks, WaitingTeamHeldThenReleased) {
    Bench b(2);
    // Team 0 makes no picks and stays behind, so team 1 is the one that reaches the meeting point
    // and waits.
    b.auto_pick = {false, true};
    ASSERT_TRUE(b.run_until([&] { return b.ladder.standings().waiting(1); }));
    ASSERT_TRUE(b.ladder.standings().waiting(1));
    // Delivers the views that tell both teams about the wait, and clears the marks so that the
    // ignored picks below can be seen to set none.
    b.tick();
    EXPECT_TRUE((*b.final_run[1])["ladder"]["waiting"].get<bool>());
    EXPECT_TRUE((*b.final_run[0])["ladder"]["rival_waiting"].get<bool>());
    const std::vector<ZVRun::NodeKind> nodes = b.run(1).offered_nodes;
    // Index 2 would open the shop for a team that is free to choose. Here it is refused like the
    // real nodes, and only SHOP_OPEN gets in.
    for (int64_t index : {0, 1, 2}) b.ladder.pick(1, NODE, index);
    EXPECT_EQ(b.run(1).phase, Phase::CHOOSING);
    EXPECT_EQ(b.run(1).offered_nodes, nodes);
    EXPECT_FALSE(b.ladder.view_changed(1));
    b.ladder.pick(1, SHOP_OPEN, 0); // the shop stays open to it
    EXPECT_EQ(b.run(1).phase, Phase::SHOP);
    b.ladder.pick(1, SHOP_LEAVE, 0);

    // Team 0 now acts on the RUN it kept and loses on purpose, while team 1 stops picking so that
    // it is still waiting when that happens.
    b.play = {Play::CORNER, Play::STRONG};
    b.auto_pick = {true, false};
    ASSERT_TRUE(b.run_until([&] { return b.run(0).is_over(); }));
    ASSERT_EQ(b.run(0).phase, Phase::LOST);
    EXPECT_FALSE(b.ladder.standings().waiting(1));
    ASSERT_TRUE(b.final_run[1]);
    // The wait stops right after the tick that ended run 0, so this RUN was sent no later than
    // that tick.
    EXPECT_FALSE((*b.final_run[1])["ladder"]["waiting"].get<bool>());
    b.ladder.pick(1, NODE, 0);
    // The same pick that was refused during the wait now moves the run on.
    EXPECT_NE(b.run(1).phase, Phase::CHOOSING);
    EXPECT_TRUE(b.fault.empty()) << b.fault;
}

// ---------------------------------------------------------------------------
// Views, serials, forfeit, replays, determinism

TEST(LadderServerViews, RunPacketClearsOnlyItsPlayer) {
    ZVLadderServer l(3, content(), zv_test_text(), 0, 2);
    for (int64_t p = 0; p < 4; ++p) EXPECT_TRUE(l.view_changed(p));
    // Players out of range are answered with false here, not clamped to a real seat as team_of()
    // and side_of() do.
    EXPECT_FALSE(l.view_changed(4));
    EXPECT_FALSE(l.view_changed(-1));
    const uint8_t token[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    // The 8 token bytes come back as 16 lower-case hex digits, two per byte, with the leading zero
    // of 0x01 kept.
    auto greeting = P::decode_run(l.run_packet(2, token));
    ASSERT_TRUE(greeting);
    EXPECT_EQ((*greeting)["ladder"]["token"], "0123456789abcdef");
    EXPECT_EQ((*greeting)["ladder"]["player"], 1);
    EXPECT_EQ((*greeting)["ladder"]["rank"], 0);
    // Rank 0 has the first turn in each team, so player 2 may choose while its teammate may not.
    EXPECT_EQ((*greeting)["ladder"]["my_turn"], true);
    EXPECT_EQ((*greeting)["run"]["phase"], static_cast<int64_t>(Phase::CHOOSING));
    EXPECT_FALSE(l.view_changed(2));
    EXPECT_TRUE(l.view_changed(0) && l.view_changed(1) && l.view_changed(3));
    for (int64_t p : {0, 1, 3}) EXPECT_EQ((*P::decode_run(l.run_packet(p, {})))["ladder"]["token"], "");
    // Player 1's mark is already cleared by the loop above: run_packet() builds a full view
    // whether or not one is due.
    EXPECT_EQ((*P::decode_run(l.run_packet(1, {})))["ladder"]["my_turn"], false);

    // A pick marks its team only; its duel opens on the next step.
    const int64_t duel = offered(l.standings().runs[0], ZVRun::NodeKind::DUEL);
    ASSERT_GE(duel, 0);
    l.pick(0, NODE, duel);
    EXPECT_TRUE(l.view_changed(0) && l.view_changed(1));
    EXPECT_FALSE(l.view_changed(2) || l.view_changed(3));
    // The pick alone opens no match. The serial stays 0 and there is no HELLO until step() runs.
    EXPECT_EQ(l.match_serial(0), 0);
    EXPECT_TRUE(l.hello_for(0).empty());
    // Clears the marks the pick left, so those checked after step() come from the duel opening.
    l.run_packet(0, {});
    l.run_packet(1, {});
    l.step();
    EXPECT_TRUE(l.view_changed(0) && l.view_changed(1));
    EXPECT_NE(l.match_serial(0), 0);
    EXPECT_EQ(l.match_serial(1), l.match_serial(0));
    EXPECT_EQ(l.match_serial(2), 0);
    EXPECT_TRUE(l.snapshot_for(2).empty());
    auto hello = P::decode_hello(l.hello_for(1));
    ASSERT_TRUE(hello);
    // Player 1 has rank 1, and humans hold seats 0 and 2 in a duel.
    EXPECT_EQ(hello->player, 2);
    EXPECT_EQ(hello->token, ZVBytes(8, 0));
    // A duel is opened and stepped within the same step(), so its first snapshot is already at
    // tick 1, whereas a crossing is still at 0 on the tick it opens.
    EXPECT_EQ(P::decode_snapshot(l.snapshot_for(1))->tick, 1);
}

TEST(LadderServerViews, InputsReachOnlyThePlayersOwnMatch) {
    ZVLadderServer l = fresh();
    const int64_t duel = offered(l.standings().runs[0], ZVRun::NodeKind::DUEL);
    ASSERT_GE(duel, 0);
    l.pick(0, NODE, duel);
    l.step();
    const ZVMatchServer* m = l.server_for(0);
    ASSERT_NE(m, nullptr);
    const int64_t tick = m->state().tick;
    // One x, y pair, so the packet holds a single target for the tick about to be played.
    const double xy[2] = {0.1, -0.3};
    const ZVBytes packet = P::encode_input(tick, xy);
    l.input(1, packet);  // no match of its own: dropped
    l.input(-1, packet); // nobody
    l.input(5, packet);
    // Out-of-range players are dropped, not clamped: had -1 been taken for player 0, the lead
    // would already be 1.
    EXPECT_EQ(m->lead_of(0), 0);
    l.input(0, packet);
    EXPECT_EQ(m->lead_of(0), 1);
}

TEST(LadderServerViews, ForfeitEndsTheLadderAtOnce) {
    Bench b(1);
    // Waits until a match is well under way, so the forfeit comes in the middle of play.
    ASSERT_TRUE(b.run_until([&] {
        const ZVMatchServer* m = b.ladder.server_for(0);
        return m && m->state().tick >= 20;
    }));
    const ZVMatchServer* m = b.ladder.server_for(0);
    ASSERT_NE(m, nullptr);
    const int64_t tick = m->state().tick;
    EXPECT_FALSE(b.ladder.is_over());
    b.ladder.end();
    EXPECT_TRUE(b.ladder.is_over());
    EXPECT_EQ(b.ladder.standings().phase, ZVLadder::Phase::OVER);
    b.ladder.step();
    // Reads the match after end(), so the ladder must keep the object alive. An unchanged tick
    // shows that step() does nothing once the ladder is over.
    EXPECT_EQ(m->state().tick, tick);
    EXPECT_TRUE(b.ladder.is_over());
}

TEST(LadderServerViews, FinishReplaysWritesMatchesInProgressOnce) {
    OwnUserDir user;
    Bench b(1, 1, true);
    ASSERT_TRUE(b.run_until([&] {
        const ZVMatchServer* m = b.ladder.server_for(0);
        return m && m->state().tick >= 30;
    }));
    // One or two: team 1 may be between matches at this moment, for instance in a draft or an
    // event.
    const size_t in_progress = (b.ladder.server_for(0) ? 1 : 0) + (b.ladder.server_for(1) ? 1 : 0);
    // No duel has finished yet, so each file found after finish_replays() comes from a match in
    // progress.
    EXPECT_TRUE(replays_of(ZVRecorder::KIND_LADDER).empty());
    b.ladder.finish_replays();
    EXPECT_EQ(replays_of(ZVRecorder::KIND_LADDER).size(), in_progress);
    EXPECT_EQ(b.ladder.replays_written(), static_cast<int64_t>(in_progress));
    // A second call must add nothing, and neither must the normal end of the same match, which the
    // wait below lets happen.
    b.ladder.finish_replays();
    const int64_t serial = b.ladder.match_serial(0);
    ASSERT_TRUE(b.run_until([&] { return b.ladder.match_serial(0) != serial; }));
    EXPECT_EQ(replays_of(ZVRecorder::KIND_LADDER).size(), in_progress); // that match was already written
}

TEST(LadderServerViews, NoReplaysUnlessAsked) {
    OwnUserDir user;
    Bench b(1);
    // By now duels and a crossing have all ended, so each kind of replay would have had a chance
    // to be written.
    ASSERT_TRUE(b.run_until([&] { return b.ladder.standings().crossings_played == 1; }));
    b.ladder.finish_replays();
    EXPECT_TRUE(replays_of(ZVRecorder::KIND_LADDER).empty());
    EXPECT_TRUE(replays_of(ZVRecorder::KIND_CROSSING).empty());
    EXPECT_EQ(b.ladder.replays_written(), 0);
}

// The host's setup lives only during the factory call: the ladder keeps
// copies of the tuning and the catalogue.
TEST(LadderServerViews, FactoryCopiesTheSetup) {
    std::unique_ptr<ZVHostLadder> made;
    {
        ZVContent cat = content();
        ZVTuning t = short_matches();
        // Set to 3, not the usual 1 of these matches, so the HELLO decoded below shows which
        // tuning the ladder really uses.
        t.goals_to_win = 3;
        ZVLadderSetup setup;
        setup.seed = 3;
        setup.content = &cat;
        setup.per_team = 2;
        setup.tuning = &t;
        made = ZVLadderServer::factory(zv_test_text())(setup);
    }
    ASSERT_NE(made, nullptr);
    // The factory returns the host's interface. The cast holds because it builds a ZVLadderServer,
    // and it gives access to the standings.
    auto& l = static_cast<ZVLadderServer&>(*made);
    EXPECT_EQ(l.players(), 4);
    // A ladder with the same seed and team size, built directly from the full catalogue, must
    // start with the same run. This is read after cat is gone.
    EXPECT_EQ(ZVJson(l.standings().runs[0].to_dict()), ZVJson(fresh(2).standings().runs[0].to_dict()));
    const int64_t duel = offered(l.standings().runs[0], ZVRun::NodeKind::DUEL);
    ASSERT_GE(duel, 0);
    made->pick(0, NODE, duel);
    made->step();
    // The HELLO is built after t has been destroyed, so the 3 can only come from a copy.
    auto hello = P::decode_hello(made->hello_for(0));
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->tuning.goals_to_win, 3);
    EXPECT_EQ(hello->sides.size(), 4u);

    // Without a catalogue the ladder still plays, with no powers to offer.
    ZVLadderSetup bare;
    bare.seed = 3;
    std::unique_ptr<ZVHostLadder> plain = ZVLadderServer::factory(zv_test_text())(bare);
    ASSERT_NE(plain, nullptr);
    // Nothing to stock the shop with, and this must leave it empty without ending the run.
    EXPECT_TRUE(static_cast<ZVLadderServer&>(*plain).standings().runs[0].shop_stock.empty());
    EXPECT_FALSE(plain->is_over());
}

// Two ladders from one seed under the same inputs send the same bytes.
TEST(LadderServerViews, SameSeedSameLadder) {
    for (int64_t per_team : {1, 2}) {
        SCOPED_TRACE(per_team);
        Bench a(4242, per_team), b(4242, per_team), other(4243, per_team);
        // The result is ignored on purpose: the ladder need not finish within 3000 ticks, as long
        // as a and b go equally far.
        a.run_until([] { return false; }, 3000);
        b.run_until([] { return false; }, 3000);
        other.run_until([] { return false; }, 300);
        EXPECT_TRUE(a.fault.empty()) << a.fault;
        EXPECT_EQ(a.ticks, b.ticks);
        EXPECT_EQ(a.packets, b.packets);
        EXPECT_EQ(a.digest, b.digest);
        EXPECT_NE(a.digest, other.digest);
        // More than one duel must have opened, so the digest also covers the passage from one
        // match to the next.
        EXPECT_GT(a.duels_seen, 1);
        EXPECT_EQ(ZVJson(a.run(0).to_dict()), ZVJson(b.run(0).to_dict()));
        EXPECT_EQ(ZVJson(a.run(1).to_dict()), ZVJson(b.run(1).to_dict()));
    }
}
} // namespace
