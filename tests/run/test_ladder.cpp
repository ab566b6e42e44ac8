/*
 * Tests a race between two runs that start from the same seed and meet in a duel, called a
 * crossing, once per act. Small helpers drive each run through its phases until it waits for the
 * rival, loses or ends. The ladder then goes from RUNNING to CROSSING with begin_crossing and back
 * with resolve_crossing, and settles to OVER once both runs have ended. Several tests write act,
 * step, phase or points straight into the ladder, so that they reach a position without playing up
 * to it.
 */
#include <gtest/gtest.h>

#include "run/zv_bosses.hpp"
#include "run/zv_catalogue.hpp"
#include "run/zv_ladder.hpp"
#include "run/zv_power_levels.hpp"
#include "run/zv_run.hpp"
#include "run/zv_text.hpp"
#include "support/zv_test_text.hpp"
#include "zv_run_fixtures.hpp"

namespace {
using Phase = ZVRun::Phase;
using LPhase = ZVLadder::Phase;

class Ladder : public ZVPackagedRunCase {};

// Reduces a list of powers to its ids, in order, so that two lists can be compared and a failure
// prints readable names.
std::vector<std::string> ids(const std::vector<ZVPower>& list) {
    std::vector<std::string> out;
    for (const auto& p : list) out.push_back(p.id);
    return out;
}

// One call of a player who wins every duel by one and takes the first offer.
void play_one(ZVRun& r) {
    switch (r.phase) {
    case Phase::CHOOSING:
        r.choose(0);
        break;
    case Phase::DUEL:
        r.resolve_duel(true, 1);
        break;
    case Phase::DRAFT:
        r.take_draft(0);
        break;
    case Phase::SHOP:
        r.leave_shop();
        break;
    case Phase::EVENT:
        r.acknowledge_event();
        break;
    // A run that is won or lost has no move left, so the call changes nothing. The callers limit
    // their number of calls, so a run that stops advancing cannot hang the test.
    default:
        break;
    }
}

// Plays the team's run until it waits at a meeting point or is over, without
// ever picking a node while waiting.
void play_until_waiting(ZVLadder& l, int64_t team) {
    ZVRun& r = l.runs[static_cast<size_t>(team)];
    // Waiting is tested before each move, because a waiting run is in CHOOSING and play_one would
    // pick a node and walk past the meeting point. If the rival is already out, waiting stays
    // false and the run is played to its end.
    for (int calls = 0; calls < 500 && !l.waiting(team) && !r.is_over(); ++calls) play_one(r);
}

// Plays the run to its end, winning everything.
void play_out(ZVRun& r) {
    for (int calls = 0; calls < 500 && !r.is_over(); ++calls) play_one(r);
}

// Loses the team's next duel: a node that is not an event, then a lost duel.
void lose_next_duel(ZVRun& r) {
    for (int calls = 0; calls < 50 && r.phase != Phase::DUEL; ++calls) {
        // An event would use up a step without a duel, so the second node is taken when the first
        // is an event and there is a choice. With a single node, or in another phase, play_one
        // moves the run on until a duel begins.
        if (r.phase == Phase::CHOOSING && r.offered_nodes.size() > 1 &&
            r.offered_nodes[0] == ZVRun::NodeKind::EVENT)
            r.choose(1);
        else
            play_one(r);
    }
    r.resolve_duel(false, 3);
}
} // namespace

TEST_F(Ladder, CreatesTwoIdenticalRunsAndEmptyStandings) {
    ZVLadder l = ZVLadder::create(777, content, zv_test_text(), 3);
    // Both teams must face the same road, so their saved states and their random generators have
    // to match. The comparison with a run created on its own shows that the ladder adds nothing to
    // the saved state.
    EXPECT_EQ(l.runs[0].to_dict(), l.runs[1].to_dict());
    EXPECT_EQ(l.runs[0].rng.state, l.runs[1].rng.state);
    EXPECT_EQ(l.runs[0].to_dict(), ZVRun::create(777, content, zv_test_text(), 3).to_dict());
    for (const ZVRun& r : l.runs) {
        EXPECT_EQ(r.seats, 2);
        EXPECT_EQ(r.edge, 0);
        EXPECT_EQ(r.ascension, 3);
    }
    EXPECT_EQ(l.points, (std::array<int64_t, 2>{0, 0}));
    EXPECT_EQ(l.phase, LPhase::RUNNING);
    EXPECT_EQ(l.crossings_played, 0);
    EXPECT_EQ(l.winner, -1);
    EXPECT_FALSE(l.is_over());
}

