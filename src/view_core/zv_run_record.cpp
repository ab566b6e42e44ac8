/*
 * Turns finished duels and runs into reward events, passes them to the profile and shapes the
 * resulting reports for display. During a run, record_duel comes first for each duel and moves the
 * run on; record_end applies once the run is over. ZVRunRewards adds the reports together, reveal
 * turns that sum into screens, and announcement makes one line of a single report. The profile
 * holds the lasting totals, while the run carries its own goals and ticks.
 */
#include "view_core/zv_run_record.hpp"

#include <algorithm>

#include "run/zv_content.hpp"
#include "run/zv_profile.hpp"
#include "run/zv_run.hpp"
#include "run/zv_text.hpp"

namespace {
const char* const BOSS_PRIME = "talmorine_prime";
const char* const SEPARATOR = "   ·   ";
} // namespace

void ZVRunRewards::add(const ZVRewardsReport& report) {
    if (ZVRunRecord::is_empty(report)) return;
    // The first report that isn't empty starts a new total, so anything left in total while any
    // was false is dropped. Reports going 3 to 3 with some xp, then 3 to 4, sum to 3 to 4, which
    // is what level_rose compares.
    if (!any) {
        total = ZVRewardsReport{};
        total.level_before = report.level_before;
    }
    any = true;
    total.xp += report.xp;
    total.level_after = report.level_after;
    total.xp_lines.insert(total.xp_lines.end(), report.xp_lines.begin(), report.xp_lines.end());
    total.unlocks.insert(total.unlocks.end(), report.unlocks.begin(), report.unlocks.end());
    total.achievements.insert(total.achievements.end(), report.achievements.begin(),
                              report.achievements.end());
    total.quests.insert(total.quests.end(), report.quests.begin(), report.quests.end());
    total.first_win = total.first_win || report.first_win;
}

// A changed level or a first win counts as content even with no xp, so add doesn't lose such a
// report.
bool ZVRunRecord::is_empty(const ZVRewardsReport& r) {
    return r.xp == 0 && r.xp_lines.empty() && r.unlocks.empty() && r.achievements.empty() &&
           r.quests.empty() && r.level_after == r.level_before && !r.first_win;
}

// A draw counts as lost, since won needs a strictly higher score. A 5-0 win over a boss gives
// duel_won 1, goal 5, clean_sheet 1 and act_cleared 1; a 0-0 gives duel_lost 1 and no clean sheet.
ZVOrderedJson ZVRunRecord::duel_events(const ZVRun& run, const ZVDuelScore& score, int64_t supers_at_start) {
    const bool won = score.player > score.foe;
    const int64_t w = won ? 1 : 0;
    const int64_t clean = won && score.foe == 0 ? 1 : 0;
    const int64_t boss = won && run.is_boss_duel() ? 1 : 0;
    const int64_t elite = won && run.is_elite_duel() ? 1 : 0;
    const int64_t prime = boss && run.boss_id == BOSS_PRIME ? 1 : 0;
    ZVOrderedJson e;
    e["xp"] = {{"duel_won", w},
               {"duel_lost", 1 - w},
               {"goal", std::max<int64_t>(score.player, 0)},
               {"clean_sheet", clean},
               {"act_cleared", boss}};
    // supers_fired is a running count on the run, so the count taken at the duel's start is
    // subtracted to leave this duel's share, never below 0.
    e["stats"] = {
        {"duels_won", w},        {"goals", std::max<int64_t>(score.player, 0)},
        {"clean_sheets", clean}, {"supers_fired", std::max<int64_t>(run.supers_fired - supers_at_start, 0)},
        {"elites_won", elite},   {"acts_cleared", boss},
        {"prime_won", prime}};
    e["max"] = {{"best_rally", run.best_rally}};
    return e;
}

