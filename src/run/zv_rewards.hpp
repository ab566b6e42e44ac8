#pragma once
// Progression outside runs: experience and ranks, cosmetic items handed out
// along a reward track, achievements with tiers and exclusive items, the day's
// quests, the first win of the day and the streak of days played.
//
// Static rules over the rewards state that the profile keeps:
//   {"xp", "stats", "daily": {"date", "base", "claimed", "first_win"},
//    "streak": {"last", "count"}}
// Ownership is never stored: it is recomputed from the experience and the
// statistics. Nothing here reads or writes a file: the configuration
// (rewards.json) and the item catalogue come from the packaged content
// (ZVContent::rewards and ZVContent::reward_catalog). Dates are local ISO dates
// ("2026-12-30").
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/zv_json.hpp"

// Kind -> item ids, each list in its source's order.
using ZVRewardCatalog = std::map<std::string, std::vector<std::string>, std::less<>>;
// Kind -> owned ids without repeats: starters, then track items, then
// achievement rewards.
using ZVOwnedItems = std::map<std::string, std::vector<std::string>, std::less<>>;

struct ZVRewardItem {
    std::string kind;
    std::string id;

    // Spelled out: the browser's standard library has no <=> on strings.
    bool operator==(const ZVRewardItem&) const = default;
    bool operator<(const ZVRewardItem& o) const { return kind != o.kind ? kind < o.kind : id < o.id; }
};

// Where experience stands: the level, the experience into it and what the
// next level needs; max once the cap is reached.
struct ZVLevelInfo {
    int64_t level = 1;
    int64_t into = 0;
    int64_t need = 0;
    bool max = false;

    bool operator==(const ZVLevelInfo&) const = default;
};

// The next item of the track and the level that gives it.
struct ZVNextReward {
    ZVRewardItem item;
    int64_t at_level = 0;

    bool operator==(const ZVNextReward&) const = default;
};

// What gives an item: nothing (NONE), the starting set, an achievement tier
// (achievement id and the tier's target) or a level of the track.
struct ZVItemSource {
    enum class Kind : uint8_t { NONE = 0, STARTER = 1, ACHIEVEMENT = 2, LEVEL = 3 };
    Kind kind = Kind::NONE;
    std::string achievement;
    int64_t target = 0;
    int64_t level = 0;

    bool operator==(const ZVItemSource&) const = default;
};

// One of the day's quests, as the pool lists it.
struct ZVQuest {
    std::string id;
    std::string stat;
    int64_t target = 0;

    bool operator==(const ZVQuest&) const = default;
};

// One source of experience in a report: the event's key ("duel_won",
// "first_win_of_day", "daily_quest", "achievement", ...) and what it paid.
struct ZVXpLine {
    std::string key;
    int64_t xp = 0;

    bool operator==(const ZVXpLine&) const = default;
};

// An achievement tier reached (tier counts from 1).
struct ZVAchievementTier {
    std::string id;
    int64_t tier = 0;
    int64_t target = 0;

    bool operator==(const ZVAchievementTier&) const = default;
};

// What one recording gave: the experience lines in order and their sum, the
// levels before and after, the items unlocked (kind by kind, each in ownership
// order), the tiers reached, the quests claimed and whether it was the day's
// first win.
struct ZVRewardsReport {
    std::vector<ZVXpLine> xp_lines;
    int64_t xp = 0;
    int64_t level_before = 1;
    int64_t level_after = 1;
    std::vector<ZVRewardItem> unlocks;
    std::vector<ZVAchievementTier> achievements;
    std::vector<std::string> quests;
    bool first_win = false;

    bool operator==(const ZVRewardsReport&) const = default;
};

class ZVRewards {
public:
    static constexpr const char* FILE_NAME = "rewards.json";
    static constexpr const char* AUDIO_FILE_NAME = "audio.json";
    static constexpr std::array<std::string_view, 4> KINDS = {"skin", "impact", "trail", "music"};

    static constexpr int64_t DEFAULT_FIRST = 250;
    static constexpr int64_t DEFAULT_STEP = 15;
    static constexpr int64_t DEFAULT_MAX_LEVEL = 150;
    static constexpr int64_t DEFAULT_QUEST_COUNT = 3;
    // Bounds on the level curve read from data, so that a hostile file cannot
    // make the level walk run for ever.
    static constexpr int64_t MAX_LEVEL_LIMIT = 10000;

    // --- levels ------------------------------------------------------------------
    static int64_t xp_to_next(int64_t level, const ZVOrderedJson& cfg);
    static ZVLevelInfo level_for(int64_t xp, const ZVOrderedJson& cfg);
    static int64_t max_level(const ZVOrderedJson& cfg);
    // Track items owned at that level (level 1 owns none).
    static int64_t items_for_level(int64_t level, const ZVOrderedJson& cfg);

    // --- items -------------------------------------------------------------------
    // The items that achievements give.
    static std::set<ZVRewardItem> exclusives(const ZVOrderedJson& cfg);
    static std::vector<ZVRewardItem> track(const ZVOrderedJson& cfg, const ZVRewardCatalog& catalog);
    // Tiers of achievement reached by stats.
    static int64_t tier_of(const ZVOrderedJson& achievement, const ZVOrderedJson& stats);
    static ZVOwnedItems owned(int64_t xp, const ZVOrderedJson& stats, const ZVOrderedJson& cfg,
                              const ZVRewardCatalog& catalog);
    // The next track item, or nothing once the track is owned.
    static std::optional<ZVNextReward> next_reward(int64_t xp, const ZVOrderedJson& cfg,
                                                   const ZVRewardCatalog& catalog);
    static ZVItemSource source_of(std::string_view kind, std::string_view id, const ZVOrderedJson& cfg,
                                  const ZVRewardCatalog& catalog);

    // --- days --------------------------------------------------------------------
    // 32-bit FNV-1a with the top bit cleared.
    static int64_t daily_hash(std::string_view text);
    // The day's quests, the same for everyone.
    static std::vector<ZVQuest> daily_quests(std::string_view date, const ZVOrderedJson& cfg);
    // Starts a new "daily" when its date is not date.
    static void ensure_day(ZVOrderedJson& state, std::string_view date);
    // The quest's statistic now minus its value when the day began.
    static int64_t quest_progress(const ZVOrderedJson& state, const ZVQuest& quest);
    // The calendar day before an ISO date; "" for text that is not one.
    static std::string yesterday(std::string_view date);
    // The local date of a Unix time.
    static std::string local_date(int64_t unix_seconds);

    // --- recording ---------------------------------------------------------------
    // Applies events {"xp": {key: count}, "stats": {stat: amount}, "max": {stat:
    // value}, "ascension"} to state and reports what they gave.
    static ZVRewardsReport record(ZVOrderedJson& state, const ZVOrderedJson& events, std::string_view date,
                                  const ZVOrderedJson& cfg, const ZVRewardCatalog& catalog);
    // {"xp", "stats"} for a profile written before rewards existed.
    static ZVOrderedJson migrate(int64_t runs_played, int64_t runs_won, int64_t duels_won,
                                 int64_t best_cleared, const ZVOrderedJson& cfg);
};
