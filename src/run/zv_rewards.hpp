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

    auto operator<=>(const ZVRewardItem&) const = default;
    // {"kind", "id"}
    ZVOrderedJson to_json() const;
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
    // {"level", "into", "need", "max"}
    static ZVOrderedJson level_for(int64_t xp, const ZVOrderedJson& cfg);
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
    // The next track item {"kind", "id", "at_level"}, or an empty object.
    static ZVOrderedJson next_reward(int64_t xp, const ZVOrderedJson& cfg, const ZVRewardCatalog& catalog);
    // {"starter": true}, {"achievement", "target"}, {"level"}, or an empty object.
    static ZVOrderedJson source_of(std::string_view kind, std::string_view id, const ZVOrderedJson& cfg,
                                   const ZVRewardCatalog& catalog);

    // --- days --------------------------------------------------------------------
    // 32-bit FNV-1a with the top bit cleared.
    static int64_t daily_hash(std::string_view text);
    // The day's quest objects {"id", "stat", "target"}, the same for everyone.
    static ZVOrderedJson daily_quests(std::string_view date, const ZVOrderedJson& cfg);
    // Starts a new "daily" when its date is not date.
    static void ensure_day(ZVOrderedJson& state, std::string_view date);
    // The quest's statistic now minus its value when the day began.
    static int64_t quest_progress(const ZVOrderedJson& state, const ZVOrderedJson& quest);
    // The calendar day before an ISO date; "" for text that is not one.
    static std::string yesterday(std::string_view date);
    // The local date of a Unix time.
    static std::string local_date(int64_t unix_seconds);

    // --- recording ---------------------------------------------------------------
    // Applies events {"xp": {key: count}, "stats": {stat: amount}, "max": {stat:
    // value}, "ascension"} to state and reports {"xp_lines", "xp", "level_before",
    // "level_after", "unlocks", "achievements", "quests", "first_win"}.
    static ZVOrderedJson record(ZVOrderedJson& state, const ZVOrderedJson& events, std::string_view date,
                                const ZVOrderedJson& cfg, const ZVRewardCatalog& catalog);
    // {"xp", "stats"} for a profile written before rewards existed.
    static ZVOrderedJson migrate(int64_t runs_played, int64_t runs_won, int64_t duels_won,
                                 int64_t best_cleared, const ZVOrderedJson& cfg);
};
