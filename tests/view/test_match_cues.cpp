// The match cues from pairs of states: contacts (mallet, rail, cushion), no
// contact on a step that scored, rewound or reset the puck, goals and their
// lines, serve announcements, supers, the end of a match and of a run, and the
// music's intensity target.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sim/zv_state.hpp"
#include "view/zv_match_cues.hpp"

namespace {

// Each test makes its before and after states here with the same seed, so the pair differs only in
// what the test sets. The serve event is cleared because it would add a serve sound to the cues.
ZVState fresh() {
    ZVState s = ZVState::create(5, ZVSuperTable::empty());
    s.serve_event = false;
    s.phase = Phase::PLAY;
    return s;
}

// Puck at (x, y) moving at (vx, vy); every mallet far away.
void puck(ZVState& s, double x, double y, double vx, double vy) {
    s.puck_x = x;
    s.puck_y = y;
    s.puck_vx = vx;
    s.puck_vy = vy;
    // Each seat takes four entries in the flat array, the first two being x and y. All mallets are
    // parked near their own ends, so call this before mallet_on_puck(), which it would otherwise
    // undo.
    for (int64_t seat = 0; seat < s.player_count(); ++seat) {
        s.mallets[static_cast<size_t>(seat) * 4] = 0.4;
        s.mallets[static_cast<size_t>(seat) * 4 + 1] = seat == 0 ? -0.9 : 0.9;
    }
}

// Puts the mallet 0.03 from the puck, close enough for detect() to credit a change of velocity to
// it instead of to a rail.
void mallet_on_puck(ZVState& s, int64_t seat) {
    s.mallets[static_cast<size_t>(seat) * 4] = s.puck_x;
    s.mallets[static_cast<size_t>(seat) * 4 + 1] = s.puck_y - 0.03;
}

// The pointers lead into the vector passed in, so they hold only while that vector is alive and
// unchanged.
std::vector<const ZVCue*> of(const std::vector<ZVCue>& cues, ZVCueKind kind) {
    std::vector<const ZVCue*> out;
    for (const ZVCue& c : cues)
        if (c.kind == kind) out.push_back(&c);
    return out;
}

// Writes each spoken line as name@priority, such as "goal_for@3", in the order emitted, so one
// comparison covers wording, order and priority.
std::vector<std::string> lines(const std::vector<ZVCue>& cues) {
    std::vector<std::string> out;
    for (const ZVCue& c : cues)
        if (c.kind == ZVCueKind::SAY) out.push_back(std::string(c.name) + "@" + std::to_string(c.priority));
    return out;
}

std::vector<std::string> sounds(const std::vector<ZVCue>& cues) {
    std::vector<std::string> out;
    for (const ZVCue& c : cues)
        if (c.kind == ZVCueKind::SOUND) out.push_back(c.name);
    return out;
}

bool has(const std::vector<ZVCue>& cues, ZVCueKind kind) { return !of(cues, kind).empty(); }

} // namespace

// --- contacts ------------------------------------------------------------------------------------

TEST(MatchCues, AMalletHitGivesARingTheHitSoundAndANote) {
    // The puck's velocity turns from -3 to 3, a change of 6, with a mallet beside it. That change
    // over 1.1 times the speed cap is the force, which sets both the ring's value and the note's
    // level.
    ZVState before = fresh(), after = fresh();
    puck(before, 0.1, -0.3, 0.0, -3.0);
    puck(after, 0.1, -0.3, 0.0, 3.0);
    after.rally_hits = 4;
    mallet_on_puck(after, 0);
    ZVMatchCues cues;
    const auto& out = cues.detect(before, after, {});
    const auto ring = of(out, ZVCueKind::IMPACT_RING);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0]->color, ZVMatchCues::MALLET_COLOR);
    const double force = 6.0 / (1.1 * after.speed_cap());
    EXPECT_NEAR(ring[0]->value, force, 1e-12);
    // Cue points are in world space: just above the table, with z as minus the table's y, so -0.3
    // becomes 0.3.
    EXPECT_FLOAT_EQ(ring[0]->point.y, 0.02f);
    EXPECT_FLOAT_EQ(ring[0]->point.z, 0.3f);
    ASSERT_EQ(of(out, ZVCueKind::HIT).size(), 1u);
    const auto note = of(out, ZVCueKind::NOTE);
    ASSERT_EQ(note.size(), 1u);
    EXPECT_FALSE(note[0]->flag);
    EXPECT_EQ(note[0]->degree, static_cast<int64_t>(after.rally_heat() * 7.0));
    EXPECT_NEAR(note[0]->value, -9.0 + 7.0 * force, 1e-12);
    // The default context makes seat 0 the local one, so its hit counts as a touch.
    EXPECT_EQ(cues.point_player_touches, 1);
}