TEST_F(Ladder, WaitingMeansChoosingAtTheLastRegularStepOfTheCrossingsAct) {
    struct Case {
        int64_t act, step;
        Phase phase, rival_phase;
        int64_t crossings;
        bool waits;
    };
    // A team waits only when five things hold: it is choosing, the rival is neither lost nor won,
    // the act equals the number of crossings played, the act is one of the three, and the step is
    // the last before the boss. That step is 2 in act 0, which has four steps with its boss, and 3
    // in acts 1 and 2, which have five.
    for (Case c : {
             Case{0, 2, Phase::CHOOSING, Phase::CHOOSING, 0, true},
             Case{0, 1, Phase::CHOOSING, Phase::CHOOSING, 0, false}, // one step early
             Case{0, 3, Phase::CHOOSING, Phase::CHOOSING, 0, false}, // the boss step
             Case{0, 2, Phase::SHOP, Phase::CHOOSING, 0, false},     // in the shop
             Case{0, 2, Phase::DUEL, Phase::CHOOSING, 0, false},     // playing
             Case{0, 2, Phase::EVENT, Phase::CHOOSING, 0, false},    // reading an event
             Case{0, 2, Phase::CHOOSING, Phase::LOST, 0, false},     // the rival is out
             Case{0, 2, Phase::CHOOSING, Phase::WON, 0, false},      // the rival finished
             Case{0, 2, Phase::CHOOSING, Phase::DUEL, 0, true},      // the rival still plays
             Case{1, 3, Phase::CHOOSING, Phase::CHOOSING, 1, true},  // the second crossing
             Case{1, 3, Phase::CHOOSING, Phase::CHOOSING, 0, false}, // act 0's crossing never met
             Case{0, 2, Phase::CHOOSING, Phase::CHOOSING, 1, false}, // act 0's crossing played
             Case{2, 3, Phase::CHOOSING, Phase::SHOP, 2, true},      // the third crossing
             Case{2, 3, Phase::CHOOSING, Phase::CHOOSING, 3, false}, // all crossings played
         }) {
        // Each case is played from both sides, with 1 - team as the rival, so a rule that holds
        // for team 0 only would fail here.
        for (int64_t team : {0, 1}) {
            ZVLadder l = ZVLadder::create(5, content, zv_test_text());
            ZVRun& r = l.runs[static_cast<size_t>(team)];
            r.act = c.act;
            r.step = c.step;
            r.phase = c.phase;
            l.runs[static_cast<size_t>(1 - team)].phase = c.rival_phase;
            l.crossings_played = c.crossings;
            EXPECT_EQ(l.waiting(team), c.waits)
                << "team " << team << " act " << c.act << " step " << c.step << " crossings " << c.crossings;
        }
    }
    ZVLadder l = ZVLadder::create(5, content, zv_test_text());
    // A team number outside 0 and 1 gets a plain answer, false or 0, and must not be used as an
    // index into the two runs.
    EXPECT_FALSE(l.waiting(-1));
    EXPECT_FALSE(l.waiting(2));
    EXPECT_EQ(l.progress(2), 0);
}

TEST_F(Ladder, BothAtTheFirstMeetingPointCrossWithEachOthersPowers) {
    ZVLadder l = ZVLadder::create(11, content, zv_test_text());
    play_until_waiting(l, 0);
    ASSERT_TRUE(l.waiting(0));
    EXPECT_FALSE(l.ready_to_cross()) << "the team that arrives first waits";
    // A snapshot of the first run's state taken before the early call, so that any change made by
    // begin_crossing would show.
    std::string before = ZVJsonIO::dump(l.runs[0].to_dict(), -1);
    l.begin_crossing();
    EXPECT_EQ(l.phase, LPhase::RUNNING);
    EXPECT_EQ(ZVJsonIO::dump(l.runs[0].to_dict(), -1), before) << "no crossing before both are there";

    play_until_waiting(l, 1);
    ASSERT_TRUE(l.ready_to_cross());
    // Give the teams different powers, as real players would have.
    l.runs[0].powers = {*catalogue.by_id("grand_maillet")};
    // The lists differ in content and in length, so the check below can tell the rival's powers
    // from a team's own. They must be set before begin_crossing, which hands each run the powers
    // of the other to fight against.
    l.runs[1].powers = {*catalogue.by_id("rabot"), *catalogue.by_id("pulsar")};
    l.begin_crossing();
    EXPECT_EQ(l.phase, LPhase::CROSSING);
    EXPECT_FALSE(l.ready_to_cross());
    for (int64_t team : {0, 1}) {
        const ZVRun& r = l.runs[static_cast<size_t>(team)];
        EXPECT_EQ(r.phase, Phase::DUEL);
        EXPECT_EQ(r.foe_level, -1);
        EXPECT_EQ(r.foe_name, zv_test_text().t("ui.ladder.rival"));
        EXPECT_EQ(ids(r.foe_powers), ids(l.runs[static_cast<size_t>(1 - team)].powers));
        EXPECT_FALSE(l.waiting(team));
    }
}

