/*
 * Loads, updates and saves the player's record, and answers what the player owns and has left to
 * see. Run counts are plain fields, while experience, quests and streak live in one JSON object
 * that ZVRewards computes on, using the configuration and catalogue of the content. The owned
 * items are derived from that object and cached, so a change to it has to be followed by
 * rewards_changed. The clock and the switch that opens everything are shared by the whole process,
 * not held per profile.
 */
#include "run/zv_profile.hpp"

#include <algorithm>
#include <ctime>

#include "base/zv_files.hpp"
#include "base/zv_format.hpp"
#include "base/zv_log.hpp"
#include "base/zv_paths.hpp"
#include "run/zv_content.hpp"
#include "run/zv_text.hpp"

namespace {
using J = ZVOrderedJson;

// The file test has three states: unset until all_open first needs it, then the remembered answer.
struct Switches {
    bool from_args = false;
    std::optional<bool> from_file;
};

// A static inside the function is built on first use, so it is ready even for a call made during
// start-up of other statics.
Switches& switches() {
    static Switches s;
    return s;
}

std::function<std::string()>& clock_source() {
    static std::function<std::string()> clock;
    return clock;
}

std::string day_or_today(std::string_view date) {
    return date.empty() ? ZVProfile::today() : std::string(date);
}

// Gives a shared null for a missing key, so callers can chain lookups without testing pointers.
// Otherwise the reference points into obj and is good only while that member stays in place.
const J& member(const J& obj, std::string_view key) {
    static const J none;
    const J* v = zvjson::find(obj, key);
    return v ? *v : none;
}

int64_t claimed_count(const J& daily) {
    const J& claimed = member(daily, "claimed");
    return claimed.is_array() ? static_cast<int64_t>(claimed.size()) : 0;
}

// True also for a missing value or one that is not an object.
bool is_empty_object(const J* v) { return !v || !v->is_object() || v->empty(); }
} // namespace

// --- file ----------------------------------------------------------------------------

const ZVOrderedJson& ZVProfile::_config() const {
    // Static, because the function returns a reference that must outlive the call when there is no
    // content.
    static const J none = J::object();
    return _content ? _content->rewards : none;
}

const ZVRewardCatalog& ZVProfile::_catalog() const {
    static const ZVRewardCatalog none;
    return _content ? _content->reward_catalog : none;
}

std::string ZVProfile::path() { return ZVPaths::user_file(PATH); }

ZVOrderedJson ZVProfile::fresh_rewards() {
    return J{{"xp", 0}, {"stats", J::object()}, {"daily", J::object()}, {"streak", J::object()}};
}

ZVProfile ZVProfile::load_or_new(const ZVContent& content) {
    std::optional<std::string> text = ZVFiles::read_text(path());
    if (!text) return ZVProfile(content);
    std::optional<J> doc = ZVJsonIO::parse_ordered(*text);
    if (!doc || !doc->is_object()) return ZVProfile(content);
    return from_json(*doc, content);
}

ZVProfile ZVProfile::from_json(const ZVOrderedJson& doc, const ZVContent& content) {
    ZVProfile p(content);
    if (!doc.is_object()) return p;
    // Counts from the file are forced into range: an unlocked level of 9 becomes 6 and a negative
    // run count becomes 0. best_cleared may go down to -1, its value before any win.
    p.unlocked = std::clamp<int64_t>(zvjson::integer(doc, "unlocked", 0), 0, MAX_ASCENSION);
    p.runs_played = std::max<int64_t>(zvjson::integer(doc, "runs_played", 0), 0);
    p.runs_won = std::max<int64_t>(zvjson::integer(doc, "runs_won", 0), 0);
    p.duels_won = std::max<int64_t>(zvjson::integer(doc, "duels_won", 0), 0);
    p.best_cleared = std::clamp<int64_t>(zvjson::integer(doc, "best_cleared", -1), -1, MAX_ASCENSION);
    p.locale = zvjson::string(doc, "locale", "");
    if (const J* run = zvjson::find(doc, "run"); run && run->is_object()) p.saved_run = *run;

    const J* stored = zvjson::find(doc, "rewards");
    // Without an "xp" key the stored rewards are not used, and the state is rebuilt from the run
    // counts below.
    bool usable = stored && stored->is_object() && zvjson::find(*stored, "xp");
    // Written by a version that had the rewards object but filled it nowhere.
    if (usable && zvjson::integer(*stored, "xp", 0) == 0 && is_empty_object(zvjson::find(*stored, "stats")) &&
        p.runs_played > 0)
        usable = false;
    if (usable) {
        // The whole object is copied first, so further keys such as "seen" survive; then the parts
        // that later code expects to be objects are replaced by empty ones where they are not.
        p.rewards = *stored;
        p.rewards["xp"] = zvjson::integer(*stored, "xp", 0);
        for (const char* key : {"stats", "daily", "streak"})
            if (!p.rewards[key].is_object()) p.rewards[key] = J::object();
    } else {
        // Only experience and statistics can be derived from the old counts; the day's quests and
        // the streak start empty.
        J m = ZVRewards::migrate(p.runs_played, p.runs_won, p.duels_won, p.best_cleared, p._config());
        p.rewards =
            J{{"xp", m["xp"]}, {"stats", m["stats"]}, {"daily", J::object()}, {"streak", J::object()}};
    }
    return p;
}