// The puck drops from speed 4 to 0.5, a loss that could pass for a cushion. With every mallet
// parked away from it, the contact must be put down to the rail. The note's flag is what tells a
// rail note from a mallet note.
TEST(MatchCues, ARailContactIsNeverACushion) {
    ZVState before = fresh(), after = fresh();
    puck(before, 0.5, 0.0, 4.0, 0.0);
    puck(after, 0.5, 0.0, -0.5, 0.0); // a sharp loss of speed, no mallet near
    ZVMatchCues cues;
    const auto& out = cues.detect(before, after, {});
    EXPECT_FALSE(has(out, ZVCueKind::CUSHION));
    ASSERT_EQ(of(out, ZVCueKind::RAIL).size(), 1u);
    EXPECT_EQ(of(out, ZVCueKind::IMPACT_RING)[0]->color, ZVMatchCues::RAIL_COLOR);
    EXPECT_TRUE(of(out, ZVCueKind::NOTE)[0]->flag);
    EXPECT_EQ(cues.point_player_touches, 0);
}

// The puck keeps its direction and slows from 3 to 1.6, so the loss is 1.4 and the cushion's value
// 1.4 / 6, about 0.23. The note's level then comes to about -12.4. A cushion replaces the hit's
// ring with its own kind, and seat 1's contact does not add to the local player's touches.
TEST(MatchCues, AMalletThatAbsorbsThePuckCushionsIt) {
    ZVState before = fresh(), after = fresh();
    puck(before, 0.0, -0.4, 0.0, -3.0);
    puck(after, 0.0, -0.4, 0.0, -1.6);
    mallet_on_puck(after, 1); // not the local seat
    ZVMatchCues cues;
    const auto& out = cues.detect(before, after, {});
    EXPECT_FALSE(has(out, ZVCueKind::IMPACT_RING));
    const auto ring = of(out, ZVCueKind::CUSHION_RING);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0]->color, ZVMatchCues::CUSHION_COLOR);
    EXPECT_NEAR(of(out, ZVCueKind::CUSHION)[0]->value, 1.4 / 6.0, 1e-12);
    const auto note = of(out, ZVCueKind::NOTE);
    EXPECT_EQ(note[0]->degree, static_cast<int64_t>((1.0 - after.rally_heat()) * 3.0));
    EXPECT_NEAR(note[0]->value, -14.0 + 7.0 * 1.4 / 6.0, 1e-12);
    EXPECT_EQ(cues.point_player_touches, 0);
}

// The velocity changes by (0.2, 0.2), about 0.28 in length, too little to count as a contact. The
// whole list must be empty, so no other cue may slip out of an ordinary step.
TEST(MatchCues, SmallChangesAreNoContact) {
    ZVState before = fresh(), after = fresh();
    puck(before, 0.0, 0.0, 1.0, 1.0);
    puck(after, 0.0, 0.0, 1.2, 1.2);
    ZVMatchCues cues;
    EXPECT_TRUE(cues.detect(before, after, {}).empty());
}