TEST_F(Ladder, ResolvingACrossingScoresPaysTheWinnerAndSendsTheLoserToItsBoss) {
    for (int64_t winner : {0, 1}) {
        ZVLadder l = ZVLadder::create(23, content, zv_test_text(), 2);
        play_until_waiting(l, 0);
        play_until_waiting(l, 1);
        l.begin_crossing();
        ASSERT_EQ(l.phase, LPhase::CROSSING);
        // These are references into the ladder, so they show the state after resolve_crossing.
        // Gold and wins are copied to plain numbers first, because they would otherwise change
        // along with the run.
        ZVRun& won = l.runs[static_cast<size_t>(winner)];
        ZVRun& lost = l.runs[static_cast<size_t>(1 - winner)];
        int64_t gold_won = won.gold, gold_lost = lost.gold, wins_lost = lost.wins;

        // Out of range teams change nothing, even during a crossing.
        for (int64_t bad : {-1, 2}) l.resolve_crossing(bad, 2);
        EXPECT_EQ(l.phase, LPhase::CROSSING);
        EXPECT_EQ(l.points, (std::array<int64_t, 2>{0, 0}));

        l.resolve_crossing(winner, 2);
        EXPECT_EQ(l.points[static_cast<size_t>(winner)], 1);
        EXPECT_EQ(l.points[static_cast<size_t>(1 - winner)], 0);
        EXPECT_EQ(l.crossings_played, 1);
        EXPECT_EQ(l.phase, LPhase::RUNNING);
        EXPECT_EQ(l.winner, -1);
        // The winner is paid at the rate of an ordinary duel and goes on to a draft of three
        // powers. The loser keeps its gold and win count and is offered the boss as its only node.
        EXPECT_EQ(won.gold, gold_won + ZVRun::reward(2, 2, ZVRun::NodeKind::DUEL));
        EXPECT_EQ(won.phase, Phase::DRAFT);
        EXPECT_EQ(won.offered_powers.size(), 3u);
        EXPECT_EQ(lost.gold, gold_lost);
        EXPECT_EQ(lost.wins, wins_lost);
        EXPECT_EQ(lost.phase, Phase::CHOOSING) << "a lost crossing does not end the run";
        EXPECT_EQ(lost.offered_nodes, std::vector<ZVRun::NodeKind>{ZVRun::NodeKind::BOSS});
        EXPECT_FALSE(l.waiting(1 - winner));

        // A second result for the same crossing is ignored.
        l.resolve_crossing(1 - winner, 4);
        // The first result has already put the ladder back to RUNNING, so a late or repeated one
        // finds no crossing to resolve and gives no point.
        EXPECT_EQ(l.points[static_cast<size_t>(1 - winner)], 0);
        EXPECT_EQ(l.crossings_played, 1);
    }
}

