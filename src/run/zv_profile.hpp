#pragma once
// The player's persistent record on this device: ascension levels unlocked, run
// and duel counts, and the rewards state that ZVRewards works on (experience,
// statistics, the day's quests, the streak, what the rewards page last showed).
// Kept in profile.json in the user data directory and written back, atomically,
// after every change.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/zv_json.hpp"
#include "run/zv_rewards.hpp"

class ZVText;

// A quest of the day and how far the player is: progress never above target.
struct ZVQuestStatus {
    std::string id;
    int64_t target = 0;
    int64_t progress = 0;
    bool done = false;

    bool operator==(const ZVQuestStatus&) const = default;
};

// Where the player stood, stored with each duel: rank, experience, items
// owned, the streak and the achievement tiers reached.
struct ZVRewardContext {
    int64_t rank = 1;
    int64_t xp = 0;
    int64_t owned = 0;
    int64_t streak = 0;
    int64_t achievements = 0;

    bool operator==(const ZVRewardContext&) const = default;
    // {"rank", "xp", "owned", "streak", "achievements"}
    ZVOrderedJson to_json() const;
};

struct ZVContent;

class ZVProfile {
public:
    static constexpr int64_t MAX_ASCENSION = 6;
    static constexpr const char* FILE_NAME = "profile.json";
    static constexpr const char* ALL_OPEN_SWITCH = "--tout-ouvert";
    // In development builds this file in the user data directory opens everything too.
    static constexpr const char* ALL_OPEN_FILE = "tout-ouvert";
#ifdef NDEBUG
    static constexpr bool DEVELOPMENT_BUILD = false;
#else
    static constexpr bool DEVELOPMENT_BUILD = true;
#endif

    // The profile file; a relative path is taken in the user data directory.
    // Tools and tests point it elsewhere.
    static inline std::string PATH = FILE_NAME;

    int64_t unlocked = 0;
    int64_t runs_played = 0;
    int64_t runs_won = 0;
    int64_t duels_won = 0;
    int64_t best_cleared = -1;
    // Language kept from older profiles; the game never changes it.
    std::string locale;
    // {"xp", "stats", "daily", "streak"} and, once the rewards page was shown, "seen".
    // Whoever changes it directly calls rewards_changed().
    ZVOrderedJson rewards = fresh_rewards();
    // The run under way when the program last saved it ("run" in the file),
    // null when none; its reader checks it before use.
    ZVOrderedJson saved_run;

    // --- file --------------------------------------------------------------------
    static std::string path();
    // A fresh profile whose rewards follow content's configuration and
    // catalogue; content must outlive it. Without one (default construction)
    // the configuration is empty and the catalogue holds nothing.
    ZVProfile() = default;
    explicit ZVProfile(const ZVContent& content) : _content(&content) {}
    // The file, or a fresh profile when it is missing or unreadable.
    static ZVProfile load_or_new(const ZVContent& content);
    // The profile a file's JSON holds (older layouts migrated).
    static ZVProfile from_json(const ZVOrderedJson& doc, const ZVContent& content);
    ZVOrderedJson to_json() const;
    // Writes the file atomically; on failure logs a warning, keeps the old file
    // and returns false.
    bool save() const;
    static ZVOrderedJson fresh_rewards();

    // --- runs --------------------------------------------------------------------
    static std::string difficulty_name(const ZVText& text, int64_t ascension);
    // Counts a finished run and saves; true when it unlocked a new ascension level.
    bool record_run(int64_t ascension, bool won, int64_t duels_won_in_run);
    // Extra foe levels for a strong player, 0..2.
    int64_t edge() const;
    // One line for the home page.
    std::string summary(const ZVText& text) const;

    // --- items -------------------------------------------------------------------
    // Every cosmetic item counts as owned (--tout-ouvert, or the development file).
    static bool all_open();
    // Start-up hands over the process's command line (arguments after "--" included).
    // Also forgets the development file test, which is otherwise made once.
    static void set_args(std::vector<std::string> args);
    const ZVOwnedItems& owned() const;
    bool owns(std::string_view kind, std::string_view id) const;
    int64_t owned_count(std::string_view kind) const;
    // Earned items over all kinds, whatever all_open says.
    int64_t owned_total() const;
    // Drops the owned cache after a change to rewards.
    void rewards_changed();

    // --- experience, quests, streak ----------------------------------------------
    int64_t xp() const;
    ZVLevelInfo level_info() const;
    ZVRewardContext reward_context() const;
    // Records the events (ZVRewards::record) on date (empty: today), saves, and
    // returns the report.
    ZVRewardsReport record_rewards(const ZVOrderedJson& events, std::string_view date = {});
    // The day's quests; starts the day in memory if needed.
    std::vector<ZVQuestStatus> todays_quests(std::string_view date = {});
    // The rewards page has something the player has not seen.
    bool rewards_news() const;
    void mark_rewards_seen();
    // The stored streak while it is alive (last activity today or yesterday), else 0.
    int64_t streak(std::string_view date = {}) const;

    // --- clock -------------------------------------------------------------------
    // Today's local ISO date, from the system clock unless a test replaced it.
    static std::string today();
    // An empty function restores the system clock.
    static void set_clock(std::function<std::string()> clock);

private:
    const ZVOrderedJson& _config() const;
    const ZVRewardCatalog& _catalog() const;

    const ZVContent* _content = nullptr;
    mutable std::optional<ZVOwnedItems> _owned;
};