// The scoring step, a rewind and a stall reset all put the puck back at the
// serve point with its serve velocity: that change is no contact.
TEST(MatchCues, NoContactOnAStepThatScoredRewoundOrResetThePuck) {
    // Case 0 is a goal, case 1 a rewind and case 2 a plain reset. The velocity goes from (0.5, 4)
    // to (0, -2) with a mallet placed on the puck, so each would look like a strong hit if the
    // step's events were not looked at first.
    for (int which = 0; which < 3; ++which) {
        ZVState before = fresh(), after = fresh();
        puck(before, 0.3, 1.0, 0.5, 4.0);
        puck(after, 0.0, 0.0, 0.0, -2.0);
        mallet_on_puck(after, 0);
        after.serve_event = true;
        if (which == 0) {
            after.goal_event = 0;
            after.score0 = 1;
        }
        if (which == 1) after.rewind_event = 1;
        ZVMatchCues cues;
        const auto& out = cues.detect(before, after, {});
        for (ZVCueKind k :
             {ZVCueKind::HIT, ZVCueKind::RAIL, ZVCueKind::CUSHION, ZVCueKind::NOTE, ZVCueKind::CUSHION_RING})
            EXPECT_FALSE(has(out, k)) << which;
        EXPECT_EQ(of(out, ZVCueKind::IMPACT_RING).size(), which == 0 ? 1u : 0u)
            << which; // the goal's own ring
        // The serve sound comes last, after whatever the goal adds in the same step.
        EXPECT_EQ(sounds(out).back(), "serve") << which;
        if (which == 1) {
            EXPECT_EQ(lines(out), (std::vector<std::string>{"rewind@4"}));
        }
    }
}

// --- goals ---------------------------------------------------------------------------------------

TEST(MatchCues, AGoalForClearsTheTrailRingsAndSpeaks) {
    // The goal event carries the crossing point, x 0.05 and y 1.2, which gives a ring at world z
    // -1.2. The puck itself is left where fresh() put it, so a ring drawn from the puck's position
    // would fail here.
    ZVState before = fresh(), after = fresh();
    after.goal_event = 0;
    after.score0 = 1;
    after.events.add(ZVStepEventKind::GOAL, 0, 0.05, 1.2);
    ZVMatchCues cues;
    const auto& out = cues.detect(before, after, {});
    EXPECT_TRUE(has(out, ZVCueKind::CLEAR_TRAIL));
    // The ring flashes where the puck crossed the line, not at the serve point.
    EXPECT_FLOAT_EQ(of(out, ZVCueKind::IMPACT_RING)[0]->point.z, -1.2f);
    EXPECT_TRUE(has(out, ZVCueKind::GOAL_SCORED));
    EXPECT_TRUE(has(out, ZVCueKind::PUNCTUATE));
    EXPECT_TRUE(has(out, ZVCueKind::RECENTER));
    EXPECT_EQ(of(out, ZVCueKind::IMPACT_RING)[0]->color, ZVMatchCues::GOAL_COLOR);
    EXPECT_STREQ(of(out, ZVCueKind::FLASH)[0]->name, "ui.flash.goal");
    EXPECT_EQ(sounds(out), (std::vector<std::string>{"goal_for"}));
    EXPECT_EQ(lines(out), (std::vector<std::string>{"goal_for@3"}));
    // detect() also updates its own memory: the streak and the scores seen are what later goals
    // are judged by.
    EXPECT_EQ(cues.player_score_streak, 1);
    EXPECT_EQ(cues.scores_seen, (std::array<int64_t, 2>{1, 0}));
}

// The team's score rises from the 0 in scores_seen to 2 in one step, and that difference is what
// makes the goal a double.
TEST(MatchCues, AGoalWorthTwoSaysDoubleGoalAfterTheGoalLine) {
    ZVState before = fresh(), after = fresh();
    after.goal_event = 1;
    after.score1 = 2;
    ZVMatchCues cues;
    ZVCueContext c;
    c.broadcast = true;
    const auto& out = cues.detect(before, after, c);
    EXPECT_EQ(lines(out), (std::vector<std::string>{"goal_against@3", "double_goal@4"}));
    EXPECT_TRUE(of(out, ZVCueKind::SAY)[1]->flag); // after the goal line, not over it
    const auto flash = of(out, ZVCueKind::FLASH);
    EXPECT_STREQ(flash[0]->second, "ui.broadcast.red");
    // The local side has conceded here, so only the broadcast setting holds this cue back.
    EXPECT_FALSE(has(out, ZVCueKind::GOAL_CONCEDED)); // broadcast: no vibration
}