TEST_F(Ladder, ProgressCountsCompletedActsWithTheirBossesPlusTheStep) {
    struct Case {
        int64_t act, step, progress;
    };
    // Acts hold 4, 5 and 5 steps with their bosses, and progress adds the lengths of the finished
    // acts to the current step. Act 1, step 4 gives 4 + 4 = 8; act 2, step 3 gives 9 + 3 = 12; act
    // 3, step 0 gives 14, which is where a won run stands.
    for (Case c : {Case{0, 0, 0}, Case{0, 2, 2}, Case{0, 3, 3}, Case{1, 0, 4}, Case{1, 4, 8}, Case{2, 0, 9},
                   Case{2, 3, 12}, Case{2, 4, 13}, Case{3, 0, 14}}) {
        ZVLadder l = ZVLadder::create(1, content, zv_test_text());
        l.runs[1].act = c.act;
        l.runs[1].step = c.step;
        EXPECT_EQ(l.progress(1), c.progress) << c.act << " " << c.step;
        EXPECT_EQ(l.progress(0), 0);
    }
    // A real run won from end to end.
    ZVLadder l = ZVLadder::create(3, content, zv_test_text());
    play_out(l.runs[0]);
    ASSERT_EQ(l.runs[0].phase, Phase::WON);
    EXPECT_EQ(l.progress(0), 14);
}

TEST_F(Ladder, SettlingGivesUnplayedCrossingsToTheFurtherTeamThenNamesTheWinner) {
    struct Team {
        int64_t act, step;
        Phase phase;
    };
    struct Case {
        const char* what;
        Team t0, t1;
        int64_t crossings;
        std::array<int64_t, 2> before, after;
        int64_t winner;
        LPhase phase;
    };
    const Team won{3, 0, Phase::WON};
    // Crossings never played go to the team with more progress. With two played at 1-1, reaching
    // step 3 of act 2 beats step 1, 12 against 10, so the third makes it 1-2. Equal progress gives
    // them to nobody. The winner is then decided by points first, and by progress only when points
    // are equal; if both are equal the winner stays -1.
    for (const Case& c : {
             Case{"both out at the first duel: a draw",
                  {0, 0, Phase::LOST},
                  {0, 0, Phase::LOST},
                  0,
                  {0, 0},
                  {0, 0},
                  -1,
                  LPhase::OVER},
             Case{"the survivor of act 0 takes all three",
                  {0, 1, Phase::LOST},
                  won,
                  0,
                  {0, 0},
                  {0, 3},
                  1,
                  LPhase::OVER},
             Case{"1-1, then both out in act 2: the further wins 2-1",
                  {2, 1, Phase::LOST},
                  {2, 3, Phase::LOST},
                  2,
                  {1, 1},
                  {1, 2},
                  1,
                  LPhase::OVER},
             Case{"the same the other way round",
                  {2, 3, Phase::LOST},
                  {2, 1, Phase::LOST},
                  2,
                  {1, 1},
                  {2, 1},
                  0,
                  LPhase::OVER},
             Case{"equal points and equal reach: a draw",
                  {2, 2, Phase::LOST},
                  {2, 2, Phase::LOST},
                  2,
                  {1, 1},
                  {1, 1},
                  -1,
                  LPhase::OVER},
             Case{"all played: points beat reach",
                  won,
                  {2, 4, Phase::LOST},
                  3,
                  {1, 2},
                  {1, 2},
                  1,
                  LPhase::OVER},
             // Standings set by hand (a forfeit's leftovers): equal points, reach decides.
             Case{
                 "equal points: reach decides", {2, 1, Phase::LOST}, won, 3, {2, 2}, {2, 2}, 1, LPhase::OVER},
             Case{"one run still going",
                  {0, 1, Phase::LOST},
                  {1, 2, Phase::CHOOSING},
                  0,
                  {0, 0},
                  {0, 0},
                  -1,
                  LPhase::RUNNING},
         }) {
        for (bool ask : {true, false}) {
            ZVLadder l = ZVLadder::create(2, content, zv_test_text());
            const Team* teams[2] = {&c.t0, &c.t1};
            for (size_t i = 0; i < 2; ++i) {
                l.runs[i].act = teams[i]->act;
                l.runs[i].step = teams[i]->step;
                l.runs[i].phase = teams[i]->phase;
            }
            l.crossings_played = c.crossings;
            l.points = c.before;
            // Settling happens through either call: is_over() does it while answering, and
            // note_progress() does it without an answer. Each case runs both ways on a new ladder
            // and must give the same standings.
            if (ask)
                EXPECT_EQ(l.is_over(), c.phase == LPhase::OVER) << c.what;
            else
                l.note_progress();
            EXPECT_EQ(l.points, c.after) << c.what;
            EXPECT_EQ(l.winner, c.winner) << c.what;
            EXPECT_EQ(l.phase, c.phase) << c.what;
            // Settling twice gives nothing more.
            l.note_progress();
            EXPECT_EQ(l.points, c.after) << c.what;
        }
    }
}

