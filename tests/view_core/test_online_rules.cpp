// The online screens' rules without a window or a socket: the mirror copy,
// the waiting, ladder and end texts, the pause countdown, the room formats,
// the LAN page's signature and the goal cued once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/zv_text.hpp"
#include "sim/zv_state.hpp"
#include "sim/zv_super_table.hpp"
#include "support/zv_test_text.hpp"
#include "view_core/zv_online_rules.hpp"

namespace {

using R = ZVOnlineRules;

// A two-seat state whose values differ from seat to seat and are not zero where the tests look, so
// a forgotten swap or sign change shows up as a wrong number.
ZVState two_seats() {
    ZVState s = ZVState::create(7, ZVSuperTable::empty(), nullptr, 2);
    s.tick = 321;
    s.puck_x = 0.1;
    s.puck_y = -0.4;
    s.puck_vx = 1.5;
    s.puck_vy = -2.0;
    s.super_vx = 0.25;
    s.super_vy = 0.5;
    // Four numbers per seat, seat 0 first. The first two are x and y, and all four change sign
    // when the table is turned.
    s.mallets = {0.2, -0.8, 0.3, 0.1, -0.1, 0.7, -0.2, -0.3};
    s.charges = {0.25, 0.9};
    s.goal_shrink = {1.0, 0.8};
    s.score0 = 3;
    s.score1 = 5;
    s.goal_event = 1;
    s.rewind_event = 0;
    s.super_owner = 1;
    s.phase = Phase::GOAL_PAUSE;
    s.phase_timer = 12;
    s.rally_hits = 9;
    return s;
}

} // namespace

// --- the displayed table -------------------------------------------------------------------

TEST(OnlineMirror, SeatOneSeesItsOwnMalletAtTheBottomAndItsScoreFirst) {
    const ZVState view = two_seats();
    // The target starts from another seed and its own values, so what matches the view afterwards
    // came through the copy.
    ZVState shown = ZVState::create(0, ZVSuperTable::empty(), nullptr, 2);
    // With true the table is turned half round: positions and speeds are negated, values held per
    // seat trade places, and an event naming seat 0 names seat 1 and the other way round.
    R::mirror_copy(view, shown, true);
    EXPECT_EQ(shown.tick, 321);
    EXPECT_DOUBLE_EQ(shown.puck_x, -0.1);
    EXPECT_DOUBLE_EQ(shown.puck_y, 0.4);
    EXPECT_DOUBLE_EQ(shown.puck_vy, 2.0);
    EXPECT_DOUBLE_EQ(shown.super_vx, -0.25);
    // The view's seat 1 (at y 0.7 in the host's table) is shown as seat 0, at the bottom.
    EXPECT_DOUBLE_EQ(shown.mallets[0], 0.1);
    // Seat 1 has y = 0.7 at index 5 of the view. It lands at index 1 as -0.7, while seat 0's -0.8
    // goes the other way and becomes 0.8 at index 5.
    EXPECT_DOUBLE_EQ(shown.mallets[1], -0.7);
    EXPECT_DOUBLE_EQ(shown.mallets[2], 0.2);
    EXPECT_DOUBLE_EQ(shown.mallets[3], 0.3);
    EXPECT_DOUBLE_EQ(shown.mallets[5], 0.8);
    EXPECT_EQ(shown.score0, 5);
    EXPECT_EQ(shown.score1, 3);
    EXPECT_EQ(shown.goal_event, 0); // the player's own goal
    // The view's rewind names seat 0, which is the opponent for a player in seat 1, so it is shown
    // as seat 1.
    EXPECT_EQ(shown.rewind_event, 1);
    EXPECT_EQ(shown.super_owner, 0);
    EXPECT_DOUBLE_EQ(shown.charges[0], 0.9);
    EXPECT_DOUBLE_EQ(shown.goal_shrink[0], 0.8);
    // The phase, its timer and the rally count belong to the whole table, not to a seat, so
    // turning leaves them alone.
    EXPECT_EQ(shown.phase, Phase::GOAL_PAUSE);
    EXPECT_EQ(shown.phase_timer, 12);
    EXPECT_EQ(shown.rally_hits, 9);
    // And the player's moves go back to the host turned round.
    const std::array<double, 2> back = R::to_table(0.1, -0.7, true);
    // to_table undoes the turn of the display: the shown mallet at (0.1, -0.7) goes back to (-0.1,
    // 0.7), exactly where seat 1 stands in the view.
    EXPECT_DOUBLE_EQ(back[0], -0.1);
    EXPECT_DOUBLE_EQ(back[1], 0.7);
    // Seats trade places inside their pair, so 1 becomes 0 and 3 becomes 2.
    EXPECT_EQ(R::local_seat(1, true), 0);
    EXPECT_EQ(R::local_seat(3, true), 2);
}