ZVOrderedJson ZVProfile::to_json() const {
    J doc{{"unlocked", unlocked},   {"runs_played", runs_played},   {"runs_won", runs_won},
          {"duels_won", duels_won}, {"best_cleared", best_cleared}, {"locale", locale},
          {"rewards", rewards}};
    // With no run under way the key is left out, and from_json then leaves saved_run null.
    if (saved_run.is_object()) doc["run"] = saved_run;
    return doc;
}

bool ZVProfile::save() const {
    std::string target = path();
    if (ZVFiles::write_atomic(target, ZVJsonIO::dump(to_json(), 2) + "\n")) return true;
    ZVLog::warnf("Profil non enregistré : %s", target);
    return false;
}

// --- runs ----------------------------------------------------------------------------

std::string ZVProfile::difficulty_name(const ZVText& text, int64_t ascension) {
    return text.t(ZVFormat::sprintf("difficulty.%d", std::clamp<int64_t>(ascension, 0, MAX_ASCENSION)));
}

bool ZVProfile::record_run(int64_t ascension, bool won, int64_t duels_won_in_run) {
    runs_played += 1;
    // Duels won count even when the run itself was lost, since edge averages them over all runs
    // played.
    duels_won += duels_won_in_run;
    if (!won) {
        save();
        return false;
    }
    runs_won += 1;
    best_cleared = std::max(best_cleared, std::clamp<int64_t>(ascension, -1, MAX_ASCENSION));
    bool opened = false;
    // A win opens at most one level, and only at or above the highest one open: with unlocked at
    // 2, a win at 2 opens 3 and a win at 1 opens nothing. At MAX_ASCENSION nothing more opens.
    if (ascension >= unlocked && unlocked < MAX_ASCENSION) {
        unlocked += 1;
        opened = true;
    }
    save();
    return opened;
}

int64_t ZVProfile::edge() const {
    // One run is too little for an average, so the edge starts with the second. Then 15 duels won
    // in 2 runs make 7.5 and give 1, and 22 in 2 runs make 11 and give 2.
    if (runs_played < 2) return 0;
    double mean = static_cast<double>(duels_won) / static_cast<double>(runs_played);
    if (mean >= 11.0) return 2;
    if (mean >= 7.0) return 1;
    return 0;
}

std::string ZVProfile::summary(const ZVText& text) const {
    if (runs_played == 0) return text.t("ui.start.first");
    return text.t("ui.start.summary", text.n("n.runs", runs_played), text.n("n.wins", runs_won),
                  text.n("n.duels", duels_won));
}

// --- items ---------------------------------------------------------------------------

void ZVProfile::set_args(std::vector<std::string> args) {
    switches().from_args = std::find(args.begin(), args.end(), ALL_OPEN_SWITCH) != args.end();
    // Forgetting the answer makes the next all_open look for the file again.
    switches().from_file.reset();
}

bool ZVProfile::all_open() {
    if (switches().from_args) return true;
    // In a release build the answer ends here, so only the command line can open everything.
    if constexpr (!DEVELOPMENT_BUILD) return false;
    if (!switches().from_file) switches().from_file = ZVFiles::exists(ZVPaths::user_file(ALL_OPEN_FILE));
    return *switches().from_file;
}

const ZVOwnedItems& ZVProfile::owned() const {
    // Computed on first request and kept until rewards_changed. The returned reference points into
    // this cache, so it must not be held across that call.
    if (!_owned) _owned = ZVRewards::owned(xp(), member(rewards, "stats"), _config(), _catalog());
    return *_owned;
}

bool ZVProfile::owns(std::string_view kind, std::string_view id) const {
    // With everything open, ids are not checked against the catalogue, so an unknown one counts as
    // owned too.
    if (all_open()) return true;
    auto ids = owned().find(kind);
    return ids != owned().end() && std::find(ids->second.begin(), ids->second.end(), id) != ids->second.end();
}

int64_t ZVProfile::owned_count(std::string_view kind) const {
    const ZVRewardCatalog& catalog = _catalog();
    // With everything open, the count is the size of the catalogue's list for that kind, or 0 for
    // a kind it lacks.
    if (all_open()) {
        auto ids = catalog.find(kind);
        return ids == catalog.end() ? 0 : static_cast<int64_t>(ids->second.size());
    }
    auto ids = owned().find(kind);
    return ids == owned().end() ? 0 : static_cast<int64_t>(ids->second.size());
}