TEST(MatchCues, SuddenDeathAtEqualScoresFromItsMark) {
    ZVState before = fresh(), after = fresh();
    after.tuning->sudden_death_at = 3;
    after.goal_event = 1;
    after.score0 = 3;
    after.score1 = 3;
    ZVMatchCues cues;
    // Makes the goal worth one, from 2 to 3. Goals are measured against the scores the cues object
    // has seen, so leaving it at zero would present a jump of three; the before state's scores are
    // not adjusted.
    cues.scores_seen = {3, 2};
    EXPECT_EQ(lines(cues.detect(before, after, {})),
              (std::vector<std::string>{"goal_against@3", "sudden_death@5"}));
}

// One goal and the point that led to it. The depth is a mean from 0 at the player's own goal line
// to 1 at the centre line.
struct MoodCase {
    const char* name;
    int64_t team;
    int64_t rally, touches, ticks;
    int64_t streak; // goals in a row by the scoring side before this one
    double depth;
    bool first_act;
    const char* line;
};
class CommentatorMood : public testing::TestWithParam<MoodCase> {};
TEST_P(CommentatorMood, ChoosesTheGoalLine) {
    const MoodCase& m = GetParam();
    ZVState before = fresh(), after = fresh();
    after.goal_event = m.team;
    (m.team == 0 ? after.score0 : after.score1) = 1;
    // The rally that ended in the goal: the scoring step has reset the count.
    before.rally_hits = m.rally;
    after.rally_hits = 0;
    ZVMatchCues cues;
    cues.point_player_touches = m.touches;
    // detect() adds the current step before it picks the line, so starting one short lands exactly
    // on the case's count. That matters at the limits: 60 ticks and 59 give different lines for
    // the same depth.
    cues.point_ticks = m.ticks - 1; // this step counts one more
    // A hundred samples of the wanted mean: one more sample between 0 and 1 moves it by less than
    // 0.01, so the step under test cannot push a case over a limit.
    cues.point_player_depth_sum = m.depth * 100;
    cues.point_player_depth_count = 100;
    (m.team == 0 ? cues.player_score_streak : cues.opponent_score_streak) = m.streak;
    ZVCueContext c;
    // One column switches both settings, so the spared case is also the only one played as a run.
    c.run = m.first_act;
    c.first_act_ascension0 = m.first_act;
    c.match_seed = 10;
    const auto said = lines(cues.detect(before, after, c));
    ASSERT_FALSE(said.empty());
    // Only the first line is checked, as the goal line comes before any other.
    EXPECT_EQ(said[0], std::string(m.line) + "@3");
}
// The cases sit around the limits. "Deep" and "Fair" share a depth of 0.2 and differ by 60 against
// 59 ticks. "FirstActSpared" has no touches in 90 ticks, a streak of 2 and a low depth, each of
// which earns scorn elsewhere, and still gets the plain line. For the busy rallies 10 XOR 100 is
// 110, even, so praise; 10 XOR 101 is 111, odd, so the plain line.
INSTANTIATE_TEST_SUITE_P(MatchCues, CommentatorMood,
                         testing::Values(MoodCase{"LongRally", 0, 12, 0, 100, 0, 0.5, false, "praise"},
                                         MoodCase{"Streak", 0, 2, 0, 100, 2, 0.5, false, "praise"},
                                         // seed 10 XOR 100 ticks is even; 101 is odd
                                         MoodCase{"BusyEven", 0, 8, 4, 100, 0, 0.5, false, "praise"},
                                         MoodCase{"BusyOdd", 0, 8, 4, 101, 0, 0.5, false, "goal_for"},
                                         MoodCase{"Plain", 0, 3, 1, 100, 0, 0.5, false, "goal_for"},
                                         MoodCase{"Deep", 1, 3, 2, 60, 0, 0.2, false, "scorn"},
                                         MoodCase{"Idle", 1, 3, 0, 90, 0, 0.5, false, "scorn"},
                                         MoodCase{"Outrun", 1, 3, 2, 30, 2, 0.5, false, "scorn"},
                                         MoodCase{"FirstActSpared", 1, 3, 0, 90, 2, 0.1, true,
                                                  "goal_against"},
                                         MoodCase{"Fair", 1, 3, 2, 59, 0, 0.2, false, "goal_against"}),
                         [](const testing::TestParamInfo<MoodCase>& p) { return std::string(p.param.name); });