// Every phase other than WON is written as a loss, so the run must be over before this is called;
// record_end checks that.
ZVOrderedJson ZVRunRecord::run_events(const ZVRun& run, bool daily) {
    const int64_t w = run.phase == ZVRun::Phase::WON ? 1 : 0;
    ZVOrderedJson e;
    e["xp"] = {{"run_won", w}, {"run_lost", 1 - w}};
    e["ascension"] = run.ascension;
    e["stats"] = {{"runs_played", 1}, {"runs_won", w}, {"daily_challenges", daily ? 1 : 0}};
    // One is added so that clearing ascension 0 gives 1 and differs from the 0 of a lost run.
    e["max"] = {{"ascensions_cleared", w ? run.ascension + 1 : 0}};
    return e;
}

ZVOrderedJson ZVRunRecord::local_match_events() { return ZVOrderedJson{{"xp", {{"local_match", 1}}}}; }

std::optional<ZVRewardsReport> ZVRunRecord::record_duel(ZVRun& run, ZVProfile& profile,
                                                        const ZVDuelScore& score, int64_t supers_at_start,
                                                        std::string_view date) {
    if (run.phase != ZVRun::Phase::DUEL) return std::nullopt;
    // The events must be built before the run is resolved, because duel_events reads the boss,
    // elite and rally facts of the current duel from it.
    ZVRewardsReport report = profile.record_rewards(duel_events(run, score, supers_at_start), date);
    run.goals_for += std::max<int64_t>(score.player, 0);
    run.goals_against += std::max<int64_t>(score.foe, 0);
    run.ticks_played += std::max<int64_t>(score.ticks, 0);
    const bool won = score.player > score.foe;
    // The margin has no sign; won tells the direction. A 3-5 score passes false and 2, a draw
    // false and 0.
    const int64_t margin = score.player > score.foe ? score.player - score.foe : score.foe - score.player;
    if (run.foe_level == ZVRun::CROSSING_LEVEL)
        run.resolve_crossing(won, margin);
    else
        run.resolve_duel(won, margin);
    return report;
}

std::optional<ZVRunEnd> ZVRunRecord::record_end(const ZVRun& run, ZVProfile& profile, bool daily,
                                                std::string_view date) {
    if (!run.is_over()) return std::nullopt;
    ZVRunEnd end;
    end.report = profile.record_rewards(run_events(run, daily), date);
    end.unlocked = profile.record_run(run.ascension, run.phase == ZVRun::Phase::WON, run.wins);
    // Read after record_run, so a level opened by this very run is included.
    end.new_unlocked = profile.unlocked;
    return end;
}

std::vector<ZVRevealEntry> ZVRunRecord::reveal(const ZVRunRewards& rewards) {
    std::vector<ZVRevealEntry> out;
    // The rank entry carries an empty item, so a reader must test rank before using item.
    // Achievements and quests get no screen here.
    if (rewards.level_rose()) out.push_back(ZVRevealEntry{true, {}});
    for (const ZVRewardItem& item : rewards.total.unlocks) out.push_back(ZVRevealEntry{false, item});
    return out;
}

std::string ZVRunRecord::announcement(const ZVContent& content, const ZVText& text,
                                      const ZVRewardsReport& report, const ZVMusicTitle& music_title,
                                      bool* many) {
    if (many) *many = report.unlocks.size() > 1;
    std::vector<std::string> parts;
    if (report.xp > 0) parts.push_back(text.t("ui.rewards.gained", report.xp));
    if (report.level_after > report.level_before)
        parts.push_back(text.t("ui.rewards.levelup", report.level_after));
    if (!report.unlocks.empty()) {
        const ZVRewardItem& first = report.unlocks.front();
        std::string part =
            text.t("ui.rewards.new", ZVRewardsText::item_title(content, first.kind, first.id, music_title));
        // Only the first item is named; three unlocks add "  +2" after its title.
        if (report.unlocks.size() > 1)
            part += ZVFormat::sprintf("  +%d", static_cast<int64_t>(report.unlocks.size() - 1));
        parts.push_back(std::move(part));
    }
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += SEPARATOR;
        out += p;
    }
    return out;
}