TEST(OnlineMirror, SeatZeroIsShownAsItIsAndNoEventIsInvented) {
    ZVState view = two_seats();
    // -1 means that no seat is concerned. The turn must let it through, because a plain swap such
    // as 1 - seat would make it 2, an event for a seat that does not exist.
    view.goal_event = -1;
    view.rewind_event = -1;
    view.super_owner = -1;
    ZVState shown = ZVState::create(0, ZVSuperTable::empty(), nullptr, 2);
    R::mirror_copy(view, shown, false);
    EXPECT_EQ(shown.mallets, view.mallets);
    EXPECT_EQ(shown.score0, 3);
    EXPECT_EQ(shown.goal_event, -1);
    EXPECT_EQ(shown.rewind_event, -1);
    EXPECT_EQ(shown.super_owner, -1);
    // The same view is copied turned as well, since the seat swap is the path on which a -1 could
    // be altered.
    ZVState turned = ZVState::create(0, ZVSuperTable::empty(), nullptr, 2);
    R::mirror_copy(view, turned, true);
    EXPECT_EQ(turned.goal_event, -1);
    EXPECT_EQ(turned.rewind_event, -1);
    EXPECT_EQ(turned.super_owner, -1);
    const std::array<double, 2> same = R::to_table(0.1, -0.7, false);
    EXPECT_DOUBLE_EQ(same[1], -0.7);
}

TEST(OnlineMirror, FourSeatsSwapInPairs) {
    ZVState view = ZVState::create(7, ZVSuperTable::empty(), nullptr, 4);
    // Each slot holds its index plus one, so a value tells where it came from: seat 2 starts at
    // index 8 with 9, seat 3 at index 12 with 13.
    for (size_t i = 0; i < view.mallets.size(); ++i) view.mallets[i] = static_cast<double>(i) + 1.0;
    ZVState shown = ZVState::create(0, ZVSuperTable::empty(), nullptr, 4);
    R::mirror_copy(view, shown, true);
    // Shown seat 2 is the view's seat 3, negated.
    EXPECT_DOUBLE_EQ(shown.mallets[8], -13.0);
    // The swap goes both ways: the view's seat 2, which starts with 9, is shown as seat 3.
    EXPECT_DOUBLE_EQ(shown.mallets[12], -9.0);
}

// --- texts -----------------------------------------------------------------------------------

TEST(OnlineTexts, WaitingTextByLinkRoomAndQueue) {
    const ZVText& text = zv_test_text();
    struct Case {
        ZVWaitFacts facts;
        std::string expected;
    };
    // The first fact is tested before the others: when it is true the text speaks of the lost
    // link, even though the second case also has a room code. The attempt is counted from 0 but
    // shown from 1, so 2 gives 3. Otherwise a room code wins over the search text.
    const std::vector<Case> cases = {
        {{true, false, 0, "", false, "h:1"}, text.t("ui.online.unreachable", 1)},
        {{true, true, 2, "ABCDEF", true, "h:1"}, text.t("ui.online.reconnecting", 3)},
        {{false, true, 0, "ABCDEF", true, "h:1"}, text.t("ui.room.waiting", "ABCDEF")},
        {{false, true, 0, "", true, "h:1"}, text.t("ui.online.searching")},
        {{false, false, 0, "", false, "jeu.test:27070"}, text.t("ui.online.connecting", "jeu.test:27070")},
    };
    for (const Case& c : cases) EXPECT_EQ(R::waiting_text(text, c.facts), c.expected);
    // The comparison above builds both sides from the same text entry, so it would still pass if
    // the entry left out its placeholder. This one proves that the player really reads the
    // address.
    EXPECT_NE(text.t("ui.online.connecting", "jeu.test:27070").find("jeu.test:27070"), std::string::npos);
}

