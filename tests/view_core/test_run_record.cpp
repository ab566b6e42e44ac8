// A run duel and a run's end are recorded once; the rewards a run gathers add
// up report by report; the reveal and the announcement follow them.
#include <gtest/gtest.h>

#include "support/zv_run_case.hpp"
#include "view_core/zv_run_record.hpp"

namespace {
class RunRecord : public ZVRunCase {};

// A counter that was never written reads as 0, so the tests can expect 0 without knowing whether
// the entry exists.
int64_t stat(const ZVProfile& p, const char* name) { return zvjson::integer(p.rewards["stats"], name, 0); }
} // namespace

TEST_F(RunRecord, DuelEventsFollowTheScoreAndTheNode) {
    struct Case {
        const char* name;
        ZVRun::NodeKind kind;
        const char* boss_id;
        // The player's goals, the foe's goals, then the length of the duel in ticks.
        ZVDuelScore score;
        int64_t won, clean, boss, elite, prime;
    };
    // The last five numbers follow from the score and the node. A clean win needs a win with no
    // goal let in, and the elite, boss and prime counts need a win at that kind of node. The prime
    // boss that wins 3 to 0 therefore leaves all five at 0.
    const Case cases[] = {
        {"a clean win", ZVRun::NodeKind::DUEL, "", {3, 0, 900}, 1, 1, 0, 0, 0},
        {"a lost duel", ZVRun::NodeKind::DUEL, "", {1, 3, 900}, 0, 0, 0, 0, 0},
        {"an elite beaten", ZVRun::NodeKind::ELITE, "", {3, 2, 900}, 1, 0, 0, 1, 0},
        {"a boss beaten", ZVRun::NodeKind::BOSS, "autre", {3, 1, 900}, 1, 0, 1, 0, 0},
        {"the prime boss beaten", ZVRun::NodeKind::BOSS, "talmorine_prime", {3, 0, 900}, 1, 1, 1, 0, 1},
        {"a boss that won", ZVRun::NodeKind::BOSS, "talmorine_prime", {0, 3, 900}, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVRun run = ZVRun::create(7, content, text);
        run.current_node = c.kind;
        run.boss_id = c.boss_id;
        run.supers_fired = 5;
        run.best_rally = 14;
        // supers_fired runs over the whole run, and the last argument is its value when the duel
        // began: 5 - 2 = 3 supers belong to this duel.
        ZVOrderedJson e = ZVRunRecord::duel_events(run, c.score, 2);
        EXPECT_EQ(e["xp"]["duel_won"], c.won);
        // Each duel is either won or lost, so one of the two counters is 1 and the other 0.
        EXPECT_EQ(e["xp"]["duel_lost"], 1 - c.won);
        EXPECT_EQ(e["xp"]["goal"], c.score.player);
        EXPECT_EQ(e["xp"]["clean_sheet"], c.clean);
        EXPECT_EQ(e["xp"]["act_cleared"], c.boss);
        EXPECT_EQ(e["stats"]["elites_won"], c.elite);
        EXPECT_EQ(e["stats"]["acts_cleared"], c.boss);
        EXPECT_EQ(e["stats"]["prime_won"], c.prime);
        EXPECT_EQ(e["stats"]["supers_fired"], 3);
        EXPECT_EQ(e["max"]["best_rally"], 14);
    }
    ZVRun run = ZVRun::create(7, content, text);
    run.supers_fired = 1;
    // A start value above the run's count would give 1 - 4 = -3; the result is held at 0 so that a
    // statistic cannot shrink.
    EXPECT_EQ(ZVRunRecord::duel_events(run, {1, 0, 1}, 4)["stats"]["supers_fired"], 0) << "never below 0";
}

TEST_F(RunRecord, ADuelIsCountedOnceEvenWhenTheEndIsReportedTwice) {
    ZVRun run = ZVRun::create(11, content, text);
    reach_duel(run, ZVRun::NodeKind::DUEL);
    ASSERT_EQ(run.phase, ZVRun::Phase::DUEL);
    // Taken before the record, because recording a win also pays the run its gold.
    const int64_t gold = run.gold;
    auto first = ZVRunRecord::record_duel(run, profile, {3, 1, 1200}, 0, DAY);
    ASSERT_TRUE(first.has_value());
    EXPECT_GT(first->xp, 0);
    EXPECT_EQ(run.goals_for, 3);
    EXPECT_EQ(run.goals_against, 1);
    EXPECT_EQ(run.ticks_played, 1200);
    EXPECT_EQ(run.wins, 1);
    EXPECT_GT(run.gold, gold);
    const int64_t xp = profile.xp();

    // A second report of the same end returns nothing and leaves both the run and the profile as
    // they were, so a caller may report an end twice without paying the rewards twice.
    EXPECT_FALSE(ZVRunRecord::record_duel(run, profile, {3, 1, 1200}, 0, DAY).has_value());
    EXPECT_EQ(run.goals_for, 3);
    EXPECT_EQ(run.ticks_played, 1200);
    EXPECT_EQ(run.wins, 1);
    EXPECT_EQ(profile.xp(), xp);
    EXPECT_EQ(stat(profile, "duels_won"), 1);
    // The test does not save the profile itself, so finding the duel in the reloaded copy means
    // that recording it also wrote the file.
    EXPECT_EQ(stat(reloaded(), "duels_won"), 1) << "the profile file holds the duel once";
}

TEST_F(RunRecord, LostDuelEndsTheRunAndALostCrossingMovesOn) {
    ZVRun run = ZVRun::create(12, content, text);
    reach_duel(run, ZVRun::NodeKind::DUEL);
    ASSERT_TRUE(ZVRunRecord::record_duel(run, profile, {2, 3, 600}, 0, DAY));
    EXPECT_EQ(run.phase, ZVRun::Phase::LOST);
    EXPECT_EQ(stat(profile, "duels_won"), 0);

    ZVRun ladder = ZVRun::create(12, content, text);
    ladder.enter_crossing({});
    // Makes sure that the run really stands in a crossing. An ordinary duel lost by the same score
    // would end the run, as above.
    ASSERT_EQ(ladder.foe_level, ZVRun::CROSSING_LEVEL);
    const int64_t step = ladder.step;
    ASSERT_TRUE(ZVRunRecord::record_duel(ladder, profile, {0, 3, 600}, 0, DAY));
    EXPECT_EQ(ladder.phase, ZVRun::Phase::CHOOSING) << "a lost crossing does not end the run";
    // The step still moves by one, and the goals let in are still added to the run's totals.
    EXPECT_EQ(ladder.step, step + 1);
    EXPECT_EQ(ladder.goals_against, 3);
}

TEST_F(RunRecord, RunRewardsAddUpReportByReport) {
    // The first report stays at level 2 and the second rises from 2 to 4. The total must keep the
    // first level_before and the last level_after, and add the experience: 120 + 300 = 420.
    ZVRewardsReport a;
    a.xp = 120;
    a.level_before = 2;
    a.level_after = 2;
    a.unlocks = {{"skin", "un"}};
    a.quests = {"q1"};
    ZVRewardsReport b;
    b.xp = 300;
    b.level_before = 2;
    b.level_after = 4;
    b.unlocks = {{"trail", "deux"}, {"impact", "trois"}};
    b.achievements = {{"vainqueur", 1, 1}};

    ZVRunRewards total;
    // If an empty report counted, its default level would become the level_before of the whole run
    // and the 2 of the first real report would be lost.
    total.add(ZVRewardsReport{}); // empty: nothing, not even the first level
    EXPECT_FALSE(total.any);
    total.add(a);
    total.add(b);
    EXPECT_EQ(total.total.xp, 420);
    EXPECT_EQ(total.total.level_before, 2);
    EXPECT_EQ(total.total.level_after, 4);
    EXPECT_EQ(total.total.unlocks,
              (std::vector<ZVRewardItem>{{"skin", "un"}, {"trail", "deux"}, {"impact", "trois"}}));
    EXPECT_EQ(total.total.quests, std::vector<std::string>{"q1"});
    EXPECT_EQ(total.total.achievements.size(), 1u);

    std::vector<ZVRevealEntry> reveal = ZVRunRecord::reveal(total);
    // One entry for the rank and three for the unlocks. The quest and the achievement are in the
    // total but get no entry of their own.
    ASSERT_EQ(reveal.size(), 4u);
    EXPECT_TRUE(reveal[0].rank) << "the rank comes first when the level rose";
    EXPECT_EQ(reveal[1].item, (ZVRewardItem{"skin", "un"}));
    EXPECT_EQ(reveal[3].item, (ZVRewardItem{"impact", "trois"}));

    ZVRunRewards flat;
    flat.add(a);
    reveal = ZVRunRecord::reveal(flat);
    // The level stays at 2, so there is no rank entry and the unlock stands alone.
    ASSERT_EQ(reveal.size(), 1u);
    EXPECT_FALSE(reveal[0].rank);
    EXPECT_TRUE(ZVRunRecord::reveal(ZVRunRewards{}).empty());
}

TEST_F(RunRecord, AnnouncementJoinsUpToThreeParts) {
    ZVRewardsReport r;
    // Starts as true to prove that the call writes false by itself when there is nothing to say.
    bool many = true;
    EXPECT_EQ(ZVRunRecord::announcement(content, text, r, {}, &many), "");
    EXPECT_FALSE(many);
    r.xp = 40;
    EXPECT_EQ(ZVRunRecord::announcement(content, text, r, {}), text.t("ui.rewards.gained", 40));
    r.level_after = 3;
    // Only the first of several unlocks is named and the others become a number: three give the
    // name of alpha and +2. The title function passed in supplies the names of the music pieces.
    r.unlocks = {{"music", "alpha"}, {"music", "beta"}, {"music", "gamma"}};
    auto title = [](std::string_view id) { return "«" + std::string(id) + "»"; };
    EXPECT_EQ(ZVRunRecord::announcement(content, text, r, title, &many),
              text.t("ui.rewards.gained", 40) + "   ·   " + text.t("ui.rewards.levelup", 3) + "   ·   " +
                  text.t("ui.rewards.new", "«alpha»") + "  +2");
    EXPECT_TRUE(many);
}

TEST_F(RunRecord, TheEndOfAHydratedRunIsRecordedAndUnlocks) {
    // A won run as the host sends it: the end is recorded here all the same.
    ZVRun won = ZVRun::create(5, content, text);
    won.phase = ZVRun::Phase::WON;
    won.act = ZVRun::ACTS;
    won.wins = 14;
    // The run goes through its dictionary form and back, as a run received from a host does, and
    // must still count as over.
    ZVRun copy = ZVRun::hydrate(won.to_dict(), content, text);
    ASSERT_TRUE(copy.is_over());

    auto end = ZVRunRecord::record_end(copy, profile, false, DAY);
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->unlocked);
    EXPECT_EQ(end->new_unlocked, 1);
    EXPECT_EQ(profile.runs_won, 1);
    // The profile's own total takes the wins of the whole run, here 14, although no single duel
    // was recorded in this test.
    EXPECT_EQ(profile.duels_won, 14);
    EXPECT_EQ(stat(profile, "runs_played"), 1);
    EXPECT_EQ(stat(profile, "daily_challenges"), 0);
    EXPECT_GT(end->report.xp, 0);

    ZVRun lost = ZVRun::create(5, content, text);
    lost.phase = ZVRun::Phase::LOST;
    // The third argument marks a daily run. It counts as a daily challenge even when lost, but a
    // lost run unlocks nothing.
    end = ZVRunRecord::record_end(lost, profile, true, DAY);
    ASSERT_TRUE(end.has_value());
    EXPECT_FALSE(end->unlocked);
    EXPECT_EQ(stat(profile, "daily_challenges"), 1) << "a daily run counts when it ends";
    // A run that has just been created is not over, so there is no end to record.
    EXPECT_FALSE(ZVRunRecord::record_end(ZVRun::create(5, content, text), profile, false, DAY).has_value());
}