// --- serve, rally, supers ------------------------------------------------------------------------

struct ServeCase {
    int64_t score0, score1;
    std::vector<std::string> said;
};
class ServeAnnouncement : public testing::TestWithParam<ServeCase> {};
// These serves carry no goal in the same step, so the score is called at once. The 40 ticks set
// beforehand must be gone afterwards: a serve starts the statistics of a new point.
TEST_P(ServeAnnouncement, TellsTheScore) {
    const ServeCase& c = GetParam();
    ZVState before = fresh(), after = fresh();
    after.tuning->goals_to_win = 7;
    after.serve_event = true;
    after.score0 = c.score0;
    after.score1 = c.score1;
    ZVMatchCues cues;
    cues.point_ticks = 40;
    const auto& out = cues.detect(before, after, {});
    EXPECT_EQ(lines(out), c.said);
    EXPECT_EQ(sounds(out), (std::vector<std::string>{"serve"}));
    EXPECT_EQ(cues.point_ticks, 0);
}
// After a goal the serve comes in the goal's own step, under the goal's line:
// the score is called when the pause ends and the puck is let go.
TEST(MatchCues, TheScoreIsCalledWhenTheGoalPauseEnds) {
    ZVState before = fresh(), after = fresh();
    after.tuning->goals_to_win = 7;
    after.goal_event = 0;
    after.serve_event = true;
    after.phase = Phase::GOAL_PAUSE;
    after.score0 = after.score1 = 6;
    ZVMatchCues cues;
    // With 5 already seen, the move to 6 is a goal worth one and adds no double-goal line.
    cues.scores_seen = {5, 6};
    EXPECT_EQ(lines(cues.detect(before, after, {})), (std::vector<std::string>{"goal_for@3"}));
    // Clones keep the score and the pause, and clearing the one-step events matters: left set, the
    // following steps would be taken for a second goal and a second serve.
    ZVState paused = after.clone(), resumed = after.clone();
    paused.goal_event = -1;
    paused.serve_event = false;
    resumed.goal_event = -1;
    resumed.serve_event = false;
    resumed.phase = Phase::PLAY;
    EXPECT_TRUE(lines(cues.detect(after, paused, {})).empty());
    // The call hangs on the change from GOAL_PAUSE to PLAY. The step inside the pause before it
    // and the step in play after it both say nothing, so the score is told exactly once.
    EXPECT_EQ(lines(cues.detect(paused, resumed, {})), (std::vector<std::string>{"tie@2"}));
    EXPECT_TRUE(lines(cues.detect(resumed, resumed, {})).empty());
}

// With 7 goals to win, 6 is match point for whichever side holds it. At 6 to 6 both do, and the
// tie line is said instead; other scores, 0 to 0 included, are passed over in silence.
INSTANTIATE_TEST_SUITE_P(MatchCues, ServeAnnouncement,
                         testing::Values(ServeCase{0, 0, {}}, ServeCase{6, 6, {"tie@2"}},
                                         ServeCase{6, 5, {"match_point@2"}}, ServeCase{3, 1, {}},
                                         ServeCase{2, 6, {"match_point@2"}}));