int64_t ZVProfile::owned_total() const {
    int64_t total = 0;
    for (const auto& [kind, ids] : owned()) total += static_cast<int64_t>(ids.size());
    return total;
}

void ZVProfile::rewards_changed() { _owned.reset(); }

// --- experience, quests, streak ------------------------------------------------------

int64_t ZVProfile::xp() const { return zvjson::integer(rewards, "xp", 0); }

ZVOrderedJson ZVRewardContext::to_json() const {
    return J{
        {"rank", rank}, {"xp", xp}, {"owned", owned}, {"streak", streak}, {"achievements", achievements}};
}

ZVLevelInfo ZVProfile::level_info() const { return ZVRewards::level_for(xp(), _config()); }

ZVRewardContext ZVProfile::reward_context() const {
    const J& cfg = _config();
    int64_t tiers = 0;
    const J& achievements = member(cfg, "achievements");
    // Each achievement adds the tier it has reached, so tiers of 2, 0 and 1 give 3.
    if (achievements.is_array())
        for (const J& a : achievements) tiers += ZVRewards::tier_of(a, member(rewards, "stats"));
    return ZVRewardContext{level_info().level, xp(), owned_total(),
                           zvjson::integer(member(rewards, "streak"), "count", 0), tiers};
}

ZVRewardsReport ZVProfile::record_rewards(const ZVOrderedJson& events, std::string_view date) {
    ZVRewardsReport report = ZVRewards::record(rewards, events, day_or_today(date), _config(), _catalog());
    // The cached items date from before these events, so they are dropped before anyone asks
    // again.
    rewards_changed();
    save();
    return report;
}

std::vector<ZVQuestStatus> ZVProfile::todays_quests(std::string_view date) {
    std::string day = day_or_today(date);
    // Has to come before claimed is looked up: it may start a new day in rewards, and claimed is a
    // reference into that object. Nothing is saved here.
    ZVRewards::ensure_day(rewards, day);
    const J& claimed = member(member(rewards, "daily"), "claimed");
    std::vector<ZVQuestStatus> out;
    for (const ZVQuest& quest : ZVRewards::daily_quests(day, _config())) {
        bool done = false;
        if (claimed.is_array())
            for (const J& c : claimed) done = done || (c.is_string() && c.get<std::string>() == quest.id);
        // Progress past the goal is capped: 8 towards a target of 5 is reported as 5.
        out.push_back(ZVQuestStatus{quest.id, quest.target,
                                    std::min(ZVRewards::quest_progress(rewards, quest), quest.target), done});
    }
    return out;
}

bool ZVProfile::rewards_news() const {
    const J& seen = member(rewards, "seen");
    // A profile that never showed the rewards page has no "seen" and compares against 0, so a
    // single owned item is already news.
    if (owned_total() > zvjson::integer(seen, "owned", 0)) return true;
    const J& daily = member(rewards, "daily");
    int64_t claimed = claimed_count(daily);
    if (claimed < 1) return false;
    // Claims from another day than the one last seen are all new. On the same day the counts
    // decide: 2 claimed against 1 seen is news, 2 against 2 is not.
    return zvjson::string(seen, "date", "") != zvjson::string(daily, "date", "") ||
           claimed > zvjson::integer(seen, "quests", 0);
}

void ZVProfile::mark_rewards_seen() {
    const J& daily = member(rewards, "daily");
    // Built completely before it is stored, because daily refers into rewards and adding a key
    // there may move its members.
    J seen = J{{"owned", owned_total()},
               {"date", zvjson::string(daily, "date", "")},
               {"quests", claimed_count(daily)}};
    rewards["seen"] = std::move(seen);
    save();
}

int64_t ZVProfile::streak(std::string_view date) const {
    std::string day = day_or_today(date);
    const J& s = member(rewards, "streak");
    std::string last = zvjson::string(s, "last", "");
    // Activity on the day itself or the day before keeps the streak alive; a gap of two days gives
    // 0. The stored count is not altered, only the answer.
    if (last.empty() || (last != day && last != ZVRewards::yesterday(day))) return 0;
    return zvjson::integer(s, "count", 0);
}

// --- clock ---------------------------------------------------------------------------

std::string ZVProfile::today() {
    // An empty function tests false, which is how set_clock brings the system clock back.
    if (clock_source()) return clock_source()();
    return ZVRewards::local_date(static_cast<int64_t>(std::time(nullptr)));
}

void ZVProfile::set_clock(std::function<std::string()> clock) { clock_source() = std::move(clock); }