TEST(OnlineTexts, ThePauseCountsDownOncePerSecondFrom44) {
    EXPECT_EQ(R::paused_seconds(-1), -1);
    // 2670 ticks at 60 per second are 44.5 s, shown as 44. The -1 above stands for no pause and is
    // passed on as it is.
    EXPECT_EQ(R::paused_seconds(2670), 44);
    // One announcement per whole second as the host's count falls tick by tick.
    std::vector<int64_t> said;
    for (int64_t ticks = 2670; ticks >= 0; --ticks) {
        const int64_t s = R::paused_seconds(ticks);
        // Only a change from the last value is kept. A count that jumped back would be added
        // again, so the size of 45 means that each second from 44 down to 0 came once.
        if (said.empty() || said.back() != s) said.push_back(s);
    }
    ASSERT_EQ(said.size(), 45u);
    EXPECT_EQ(said.front(), 44);
    EXPECT_EQ(said.back(), 0);
}

TEST(OnlineTexts, EndTitles) {
    struct Case {
        ZVStayEnd end;
        int64_t mine, theirs;
        std::string key;
    };
    // The scores matter for FINISHED alone: a win by forfeit at 0 to 3 keeps its own title. A
    // finished duel is won only with strictly more goals, so 0 to 0 reads as beaten.
    const std::vector<Case> cases = {
        {ZVStayEnd::WON_BY_FORFEIT, 0, 3, "ui.online.forfeit"},
        {ZVStayEnd::REJECTED, 0, 0, "ui.online.rejected"},
        {ZVStayEnd::OUTDATED, 0, 0, "ui.update.install"},
        {ZVStayEnd::GAVE_UP, 2, 0, "ui.online.gaveup"},
        {ZVStayEnd::FINISHED, 3, 2, "ui.online.won"},
        {ZVStayEnd::FINISHED, 2, 3, "ui.online.beaten"},
        {ZVStayEnd::FINISHED, 0, 0, "ui.online.beaten"},
    };
    for (const Case& c : cases) EXPECT_EQ(R::end_title(c.end, c.mine, c.theirs), c.key);
}

TEST(OnlineTexts, LadderLineAndEndTitle) {
    const ZVText& text = zv_test_text();
    // Points are listed by seat, and a winner of -1 means that nobody won.
    ZVJson ladder = {{"points", {4, 9}}, {"rival_waiting", true}, {"winner", -1}};
    // In a series: mine first, the best-of count from the wins.
    EXPECT_EQ(R::ladder_line(text, ladder, 1, true, 3), text.t("ui.room.series.score", 9, 4, 5));
    // Outside a series there are two lines: what the rival is doing, then the score with the
    // player's own points first, here 4 for seat 0.
    EXPECT_EQ(R::ladder_line(text, ladder, 0, false, 1),
              text.t("ui.ladder.waiting") + "\n" + text.t("ui.ladder.score", 4, 9));
    ladder["rival_waiting"] = false;
    EXPECT_EQ(R::ladder_line(text, ladder, 0, false, 1),
              text.t("ui.ladder.crossing") + "\n" + text.t("ui.ladder.score", 4, 9));
    // Missing points count 0.
    EXPECT_EQ(R::ladder_points(ZVJson::object(), 1), (std::array<int64_t, 2>{0, 0}));
    // The winner is compared with the player's seat only after the draw is ruled out; otherwise -1
    // would count as a loss for both seats.
    EXPECT_STREQ(R::ladder_end_title(ladder, 0, false), "ui.ladder.draw");
    ladder["winner"] = 1;
    EXPECT_STREQ(R::ladder_end_title(ladder, 1, false), "ui.ladder.won");
    EXPECT_STREQ(R::ladder_end_title(ladder, 0, false), "ui.ladder.lost");
    EXPECT_STREQ(R::ladder_end_title(ladder, 1, true), "ui.room.series.won");
    EXPECT_STREQ(R::ladder_end_title(ladder, 0, true), "ui.room.series.lost");
    // Whose turn: only ranked doubles and series read the member.
    const ZVJson reading = {{"my_turn", false}};
    EXPECT_TRUE(R::my_turn(reading, false, false));
    EXPECT_FALSE(R::my_turn(reading, true, false));
    EXPECT_FALSE(R::my_turn(reading, false, true));
    // A reading without the member lets the player act, even in the modes that look at it.
    EXPECT_TRUE(R::my_turn(ZVJson::object(), true, true));
    // An empty reading falls back to a wait of 10 s.
    EXPECT_EQ(R::draft_wait(text, ZVJson::object()), text.t("ui.ladder.waiting") + "   \u00B7   10 s");
}

