/*
 * Checks the reward rules, from experience and levels to items, daily quests and streaks, against
 * small tables whose results can be worked out by hand. The early tests call functions that take a
 * configuration and a catalogue and return a value. The recording tests instead pass one JSON
 * state through successive ZVRewards::record calls, so the order of the calls and their dates
 * decide what is paid. A record call opens the day, adds the events, pays quests and then
 * achievements, and returns a report. The last tests load data folders, including the packaged
 * one, to check that configuration, catalogues and texts fit together.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "base/zv_json.hpp"
#include "run/zv_content.hpp"
#include "run/zv_impact_style.hpp"
#include "run/zv_rewards.hpp"
#include "run/zv_skin.hpp"
#include "run/zv_text.hpp"
#include "run/zv_trail_style.hpp"
#include "support/zv_test_text.hpp"
#include "zv_run_fixtures.hpp"

namespace {
using J = ZVOrderedJson;

// The expectation is not fatal: a text that fails to parse marks the test as failed, and the
// function still returns an empty object, so the caller can index the result and go on.
J parse(const std::string& text) {
    std::optional<J> doc = ZVJsonIO::parse_ordered(text);
    EXPECT_TRUE(doc.has_value()) << text;
    return doc.value_or(J::object());
}

// Writes items as kind:id, such as skin:bleu, so a whole track compares as one list in which order
// counts and a failure prints readable names.
std::vector<std::string> ids_of(const std::vector<ZVRewardItem>& items) {
    std::vector<std::string> out;
    for (const ZVRewardItem& item : items) out.push_back(item.kind + ":" + item.id);
    return out;
}

using Lines = std::vector<ZVXpLine>;

// Keeps the picked order, since the tests check the sequence of the quests as well as the choice.
std::vector<std::string> quest_ids(const std::vector<ZVQuest>& quests) {
    std::vector<std::string> out;
    for (const ZVQuest& q : quests) out.push_back(q.id);
    return out;
}

// Six skins, three impacts, two trails and two pieces of music make the 13 items the track tests
// count on. The order inside a list matters too: a track takes the items of a kind in this order
// unless the configuration puts some first or last.
const ZVRewardCatalog CATALOG = {
    {"skin", {"neon", "ebene", "ebene_vif", "magma", "magma_vif", "bleu"}},
    {"impact", {"classique", "onde", "eclat"}},
    {"trail", {"filet", "comete"}},
    {"music", {"calme", "nerveux"}},
};

// Starters, one exclusive, a head of track, variants last and a pattern that
// visits skins twice per turn.
const char* TRACK_CONFIG = R"({
    "starters": {"skin": ["neon"], "impact": ["classique"], "trail": ["filet"], "music": ["calme"]},
    "achievements": [{"id": "buteur", "stat": "goals", "tiers": [10, 100], "xp": [50, 200],
                      "rewards": {"100": {"kind": "skin", "id": "magma_vif"}, "50": {"kind": "trail", "id": "comete"}}}],
    "track_first": [{"kind": "skin", "id": "bleu"}, {"kind": "impact", "id": "absent"}, {"kind": "skin", "id": "neon"}],
    "variants_last": "_vif",
    "track_pattern": ["skin", "skin", "impact", "trail", "music"],
    "per_level": {"2": 1}
})";

// A configuration for recording: every event pays, two achievements, a
// two-quest pool.
const char* RECORD_CONFIG = R"({
    "levels": {"first": 100, "step": 0, "max": 50},
    "per_level": {"2": 1},
    "starters": {"skin": ["neon"]},
    "xp": {"duel_won": 20, "duel_lost": 5, "goal": 2, "run_won": 100, "run_won_per_ascension": 30,
           "run_lost": 10, "first_win_of_day": 40, "daily_quest": 25, "online_won": 0},
    "achievements": [
        {"id": "buteur", "stat": "goals", "tiers": [3, 5, 50], "xp": [7, 11, 13],
         "rewards": {"5": {"kind": "trail", "id": "comete"}}},
        {"id": "fidele", "stat": "best_streak", "tiers": [2], "xp": [30],
         "rewards": {"2": {"kind": "music", "id": "nerveux"}}}
    ],
    "daily": {"count": 3, "pool": [{"id": "q_goals", "stat": "goals", "target": 4},
                                   {"id": "q_duels", "stat": "duels_won", "target": 2}]}
})";

// Same as parse, named for the second argument of ZVRewards::record. In that object "xp" counts
// paying events, "stats" holds amounts to add, "max" holds values that can raise a stored maximum,
// and "ascension" scales the pay of run_won.
J events(const std::string& text) { return parse(text); }
} // namespace

// --- levels ----------------------------------------------------------------------

TEST(RewardsLevels, DefaultCurve) {
    struct Row {
        int64_t xp, level, into, need;
        bool max;
    };
    // Leaving level n costs 250 + 15 * (n - 1) by default. Reaching level 10 therefore takes 9 *
    // 250 + 15 * 36 = 2790, and level 150 takes 149 * 250 + 15 * 11026 = 202640. Several rows sit
    // one point either side of a threshold, such as 249 and 250, to catch an error of one.
    // Negative experience counts as 0.
    const std::vector<Row> rows = {
        {0, 1, 0, 250, false},           {-40, 1, 0, 250, false},          {249, 1, 249, 250, false},
        {250, 2, 0, 265, false},         {514, 2, 264, 265, false},        {515, 3, 0, 280, false},
        {2790, 10, 0, 385, false},       {202639, 149, 2469, 2470, false}, {202640, 150, 0, 2485, true},
        {210000, 150, 7360, 2485, true},
    };
    const J none = J::object();
    // At the last level the surplus is kept rather than cut: 210000 - 202640 = 7360, which is more
    // than the 2485 a further level would cost.
    for (const Row& r : rows) {
        EXPECT_EQ(ZVRewards::level_for(r.xp, none), (ZVLevelInfo{r.level, r.into, r.need, r.max})) << r.xp;
    }
    // Level 0 costs the same as level 1 instead of 250 - 15 = 235. Level 3 costs 250 + 2 * 15 =
    // 280.
    EXPECT_EQ(ZVRewards::xp_to_next(0, none), 250);
    EXPECT_EQ(ZVRewards::xp_to_next(3, none), 280);
}

TEST(RewardsLevels, ConfiguredCurveAndHostileValues) {
    // With a flat cost of 100, level 3 starts at 200. The cap stops the climb there and the other
    // 800 points stay in into.
    J flat = parse(R"({"levels": {"first": 100, "step": 0, "max": 3}})");
    EXPECT_EQ(ZVRewards::level_for(1000, flat).level, 3);
    EXPECT_EQ(ZVRewards::level_for(1000, flat).into, 800);
    // Wrong types fall back to the defaults; a huge cap is bounded and huge
    // experience stays finite.
    EXPECT_EQ(ZVRewards::level_for(250, parse(R"({"levels": {"first": "x", "step": null}})")).level, 2);
    // When a level costs 0, even 0 experience climbs from level to level, so the cap is what ends
    // the climb.
    J free = parse(R"({"levels": {"first": 0, "step": 0, "max": 1e12}})");
    EXPECT_EQ(ZVRewards::level_for(0, free).level, ZVRewards::MAX_LEVEL_LIMIT);
    EXPECT_EQ(ZVRewards::level_for(std::numeric_limits<int64_t>::max(), J::object()).level, 150);
}

TEST(RewardsLevels, ItemsPerLevel) {
    // A key is the level from which its rate applies, and the rate holds until the next key.
    // Levels 2 to 9 give 1 each, so level 9 totals 8; level 10 adds 2 for 10, and level 11 reaches
    // 12. The result is a running total, not the gain of one level.
    J cfg = parse(R"({"per_level": {"2": 1, "10": 2}})");
    const std::vector<std::pair<int64_t, int64_t>> rows = {{0, 0}, {1, 0},   {2, 1},
                                                           {9, 8}, {10, 10}, {11, 12}};
    for (auto [level, items] : rows) EXPECT_EQ(ZVRewards::items_for_level(level, cfg), items) << level;

    // Of the four keys, "3" alone is read as a level, so levels 3 and 4 give 2 each and the total
    // is 4.
    EXPECT_EQ(ZVRewards::items_for_level(4, parse(R"({"per_level": {"3": 2, "x": 9, "2.5": 9, "": 9}})")), 4)
        << "keys that are not whole numbers are ignored";
    // A rate that starts at 0 still pays nothing for level 1: levels 2 and 3 give one item each,
    // hence 2.
    EXPECT_EQ(ZVRewards::items_for_level(3, parse(R"({"per_level": {"0": 1}})")), 2);
    EXPECT_EQ(ZVRewards::items_for_level(50, J::object()), 0);
    EXPECT_EQ(ZVRewards::items_for_level(5, parse(R"({"per_level": {"2": -4}})")), 0)
        << "a negative count takes nothing back";
}

// --- items -----------------------------------------------------------------------

TEST(RewardsItems, TrackOrder) {
    J cfg = parse(TRACK_CONFIG);
    // The head keeps bleu and drops absent, which the catalogue does not hold, and neon, which is
    // a starter. The first turn of the pattern takes ebene, magma, onde and nerveux; trail has
    // nothing left, because filet is a starter and comete an exclusive. The second turn takes
    // ebene_vif, held back by its suffix, and eclat. A kind that runs out is skipped without
    // ending the cycle.
    EXPECT_EQ(ids_of(ZVRewards::track(cfg, CATALOG)),
              (std::vector<std::string>{"skin:bleu", "skin:ebene", "skin:magma", "impact:onde",
                                        "music:nerveux", "skin:ebene_vif", "impact:eclat"}));

    // Defaults: no starters, no exclusives, the plain cycle of kinds.
    EXPECT_EQ(
        ids_of(ZVRewards::track(J::object(), CATALOG)),
        (std::vector<std::string>{"skin:neon", "impact:classique", "trail:filet", "music:calme", "skin:ebene",
                                  "impact:onde", "trail:comete", "music:nerveux", "skin:ebene_vif",
                                  "impact:eclat", "skin:magma", "skin:magma_vif", "skin:bleu"}));
    // An empty pattern must not give an empty track: the 13 items still come.
    EXPECT_EQ(ZVRewards::track(parse(R"({"track_pattern": []})"), CATALOG).size(), 13u);
    EXPECT_EQ(ids_of(ZVRewards::track(parse(R"({"track_pattern": ["trail", 4, "hat"]})"), CATALOG)),
              (std::vector<std::string>{"trail:filet", "trail:comete"}))
        << "kinds outside the pattern never come; odd entries only miss";
    EXPECT_TRUE(ZVRewards::track(J::object(), ZVRewardCatalog{}).empty());
}

TEST(RewardsItems, ExclusivesTiersAndOwnership) {
    J cfg = parse(TRACK_CONFIG);
    // An item named in an achievement's rewards is an exclusive even when its key matches no tier,
    // as with comete under "50".
    EXPECT_EQ(ZVRewards::exclusives(cfg),
              (std::set<ZVRewardItem>{{"skin", "magma_vif"}, {"trail", "comete"}}));

    const J& achievement = cfg["achievements"][0];
    // tier_of returns how many targets have been reached, so 0 means none and 2 means both 10 and
    // 100. A target is reached at equality, and a statistic missing from the object reads as 0.
    const std::vector<std::pair<int64_t, int64_t>> tiers = {{0, 0},  {9, 0},   {10, 1},
                                                            {99, 1}, {100, 2}, {5000, 2}};
    for (auto [goals, tier] : tiers)
        EXPECT_EQ(ZVRewards::tier_of(achievement, J{{"goals", goals}}), tier) << goals;
    EXPECT_EQ(ZVRewards::tier_of(achievement, J::object()), 0);

    // Level 1: starters only. Level 3 (265 + 250 xp): two track items. 100 goals:
    // the exclusive keyed "100"; the one keyed "50" matches no tier and never pays.
    ZVOwnedItems start = ZVRewards::owned(0, J::object(), cfg, CATALOG);
    EXPECT_EQ(start["skin"], (std::vector<std::string>{"neon"}));
    EXPECT_EQ(start["music"], (std::vector<std::string>{"calme"}));
    ZVOwnedItems later = ZVRewards::owned(515, J{{"goals", 100}}, cfg, CATALOG);
    // Within a kind the starters come first, then the track items, then the achievement rewards,
    // which is why magma_vif follows ebene.
    EXPECT_EQ(later["skin"], (std::vector<std::string>{"neon", "bleu", "ebene", "magma_vif"}));
    EXPECT_EQ(later["trail"], (std::vector<std::string>{"filet"}));
    // Ten million points reach level 150, which pays far more than the 7 items on the track. With
    // the 4 starters and magma_vif that makes 12.
    ZVOwnedItems everything = ZVRewards::owned(10000000, J{{"goals", 100}}, cfg, CATALOG);
    size_t total = 0;
    for (const auto& [kind, ids] : everything) total += ids.size();
    EXPECT_EQ(total, 12u) << "every catalogue item but the unreachable exclusive";
}

TEST(RewardsItems, NextRewardAndSource) {
    J cfg = parse(TRACK_CONFIG);
    // next_reward looks past the items already paid out: at 0 points bleu waits at level 2, and at
    // 250 points it is owned and ebene follows. Once the track is used up there is no value, so a
    // caller must test the result before reading it.
    EXPECT_EQ(ZVRewards::next_reward(0, cfg, CATALOG), (ZVNextReward{{"skin", "bleu"}, 2}));
    EXPECT_EQ(ZVRewards::next_reward(250, cfg, CATALOG)->item.id, "ebene");
    EXPECT_FALSE(ZVRewards::next_reward(10000000, cfg, CATALOG).has_value());

    struct Row {
        const char* kind;
        const char* id;
        ZVItemSource source;
    };
    using K = ZVItemSource::Kind;
    // The source fields are its kind, the achievement id, the target and the level. One item comes
    // per level from level 2 and eclat is seventh on the track, so it falls at level 8. comete
    // reports 50 as its key says, with no check against the tiers. An unknown id or kind gives the
    // default source, not an error.
    const std::vector<Row> rows = {
        {"skin", "neon", {K::STARTER, "", 0, 0}},
        {"skin", "magma_vif", {K::ACHIEVEMENT, "buteur", 100, 0}},
        {"trail", "comete", {K::ACHIEVEMENT, "buteur", 50, 0}},
        {"skin", "bleu", {K::LEVEL, "", 0, 2}},
        {"impact", "eclat", {K::LEVEL, "", 0, 8}},
        {"skin", "unknown", {}},
        {"hat", "neon", {}},
    };
    for (const Row& r : rows) EXPECT_EQ(ZVRewards::source_of(r.kind, r.id, cfg, CATALOG), r.source) << r.id;

    // A track longer than the levels pay out: the rest is placed at the last level.
    J short_levels = parse(R"({"levels": {"max": 3}, "per_level": {"2": 1}})");
    EXPECT_EQ(ZVRewards::source_of("skin", "bleu", short_levels, CATALOG),
              (ZVItemSource{K::LEVEL, "", 0, 3}));
}

// --- days ------------------------------------------------------------------------

TEST(RewardsDays, HashAndQuestsOfTheDay) {
    // These values match the 32-bit FNV-1a hash cut to 31 bits. An empty text yields the offset
    // basis 2166136261, which is above 2^31, so the mask lowers it to 18652613 and the result fits
    // a signed 32-bit integer without turning negative.
    EXPECT_EQ(ZVRewards::daily_hash("abc"), 440920331);
    EXPECT_EQ(ZVRewards::daily_hash(""), 2166136261 & 0x7fffffff);

    J pool = J::array();
    for (int i = 0; i < 12; ++i)
        pool.push_back(J{{"id", "q" + std::to_string(i)}, {"stat", "goals"}, {"target", 1}});
    // No count is given, so the default of 3 applies. The picks follow from the date text, and a
    // change to the hash or to the way quests are drawn would change the quests of a given day.
    J cfg = J{{"daily", J{{"pool", pool}}}};
    // Reference picks worked out by hand from the hash.
    EXPECT_EQ(quest_ids(ZVRewards::daily_quests("2026-12-30", cfg)),
              (std::vector<std::string>{"q8", "q7", "q9"}));
    EXPECT_EQ(quest_ids(ZVRewards::daily_quests("2027-01-01", cfg)),
              (std::vector<std::string>{"q9", "q8", "q1"}));
    EXPECT_EQ(quest_ids(ZVRewards::daily_quests("2028-02-29", cfg)),
              (std::vector<std::string>{"q1", "q2", "q0"}));

    // Asking for 3 from a pool of 2 gives both without a repeat, and a negative count gives none.
    J two = parse(R"({"daily": {"count": 3, "pool": [{"id": "a"}, {"id": "b"}]}})");
    EXPECT_EQ(quest_ids(ZVRewards::daily_quests("2026-12-30", two)), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(ZVRewards::daily_quests("2026-12-30", J::object()).empty());
    EXPECT_TRUE(
        ZVRewards::daily_quests("2026-12-30", parse(R"({"daily": {"count": -2, "pool": [{"id": "a"}]}})"))
            .empty());
}

TEST(RewardsDays, Yesterday) {
    // The rows cover the Gregorian leap rule: 2000 has a 29 February, 2100 does not. A text that
    // is not a valid YYYY-MM-DD date gives an empty string: 2026-1-300 has the right length but a
    // misplaced dash, and abcd-ef-gh has the dashes right but no digits.
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"2026-12-30", "2026-12-29"}, {"2026-03-01", "2026-02-28"}, {"2028-03-01", "2028-02-29"},
        {"2000-03-01", "2000-02-29"}, {"2100-03-01", "2100-02-28"}, {"2027-01-01", "2026-12-31"},
        {"2026-05-01", "2026-04-30"}, {"0001-01-01", "0000-12-31"}, {"", ""},
        {"2026-13-01", ""},           {"2026-00-10", ""},           {"20261230", ""},
        {"2026-1-300", ""},           {"abcd-ef-gh", ""},
    };
    for (auto [date, before] : rows) EXPECT_EQ(ZVRewards::yesterday(date), before) << date;
}

TEST(RewardsDays, LocalDateFollowsTheTimeZone) {
    struct Row {
        const char* tz;
        int64_t when;
        const char* date;
    };
    // POSIX zone strings: the sign is west of Greenwich.
    const std::vector<Row> rows = {
        {"UTC0", 0, "1970-01-01"},          {"XST-14", 0, "1970-01-01"},
        {"XST+11", 0, "1969-12-31"},        {"XST-14", 1798660800, "2026-12-31"},
        {"UTC0", 1798660800, "2026-12-30"},
    };
    for (const Row& r : rows) {
        ZVEnvGuard tz("TZ", r.tz);
        // Changing the variable is not enough by itself; tzset makes the C library read TZ again
        // before the conversion.
        tzset();
        EXPECT_EQ(ZVRewards::local_date(r.when), r.date) << r.tz;
    }
    // The last guard ended with the loop, so TZ has to be read once more, or the zone of the last
    // row could linger into later tests.
    tzset();
}

TEST(RewardsDays, StreakAcrossCalendarEnds) {
    struct Row {
        std::vector<const char*> days;
        int64_t count, best;
    };
    // The day after raises the count, a repeated day leaves it alone, and a gap or a date that
    // goes backwards restarts it at 1. Going from 28 February to 1 March continues the streak in
    // 2027 and 2100 but not in 2028, where the 29th was skipped.
    const std::vector<Row> rows = {
        {{"2026-12-28", "2026-12-29", "2026-12-30"}, 3, 3},
        {{"2026-12-30", "2026-12-30", "2026-12-30"}, 1, 1},
        {{"2026-01-31", "2026-02-01"}, 2, 2},
        {{"2026-12-31", "2027-01-01", "2027-01-02"}, 3, 3},
        {{"2028-02-28", "2028-02-29", "2028-03-01"}, 3, 3},
        {{"2027-02-28", "2027-03-01"}, 2, 2},
        {{"2100-02-28", "2100-03-01"}, 2, 2},
        {{"2028-02-28", "2028-03-01"}, 1, 1},
        {{"2026-12-01", "2026-12-02", "2026-12-04", "2026-12-05"}, 2, 2},
        {{"2026-12-05", "2026-12-04"}, 1, 1},
    };
    for (const Row& r : rows) {
        J state = J::object();
        // Empty events are enough to mark a day as played, so the streak moves without any
        // experience being earned.
        for (const char* day : r.days) ZVRewards::record(state, J::object(), day, J::object(), CATALOG);
        EXPECT_EQ(state["streak"]["count"], r.count) << r.days.back();
        EXPECT_EQ(state["streak"]["last"], r.days.back());
        EXPECT_EQ(state["stats"]["best_streak"], r.best) << r.days.back();
    }
}

TEST(RewardsDays, QuestProgressCountsFromTheStartOfTheDay) {
    J cfg = parse(RECORD_CONFIG);
    J state = J{{"xp", 0}, {"stats", J{{"goals", 40}}}};
    // ensure_day copies the statistics into base before anything of the day is added. Quest
    // progress is the current statistic minus that base.
    ZVRewards::ensure_day(state, "2026-12-30");
    EXPECT_EQ(state["daily"], (J{{"date", "2026-12-30"},
                                 {"base", J{{"goals", 40}}},
                                 {"claimed", J::array()},
                                 {"first_win", false}}));
    const ZVQuest goals_quest{"q_goals", "goals", 4};
    EXPECT_EQ(ZVRewards::quest_progress(state, goals_quest), 0) << "40 goals before the day do not count";

    ZVRewardsReport report =
        ZVRewards::record(state, events(R"({"stats": {"goals": 3}})"), "2026-12-30", cfg, CATALOG);
    EXPECT_EQ(ZVRewards::quest_progress(state, goals_quest), 3);
    EXPECT_TRUE(report.quests.empty());
    // 40 + 3 + 1 = 44, less the base of 40, meets the target of 4 exactly. Completing the quest
    // also raises the daily_quests statistic and stores the id under claimed.
    report = ZVRewards::record(state, events(R"({"stats": {"goals": 1}})"), "2026-12-30", cfg, CATALOG);
    EXPECT_EQ(report.quests, std::vector<std::string>{"q_goals"});
    EXPECT_EQ(state["stats"]["daily_quests"], 1);
    EXPECT_EQ(state["daily"]["claimed"], J::array({"q_goals"}));
    report = ZVRewards::record(state, events(R"({"stats": {"goals": 5}})"), "2026-12-30", cfg, CATALOG);
    EXPECT_TRUE(report.quests.empty()) << "a claimed quest pays once";

    // The same date again changes nothing; a new day starts afresh.
    ZVRewards::ensure_day(state, "2026-12-30");
    EXPECT_EQ(state["daily"]["claimed"].size(), 1u);
    // The new base is 40 + 3 + 1 + 5 = 49, so goals of the day before do not help the new day's
    // quests.
    ZVRewards::ensure_day(state, "2026-12-31");
    EXPECT_TRUE(state["daily"]["claimed"].empty());
    EXPECT_EQ(state["daily"]["base"]["goals"], 49);
    EXPECT_EQ(ZVRewards::quest_progress(J::object(), goals_quest), 0);
}

// --- recording -------------------------------------------------------------------

TEST(RewardsRecord, LinesInOrderAndTheFirstWinOfTheDay) {
    J cfg = parse(RECORD_CONFIG);
    J state = J::object();
    const char* day = "2026-12-30";

    // Two losses: no bonus. Keys absent from the configuration, or with a count
    // of 0 or less, pay nothing and are no win.
    J loss = events(R"({"xp": {"duel_lost": 1, "goal": 2, "clean_sheet": 1, "duel_won": 0, "run_won": -1}})");
    // The events hold no "stats", so the two goals pay experience without advancing the goals
    // statistic, its quest or its achievement. The pay is 5 + 2 * 2 = 9 for one call and 18 after
    // two.
    ZVRewardsReport report = ZVRewards::record(state, loss, day, cfg, CATALOG);
    EXPECT_EQ(report.xp_lines, (Lines{{"duel_lost", 5}, {"goal", 4}}));
    EXPECT_EQ(report.xp, 9);
    EXPECT_FALSE(report.first_win);
    report = ZVRewards::record(state, loss, day, cfg, CATALOG);
    EXPECT_FALSE(report.first_win);
    EXPECT_EQ(state["xp"], 18);

    // The first win pays the bonus once; "run_won" adds the ascension's share.
    J win = events(R"({"xp": {"goal": 1, "run_won": 1}, "ascension": 3})");
    // run_won pays 100 + 3 * 30 = 190, and the report totals 2 + 190 + 40 = 232. The bonus gets
    // its own line after those of the events.
    report = ZVRewards::record(state, win, day, cfg, CATALOG);
    EXPECT_EQ(report.xp_lines, (Lines{{"goal", 2}, {"run_won", 190}, {"first_win_of_day", 40}}));
    EXPECT_EQ(report.xp, 232);
    EXPECT_TRUE(report.first_win);
    EXPECT_EQ(state["daily"]["first_win"], true);
    report = ZVRewards::record(state, events(R"({"xp": {"duel_won": 1}})"), day, cfg, CATALOG);
    EXPECT_EQ(report.xp_lines, (Lines{{"duel_won", 20}}));
    EXPECT_FALSE(report.first_win);

    // A configured value of 0 still counts as a win; the next day pays again.
    report = ZVRewards::record(state, events(R"({"xp": {"online_won": 1}})"), "2026-12-31", cfg, CATALOG);
    EXPECT_EQ(report.xp_lines, (Lines{{"online_won", 0}, {"first_win_of_day", 40}, {"achievement", 30}}));
}

TEST(RewardsRecord, TiersCrossedAtOnceAreAllReportedAndPaid) {
    J cfg = parse(RECORD_CONFIG);
    J state = J{{"xp", 0}, {"stats", J{{"goals", 1}}}};
    // The base of the day is taken before the events are added, with goals at 1. Five goals then
    // give a progress of 5, enough for q_goals, and a total of 6 that passes the targets 3 and 5
    // in one call. The pay is 25 + 7 + 11 = 43, below the 100 that level 2 needs.
    ZVRewardsReport report = ZVRewards::record(
        state, events(R"({"stats": {"goals": 5}, "max": {"best_rally": 12}})"), "2026-12-30", cfg, CATALOG);
    // An entry holds the achievement id, the tier counted from 1 and the target reached.
    EXPECT_EQ(report.achievements, (std::vector<ZVAchievementTier>{{"buteur", 1, 3}, {"buteur", 2, 5}}));
    EXPECT_EQ(report.xp_lines, (Lines{{"daily_quest", 25}, {"achievement", 7}, {"achievement", 11}}));
    EXPECT_EQ(report.xp, 43);
    EXPECT_EQ(report.level_before, 1);
    EXPECT_EQ(report.level_after, 1);
    EXPECT_EQ(report.unlocks, (std::vector<ZVRewardItem>{{"trail", "comete"}}));
    EXPECT_EQ(state["stats"]["goals"], 6);
    EXPECT_EQ(state["stats"]["best_rally"], 12);

    report = ZVRewards::record(state, events(R"({"max": {"best_rally": 9}, "stats": {"goals": 1}})"),
                               "2026-12-30", cfg, CATALOG);
    EXPECT_EQ(state["stats"]["best_rally"], 12) << "a maximum never falls";
    // The seventh goal crosses no new target, so tiers paid earlier are not reported again.
    EXPECT_TRUE(report.achievements.empty());
}

TEST(RewardsRecord, UnlocksFollowKindsThenOwnershipOrder) {
    J cfg = parse(RECORD_CONFIG);
    J state = J::object();
    // 200 xp reach level 3: two track items (a skin, then an impact), and two
    // days in a row the streak achievement's music; reported kind by kind.
    ZVRewards::record(state, J::object(), "2026-12-29", cfg, CATALOG);
    ZVRewardsReport report = ZVRewards::record(state, events(R"({"xp": {"run_won": 1}, "ascension": 1})"),
                                               "2026-12-30", cfg, CATALOG);
    EXPECT_EQ(report.level_before, 1);
    // 130 + 40 gives 170, which is level 2; the 30 of the achievement brings 200 and level 3. The
    // level has to be read after achievements are paid, or classique would be missing from the
    // unlocks.
    EXPECT_EQ(report.level_after, 3);
    EXPECT_EQ(report.unlocks,
              (std::vector<ZVRewardItem>{{"skin", "ebene"}, {"impact", "classique"}, {"music", "nerveux"}}));
    EXPECT_EQ(report.achievements, (std::vector<ZVAchievementTier>{{"fidele", 1, 2}}))
        << "a streak achievement reached by today's activity is reported";
    EXPECT_EQ(report.xp_lines, (Lines{{"run_won", 130}, {"first_win_of_day", 40}, {"achievement", 30}}));
}

TEST(RewardsRecord, DamagedStateAndHugeValuesStayUsable) {
    J cfg = parse(RECORD_CONFIG);
    J state = parse(R"({"xp": "beaucoup", "stats": [1], "daily": 3, "streak": "x"})");
    // The four damaged fields start afresh, so the experience is 0 + 20 + 40 = 60. The goals event
    // of the wrong type is dropped without creating the statistic, while duels_won beside it still
    // counts.
    ZVRewards::record(state, events(R"({"xp": {"duel_won": 1}, "stats": {"goals": "x", "duels_won": 1}})"),
                      "2026-12-30", cfg, CATALOG);
    EXPECT_EQ(state["xp"], 60);
    EXPECT_EQ(state["stats"]["duels_won"], 1);
    EXPECT_FALSE(state["stats"].contains("goals"));
    EXPECT_EQ(state["streak"], (J{{"last", "2026-12-30"}, {"count", 1}}));

    const int64_t top = std::numeric_limits<int64_t>::max();
    // With experience 5 below the limit and goals at it, plain additions would overflow, which is
    // undefined for signed integers in C++. So would the pay of 2 per goal. The sums stop at the
    // limit instead.
    J rich = J{{"xp", top - 5}, {"stats", J{{"goals", top}}}};
    const ZVRewardsReport report = ZVRewards::record(
        rich, J{{"xp", J{{"goal", top}}}, {"stats", J{{"goals", 9}}}}, "2026-12-30", cfg, CATALOG);
    EXPECT_EQ(report.xp, top) << "the sum saturates";
    EXPECT_EQ(rich["xp"], top);
    EXPECT_EQ(rich["stats"]["goals"], top);

    // A state that is not an object at all is replaced by one, in the caller's own variable.
    J odd = J::array();
    ZVRewards::record(odd, J::object(), "2026-12-30", cfg, CATALOG);
    EXPECT_TRUE(odd.is_object());
}

TEST(RewardsRecord, Migration) {
    J cfg = parse(R"({"xp": {"run_won": 100, "run_lost": 10, "duel_won": 20},
                      "achievements": [{"id": "vainqueur", "stat": "runs_won", "tiers": [1, 5, 10], "xp": [50, 100, 500]},
                                       {"id": "sommet", "stat": "ascensions_cleared", "tiers": [1, 3], "xp": [40, 80]},
                                       {"id": "buteur", "stat": "goals", "tiers": [1], "xp": [999]}]})");
    // The arguments are runs played, runs won, duels won and the highest ascension. Ascensions
    // count from 0, with -1 for none, so 2 becomes 3 cleared.
    J m = ZVRewards::migrate(12, 5, 40, 2, cfg);
    EXPECT_EQ(m["stats"],
              (J{{"runs_played", 12}, {"runs_won", 5}, {"duels_won", 40}, {"ascensions_cleared", 3}}));
    // Seven of the 12 runs were lost. Five wins cross the targets 1 and 5 but not 10, and three
    // ascensions cross 1 and 3, for 1640 in total. buteur pays nothing, as the four figures say
    // nothing about goals.
    EXPECT_EQ(m["xp"], 5 * 100 + 7 * 10 + 40 * 20 + 50 + 100 + 40 + 80);
    EXPECT_EQ(ZVRewards::migrate(0, 0, 0, -1, cfg)["xp"], 0);
    EXPECT_EQ(ZVRewards::migrate(0, 0, 0, -1, cfg)["stats"]["ascensions_cleared"], 0);
    EXPECT_EQ(ZVRewards::migrate(3, 3, 0, -1, J::object())["xp"], 0);
}

// --- tables ----------------------------------------------------------------------

namespace {
// Holds no state and gives the tests below a common group; they build their own data folders.
class RewardsTables : public ::testing::Test {};

} // namespace

TEST_F(RewardsTables, CatalogueReadsEveryTableInFileOrder) {
    ZVDataDirCase dir;
    // zinc comes before ambre and nerveux before calme, so an alphabetical sort would fail here.
    // Music ids are read from music.styles, and being the default does not move calme to the
    // front.
    dir.put("skins.json", R"({"zinc": {"title": "Zinc"}, "ambre": {}, "neon": {}})");
    dir.put("impacts.json", R"({"classique": {}, "onde": {}})");
    dir.put("trails.json", R"({"filet": {}})");
    dir.put("audio.json", R"({"music": {"default": "calme", "styles": {"nerveux": {}, "calme": {}}}})");
    dir.put("rewards.json", R"({"levels": {"first": 10}})");
    const ZVContent content = ZVContent::load(dir.data.path);
    const ZVRewardCatalog& c = content.reward_catalog;
    EXPECT_EQ(c.at("skin"), (std::vector<std::string>{"zinc", "ambre", "neon"}));
    EXPECT_EQ(c.at("impact"), (std::vector<std::string>{"classique", "onde"}));
    EXPECT_EQ(c.at("trail"), (std::vector<std::string>{"filet"}));
    EXPECT_EQ(c.at("music"), (std::vector<std::string>{"nerveux", "calme"}));
    EXPECT_EQ(ZVRewards::level_for(10, content.rewards).level, 2);
    for (const char* file : {"skins.json", "impacts.json", "trails.json", "audio.json", "rewards.json"})
        EXPECT_EQ(lines_naming(dir.warnings(), file), "") << file;
}

TEST_F(RewardsTables, MissingFilesGiveEmptyListsAndDefaults) {
    // The empty name means a folder without audio.json. The others are broken JSON, styles given
    // as an array and music given as a number. The at calls would throw on an absent kind, so
    // music and skin must be in the catalogue with an empty list.
    const std::vector<std::pair<std::string, std::string>> audio_cases = {
        {"", ""},
        {"audio.json", "{broken"},
        {"audio.json", R"({"music": {"styles": [1, 2]}})"},
        {"audio.json", R"({"music": 4})"}};
    for (const auto& [name, text] : audio_cases) {
        ZVDataDirCase dir;
        if (!name.empty()) dir.put(name, text);
        const ZVContent content = ZVContent::load(dir.data.path);
        EXPECT_TRUE(content.reward_catalog.at("music").empty()) << text;
        EXPECT_TRUE(content.reward_catalog.at("skin").empty());
        EXPECT_TRUE(content.rewards.empty());
        EXPECT_NE(dir.warnings().find("Fichier des récompenses introuvable : "), std::string::npos);
    }
    ZVDataDirCase dir;
    // Valid JSON that is not an object counts as unreadable and gets a different message from a
    // missing file.
    dir.put("rewards.json", "[1, 2]");
    const ZVContent content = ZVContent::load(dir.data.path);
    EXPECT_TRUE(content.rewards.is_object() && content.rewards.empty());
    EXPECT_NE(dir.warnings().find("Fichier des récompenses illisible : "), std::string::npos);
}

// The packaged configuration against the packaged catalogues and texts.
TEST_F(RewardsTables, PackagedConfigurationIsCoherent) {
    const ZVContent content = ZVContent::load();
    const J& cfg = content.rewards;
    const ZVRewardCatalog& catalog = content.reward_catalog;
    ASSERT_FALSE(cfg.empty());
    auto exists = [&](const ZVRewardItem& item) {
        auto ids = catalog.find(item.kind);
        return ids != catalog.end() &&
               std::find(ids->second.begin(), ids->second.end(), item.id) != ids->second.end();
    };

    // Every item named exists; every item of every catalogue can be earned:
    // a starter, an exclusive, or a track item paid out before the last level.
    std::set<ZVRewardItem> named = ZVRewards::exclusives(cfg);
    for (const auto& [kind, ids] : cfg.at("starters").items())
        for (const J& id : ids) named.insert({kind, id.get<std::string>()});
    // track drops unknown ids of track_first silently, as absent shows under TRACK_CONFIG, so a
    // misspelt id would otherwise go unnoticed.
    for (const J& entry : cfg.at("track_first")) named.insert({entry.at("kind"), entry.at("id")});
    for (const ZVRewardItem& item : named) EXPECT_TRUE(exists(item)) << item.kind << ":" << item.id;
    for (std::string_view kind : ZVRewards::KINDS) {
        ASSERT_TRUE(catalog.count(kind)) << kind;
        EXPECT_TRUE(cfg.at("starters").contains(std::string(kind))) << "a starter for " << kind;
    }
    std::vector<ZVRewardItem> track = ZVRewards::track(cfg, catalog);
    int64_t max_level = ZVRewards::max_level(cfg);
    // Starters and exclusives are not on the track, so the levels have to pay for its length and
    // no more.
    EXPECT_GE(ZVRewards::items_for_level(max_level, cfg), static_cast<int64_t>(track.size()));
    // Setting the achievements' statistics to the largest value reaches their tiers whatever the
    // targets are.
    J maxed = J::object();
    for (const J& a : cfg.at("achievements"))
        maxed[a.at("stat").get<std::string>()] = std::numeric_limits<int64_t>::max();
    ZVOwnedItems all = ZVRewards::owned(std::numeric_limits<int64_t>::max(), maxed, cfg, catalog);
    // An exclusive keyed on a number that is no tier would leave its kind one short, as comete
    // does under TRACK_CONFIG.
    for (const auto& [kind, ids] : catalog) EXPECT_EQ(all[kind].size(), ids.size()) << kind;

    // Achievements: one per statistic (their titles are the statistic's label),
    // increasing tiers, one experience entry per tier, rewards on real tiers.
    std::set<std::string> stats;
    ASSERT_GE(cfg.at("achievements").size(), 10u);
    for (const J& a : cfg.at("achievements")) {
        std::string stat = a.at("stat");
        EXPECT_TRUE(stats.insert(stat).second) << stat;
        EXPECT_TRUE(zv_test_text().strings()->has("stat." + stat, "fr")) << stat;
        const J& tiers = a.at("tiers");
        ASSERT_FALSE(tiers.empty());
        EXPECT_EQ(a.at("xp").size(), tiers.size()) << a.at("id");
        for (size_t i = 1; i < tiers.size(); ++i) EXPECT_LT(tiers[i - 1], tiers[i]) << a.at("id");
        if (a.contains("rewards"))
            for (const auto& [target, item] : a.at("rewards").items()) {
                bool on_tier = false;
                // Reward keys are JSON strings, so a tier is written as decimal text before the
                // comparison: "050" would not match 50.
                for (const J& t : tiers) on_tier = on_tier || std::to_string(t.get<int64_t>()) == target;
                EXPECT_TRUE(on_tier) << a.at("id") << " " << target;
            }
    }

    // Quests: a pool of at least twelve with distinct ids, on statistics that grow.
    const J& pool = cfg.at("daily").at("pool");
    ASSERT_GE(pool.size(), 12u);
    // The claimed list of a day stores ids, so two quests sharing one could not be told apart.
    std::set<std::string> quest_ids_seen;
    for (const J& q : pool) {
        EXPECT_TRUE(quest_ids_seen.insert(q.at("id").get<std::string>()).second) << q.at("id");
        EXPECT_TRUE(zv_test_text().strings()->has("stat." + q.at("stat").get<std::string>(), "fr"))
            << q.at("id");
        // Progress starts at 0 on a new day, so a target of 0 would be met before any play.
        EXPECT_GT(q.at("target").get<int64_t>(), 0) << q.at("id");
    }
    // An experience key absent from the configuration pays nothing and raises no error. With 0 as
    // the default, a missing or misspelt key fails here.
    for (const char* key :
         {"run_won", "run_lost", "duel_won", "duel_lost", "goal", "clean_sheet", "act_cleared", "local_match",
          "online_won", "online_lost", "run_won_per_ascension", "first_win_of_day", "daily_quest"})
        EXPECT_GT(zvjson::integer(cfg.at("xp"), key, 0), 0) << key;
}