TEST_F(Ladder, NothingSettlesDuringACrossingOrAfterAForcedEnd) {
    ZVLadder l = ZVLadder::create(2, content, zv_test_text());
    l.phase = LPhase::CROSSING;
    l.runs[0].phase = l.runs[1].phase = Phase::LOST;
    // Gives team 1 more progress, 2 against 0, so settling now would give it all three crossings.
    // The points staying at 0-0 shows that the CROSSING phase holds the settlement back.
    l.runs[1].step = 2;
    EXPECT_FALSE(l.is_over());
    EXPECT_EQ(l.points, (std::array<int64_t, 2>{0, 0}));

    // The server forces the end after a forfeit and names the winner itself.
    l.phase = LPhase::OVER;
    // Names the team with less progress, so the answer would change if is_over() worked out the
    // winner again. An imposed end keeps its winner and its points, and a later crossing result is
    // ignored.
    l.winner = 0;
    EXPECT_TRUE(l.is_over());
    EXPECT_EQ(l.winner, 0);
    EXPECT_EQ(l.points, (std::array<int64_t, 2>{0, 0}));
    l.resolve_crossing(1, 3);
    EXPECT_EQ(l.points, (std::array<int64_t, 2>{0, 0}));
}

TEST_F(Ladder, ATeamWhoseRivalIsOutPlaysAloneAndTakesEveryCrossing) {
    ZVLadder l = ZVLadder::create(31, content, zv_test_text());
    play_until_waiting(l, 1);
    ASSERT_TRUE(l.waiting(1));
    // The order matters: team 1 is already waiting when its rival drops out, so this shows that a
    // waiting team is released and not left stuck at the meeting point.
    lose_next_duel(l.runs[0]);
    ASSERT_EQ(l.runs[0].phase, Phase::LOST);
    EXPECT_FALSE(l.waiting(1)) << "nobody is coming";
    EXPECT_FALSE(l.is_over());
    play_out(l.runs[1]);
    ASSERT_EQ(l.runs[1].phase, Phase::WON);
    EXPECT_TRUE(l.is_over());
    EXPECT_EQ(l.points, (std::array<int64_t, 2>{0, 3}));
    EXPECT_EQ(l.winner, 1);
    // The three points were given at the settlement, not won in duels, so the count of crossings
    // played stays at 0.
    EXPECT_EQ(l.crossings_played, 0);
    EXPECT_EQ(l.progress(1), 14);
    EXPECT_LT(l.progress(0), 14);
}

TEST_F(Ladder, ThreeCrossingsOnePerActThenPointsDecide) {
    ZVLadder l = ZVLadder::create(47, content, zv_test_text(), 1);
    // Team 0 wins the first and third crossings and team 1 the second, which gives 2-1. The third
    // is still played in full because there is no early end.
    const int64_t winners[] = {0, 1, 0};
    for (int64_t crossing = 0; crossing < ZVLadder::CROSSINGS; ++crossing) {
        play_until_waiting(l, 0);
        play_until_waiting(l, 1);
        ASSERT_TRUE(l.ready_to_cross()) << "crossing " << crossing;
        EXPECT_EQ(l.runs[0].act, crossing);
        l.begin_crossing();
        l.resolve_crossing(winners[crossing], 1);
        EXPECT_EQ(l.crossings_played, crossing + 1);
        // Nobody waits again before the next act's meeting point.
        EXPECT_FALSE(l.waiting(0));
        EXPECT_FALSE(l.waiting(1));
    }
    EXPECT_EQ(l.points, (std::array<int64_t, 2>{2, 1}));
    play_out(l.runs[0]);
    // One finished run is not enough: the ladder stays open until the other ends too. All three
    // crossings have been played by then, so settling adds no points and 2-1 stands.
    EXPECT_FALSE(l.is_over());
    play_out(l.runs[1]);
    ASSERT_EQ(l.runs[0].phase, Phase::WON);
    ASSERT_EQ(l.runs[1].phase, Phase::WON);
    EXPECT_TRUE(l.is_over());
    EXPECT_EQ(l.points, (std::array<int64_t, 2>{2, 1}));
    EXPECT_EQ(l.winner, 0);
}