// The call belongs to the step that crosses the mark, from ramp - 1 to ramp. A step that begins at
// the mark already is silent, or the line would repeat for the rest of the rally.
TEST(MatchCues, TheRallyIsCalledWhenItReachesFullSpeed) {
    ZVState before = fresh(), after = fresh();
    const int64_t ramp = after.tuning->rally_ramp_hits;
    ASSERT_GT(ramp, 0);
    before.rally_hits = ramp - 1;
    after.rally_hits = ramp;
    ZVMatchCues cues;
    EXPECT_EQ(lines(cues.detect(before, after, {})), (std::vector<std::string>{"rally@1"}));
    before.rally_hits = ramp;
    after.rally_hits = ramp;
    EXPECT_TRUE(lines(cues.detect(before, after, {})).empty());
}

TEST(MatchCues, ASuperOfSeat0IsCountedOnceInARun) {
    ZVState before = fresh(), after = fresh();
    after.super_phase = Super::ARMING;
    after.super_owner = 0;
    // The tick identifies the launch. detect() keeps it in super_counted_tick and does not count a
    // launch with that tick again.
    after.tick = 300;
    ZVMatchCues cues;
    ZVCueContext run;
    run.run = true;
    const auto& out = cues.detect(before, after, run);
    EXPECT_TRUE(has(out, ZVCueKind::DUCK));
    EXPECT_TRUE(has(out, ZVCueKind::SUPER_COUNTED));
    EXPECT_EQ(lines(out), (std::vector<std::string>{"super_fire@3"}));
    // The same launch seen again (a replayed step) is not counted twice.
    EXPECT_FALSE(has(cues.detect(before, after, run), ZVCueKind::SUPER_COUNTED));
    EXPECT_EQ(cues.super_counted_tick, 300);
}

// The third call passes the very same pair as the second, in which team 0 still appears to go from
// uncharged to charged. Its silence shows that the cues object remembers having spoken and does
// not rely on comparing the two states alone.
TEST(MatchCues, SuperReadyOnTheStepTheLocalTeamCharges) {
    ZVState before = fresh(), after = fresh();
    after.charges[1] = 1.0; // the other team's charge says nothing
    ZVMatchCues cues;
    EXPECT_TRUE(cues.detect(before, after, {}).empty());
    after.charges[0] = 1.0;
    EXPECT_EQ(lines(cues.detect(before, after, {})), (std::vector<std::string>{"super_ready@1"}));
    EXPECT_TRUE(cues.detect(before, after, {}).empty()); // still charged: said once
}

// --- end of match --------------------------------------------------------------------------------

struct EndCase {
    // The two run flags say whether a win or a loss would end the run, and only the one that
    // matches the result matters. handed_over tells whether MATCH_END is expected.
    const char* name;
    int64_t score0, score1;
    bool run, ends_on_win, ends_on_loss, online;
    std::vector<std::string> said;
    std::vector<std::string> played;
    bool handed_over;
};
class EndOfMatch : public testing::TestWithParam<EndCase> {};
// No goal event is set, so the list holds the ending's line by itself and the comparison can be
// exact.
TEST_P(EndOfMatch, PlaysTheMatchOrTheRunsEnding) {
    const EndCase& e = GetParam();
    ZVState before = fresh(), after = fresh();
    after.phase = Phase::FINISHED;
    after.score0 = e.score0;
    after.score1 = e.score1;
    ZVCueContext c;
    c.run = e.run;
    c.run_ends_on_win = e.ends_on_win;
    c.run_ends_on_loss = e.ends_on_loss;
    c.online = e.online;
    ZVMatchCues cues;
    const auto& out = cues.detect(before, after, c);
    EXPECT_EQ(lines(out), e.said);
    EXPECT_EQ(sounds(out), e.played);
    EXPECT_EQ(has(out, ZVCueKind::MATCH_END), e.handed_over);
    EXPECT_TRUE(of(out, ZVCueKind::SAY)[0]->flag); // after the deciding goal's line
    EXPECT_TRUE(has(out, ZVCueKind::PUNCTUATE));
    // Finished already: nothing more at the next step.
    EXPECT_TRUE(cues.detect(after, after, c).empty());
}
// "RunGoesOn" is won while only a loss would end the run, so it keeps the match's own line. The
// run_win and run_lose sounds serve plain matches too; only the spoken line changes when the run
// ends. An online match has the same line and sound but no MATCH_END.
INSTANTIATE_TEST_SUITE_P(
    MatchCues, EndOfMatch,
    testing::Values(EndCase{"Won", 7, 3, false, false, false, false, {"win@4"}, {"run_win"}, true},
                    EndCase{"Lost", 2, 7, false, false, false, false, {"lose@4"}, {"run_lose"}, true},
                    EndCase{"RunGoesOn", 7, 3, true, false, true, false, {"win@4"}, {"run_win"}, true},
                    // The run's last duel: the run's line replaces the match's, one effect.
                    EndCase{"RunWon", 7, 3, true, true, true, false, {"run_win@4"}, {"run_win"}, true},
                    EndCase{"RunLost", 1, 7, true, true, true, false, {"run_lose@4"}, {"run_lose"}, true},
                    EndCase{"Online", 7, 3, false, false, false, true, {"win@4"}, {"run_win"}, false}),
    [](const testing::TestParamInfo<EndCase>& p) { return std::string(p.param.name); });