TEST(OnlineTexts, RoomFormatsStartAtTwoWinsAndWrapAfterTen) {
    const ZVText& text = zv_test_text();
    // The default is a position in the list of formats, not a number of wins, so it must go
    // through format_wins to be read.
    EXPECT_EQ(R::format_wins(R::DEFAULT_FORMAT), 2);
    std::vector<int64_t> seen;
    size_t i = R::DEFAULT_FORMAT;
    for (int n = 0; n < 5; ++n) {
        i = R::next_format(i);
        seen.push_back(R::format_wins(i));
    }
    // Five steps come back to the starting format, so the list holds five entries and next_format
    // wraps from the last one to the first.
    EXPECT_EQ(seen, (std::vector<int64_t>{5, 7, 10, 1, 2}));
    EXPECT_EQ(R::format_value(text, 1), text.t("ui.room.create.single"));
    // Two wins needed make a best of three: 2 x 2 - 1 = 3. A single win has a text of its own,
    // without numbers.
    EXPECT_EQ(R::format_value(text, 2), text.t("ui.room.create.wins", 2, 3));
}

TEST(OnlineTexts, RewardsOfAnOnlineDuel) {
    // Won and lost are both written, one as 1 and the other as 0. The goals are counted twice on
    // purpose of use: once for experience and once for the statistics.
    const ZVOrderedJson won = R::reward_events(true, 3);
    EXPECT_EQ(won["xp"]["online_won"], 1);
    EXPECT_EQ(won["xp"]["online_lost"], 0);
    EXPECT_EQ(won["xp"]["goal"], 3);
    EXPECT_EQ(won["stats"]["online_played"], 1);
    EXPECT_EQ(won["stats"]["goals"], 3);
    EXPECT_EQ(R::reward_events(false, 0)["xp"]["online_lost"], 1);
}

// --- local network ---------------------------------------------------------------------------

TEST(OnlineLan, SignatureSubtitleAndRowIds) {
    const std::vector<ZVLanEntry> hosts = {{"192.168.1.4", 27060}, {"192.168.1.9", 27065}};
    // Each host adds its address, its port and a closing space, so no hosts at all give an empty
    // signature.
    EXPECT_EQ(R::lan_signature(hosts), "192.168.1.4:27060 192.168.1.9:27065 ");
    EXPECT_EQ(R::lan_signature({}), "");
    // A port that changes is a change of the page.
    const std::vector<ZVLanEntry> moved = {{"192.168.1.4", 27061}, {"192.168.1.9", 27065}};
    EXPECT_NE(R::lan_signature(moved), R::lan_signature(hosts));
    const ZVText& text = zv_test_text();
    EXPECT_EQ(R::lan_subtitle(text, ""), text.t("ui.lan.searching"));
    EXPECT_EQ(R::lan_subtitle(text, "192.168.1.4"), "192.168.1.4   \u00B7   " + text.t("ui.lan.searching"));
    EXPECT_EQ(R::lan_join_index("lan_join_0"), 0);
    EXPECT_EQ(R::lan_join_index("lan_join_12"), 12);
    // What follows the prefix must be digits to the very end: lan_join_1a is refused and not read
    // as row 1, which would join the wrong host.
    for (const char* id : {"lan_join_", "lan_join_x", "lan_join_-1", "lan_host", "lan_join_1a"})
        EXPECT_EQ(R::lan_join_index(id), -1) << id;
}

// --- goals cued once -------------------------------------------------------------------------

TEST(OnlineGoals, AGoalIsCuedOnceWhateverThePredictionRedoes) {
    // take receives the score of seats 0 and 1 and returns the seat to cue, or -1. It compares
    // with the highest score already cued, and a falling score does not lower that mark. This is
    // why the replayed goal below stays silent.
    ZVOnceGoals g;
    EXPECT_EQ(g.take(0, 0), -1);
    EXPECT_EQ(g.take(1, 0), 0);
    EXPECT_EQ(g.take(1, 0), -1); // the same score on the next ticks
    // A correction takes the goal back, then the prediction scores it again.
    EXPECT_EQ(g.take(0, 0), -1);
    EXPECT_EQ(g.take(1, 0), -1);
    EXPECT_EQ(g.take(1, 1), 1);
    // Two goals in one copy (a missed tick) are one cue.
    EXPECT_EQ(g.take(3, 1), 0);
    // Without the reset the mark would stay at 3 to 1, and the first goal of the next duel would
    // go unheard.
    g.reset();
    EXPECT_EQ(g.take(1, 0), 0);
}
