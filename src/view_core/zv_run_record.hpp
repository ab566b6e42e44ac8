#pragma once
// What a run's matches and its end leave in the profile: the reward events of
// a finished duel and of a finished run, the rewards a run gathers report by
// report, the reveal of what it won and the flash that announces a report.
// Each recording happens once: a duel is recorded only while its run waits
// for the duel's result, a run's end only once per run.
//
// Contents
//   ZVRunRewards    the reports of one run added together
//   ZVRevealEntry   one screen of the reveal
//   ZVRunEnd        what recording a run's end gave
//   ZVRunRecord     the events, the single recording calls, the announcement
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/zv_json.hpp"
#include "run/zv_rewards.hpp"
#include "run/zv_rewards_text.hpp"

class ZVProfile;
class ZVRun;
class ZVText;
struct ZVContent;

// "xp" summed, the first report's level before, the last report's level
// after, unlocks, achievements and quests appended in order.
struct ZVRunRewards {
    ZVRewardsReport total;
    bool any = false; // a report was added

    // An empty report adds nothing.
    void add(const ZVRewardsReport& report);
    bool level_rose() const { return any && total.level_after > total.level_before; }
    bool operator==(const ZVRunRewards&) const = default;
};

struct ZVRevealEntry {
    bool rank = false; // the rank screen; otherwise the item (kind, id)
    ZVRewardItem item;
    bool operator==(const ZVRevealEntry&) const = default;
};

struct ZVRunEnd {
    ZVRewardsReport report;
    bool unlocked = false;    // a new ascension level opened
    int64_t new_unlocked = 0; // the profile's unlocked level after the run
};

// The score of a finished match as the player's team sees it.
struct ZVDuelScore {
    int64_t player = 0; // team 0
    int64_t foe = 0;    // team 1
    int64_t ticks = 0;
};

class ZVRunRecord {
public:
    // --- events ------------------------------------------------------------------
    // The reward events of the run's current duel, before it is resolved.
    static ZVOrderedJson duel_events(const ZVRun& run, const ZVDuelScore& score, int64_t supers_at_start);
    static ZVOrderedJson run_events(const ZVRun& run, bool daily);
    // {"xp": {"local_match": 1}}: a versus or local doubles match.
    static ZVOrderedJson local_match_events();

    // --- recording, once -----------------------------------------------------------
    // The one place a run duel's result is counted: its events through the
    // profile, the goals and ticks added to the run, then the duel (or the
    // ladder crossing) resolved. Nothing, and no report, when the run is not
    // waiting for a duel's result, so a second call counts nothing.
    static std::optional<ZVRewardsReport> record_duel(ZVRun& run, ZVProfile& profile,
                                                      const ZVDuelScore& score, int64_t supers_at_start,
                                                      std::string_view date = {});
    // A run that is over: its events through the profile, then record_run.
    // Nothing for a run that is not over. The caller keeps the once-per-run guard.
    static std::optional<ZVRunEnd> record_end(const ZVRun& run, ZVProfile& profile, bool daily,
                                              std::string_view date = {});

    // --- showing -----------------------------------------------------------------
    // The rank first when the level rose, then every unlocked item in order.
    static std::vector<ZVRevealEntry> reveal(const ZVRunRewards& rewards);
    // Up to three parts joined by "   ·   ": experience, new level, the first
    // new item and "  +%d" others; empty when none. many: more than one item.
    static std::string announcement(const ZVContent& content, const ZVText& text,
                                    const ZVRewardsReport& report, const ZVMusicTitle& music_title,
                                    bool* many = nullptr);
    static bool is_empty(const ZVRewardsReport& report);
};