// --- point statistics and music ------------------------------------------------------------------

TEST(MatchCues, DepthIsSampledFromTheLocalGoalLine) {
    // The mallet on its own goal line adds a depth of 0 and the one past the centre adds 1, so two
    // samples sum to 1. Without the clamp, reaching over the centre line would add more than 1 and
    // hide how deep the player had stayed.
    ZVState before = fresh(), after = fresh();
    const double half = after.tuning->half_h;
    after.mallets[1] = -half; // on the own goal line
    ZVMatchCues cues;
    cues.detect(before, after, {});
    after.mallets[1] = 0.5; // past the centre line: clamped to 1
    cues.detect(before, after, {});
    EXPECT_EQ(cues.point_ticks, 2);
    EXPECT_EQ(cues.point_player_depth_count, 2);
    EXPECT_DOUBLE_EQ(cues.point_player_depth_sum, 1.0);
    // The point's clock runs in play only; the pause after a goal must not count toward the idle
    // or deep limits.
    after.phase = Phase::GOAL_PAUSE;
    cues.detect(before, after, {});
    EXPECT_EQ(cues.point_ticks, 2);
}

TEST(MatchCues, MusicIntensityTarget) {
    // The target is the higher of a floor, which grows with the second argument, and the rally's
    // heat raised to 0.55. That power lifts the early part of a rally: a heat of 0.5 gives about
    // 0.68.
    ZVState s = fresh();
    const int64_t ramp = s.tuning->rally_ramp_hits;
    // A null state is allowed and means silence, even with an act that has a floor.
    EXPECT_EQ(ZVMatchCues::music_intensity(nullptr, 2, false), 0.0);
    s.rally_hits = 0;
    EXPECT_DOUBLE_EQ(ZVMatchCues::music_intensity(&s, 0, false), 0.0);
    EXPECT_DOUBLE_EQ(ZVMatchCues::music_intensity(&s, 2, false), 0.28); // the act floor
    EXPECT_DOUBLE_EQ(ZVMatchCues::music_intensity(&s, 4, true), 0.45);  // overlay: floor clamped
    s.rally_hits = ramp / 2;
    EXPECT_NEAR(ZVMatchCues::music_intensity(&s, 0, false), std::pow(s.rally_heat(), 0.55), 1e-12);
    // Under an overlay the rally's heat is left out: the same state that gave a positive target
    // just above now falls to the floor, which is 0 here.
    EXPECT_DOUBLE_EQ(ZVMatchCues::music_intensity(&s, 0, true), 0.0);
    s.rally_hits = ramp;
    EXPECT_DOUBLE_EQ(ZVMatchCues::music_intensity(&s, 3, false), 1.0);
    // A finished match silences the target although the rally is still at full heat and the floor
    // is not zero.
    s.phase = Phase::FINISHED;
    EXPECT_EQ(ZVMatchCues::music_intensity(&s, 3, false), 0.0);
}
