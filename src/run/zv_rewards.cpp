/*
 * Works out player progress: XP gives a level, the level gives items, stats give achievement
 * tiers, and the date gives quests. The state keeps xp, stats, streak and the current day; levels
 * and owned items are recomputed from them on demand, so a changed configuration or catalog can
 * change what a player owns. record() ties it together: it measures items and tiers, opens the
 * day, applies the events, pays quests and then achievements, and reports the difference. Helpers
 * read missing or mistyped members as null, empty or zero, and XP sums saturate instead of
 * wrapping.
 */
#include "run/zv_rewards.hpp"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <limits>
#include <optional>

#include "base/zv_format.hpp"

// Contents: helpers · levels: the arithmetic · days: the arithmetic · levels · items · days ·
//   recording.

namespace {
using J = ZVOrderedJson;

constexpr int64_t I64_MAX = std::numeric_limits<int64_t>::max();
constexpr int64_t I64_MIN = std::numeric_limits<int64_t>::min();
// Curve steps above this are refused: with the level cap they keep every sum
// far from overflowing.
constexpr int64_t MAX_CURVE_STEP = 1000000000000;

// --- helpers -------------------------------------------------------------------------------------

const J& null_json() {
    // Static so that member() can hand out a reference even when the key is missing. Callers test
    // the type they need, and null fails those tests like any wrong type.
    static const J value;
    return value;
}

// A member of an object, or null.
const J& member(const J& obj, std::string_view key) {
    const J* v = zvjson::find(obj, key);
    return v ? *v : null_json();
}

// A member that is an object, created or replaced when it is anything else.
J& object_member(J& obj, const char* key) {
    J& v = obj[key];
    // A value of another type is thrown away here, so callers can add keys to the result without
    // checking it.
    if (!v.is_object()) v = J::object();
    return v;
}

int64_t add_sat(int64_t a, int64_t b) {
    int64_t r = 0;
    // An addition overflows only when both operands have the same sign, so the sign of b alone
    // tells which limit to return.
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? I64_MAX : I64_MIN;
    return r;
}

int64_t sub_sat(int64_t a, int64_t b) {
    int64_t r = 0;
    // Subtracting a negative b can only overflow upwards, and a positive b only downwards, hence
    // the test reversed from add_sat().
    if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? I64_MAX : I64_MIN;
    return r;
}

int64_t mul_sat(int64_t a, int64_t b) {
    int64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? I64_MIN : I64_MAX;
    return r;
}

// A JSON number as an integer (fractions truncated); nullopt for anything else.
std::optional<int64_t> as_integer(const J& v) {
    // Unsigned values must be tested first: they also count as integers in the JSON library, and
    // reading one above I64_MAX as int64_t would turn it negative. Here it is capped.
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        return u > static_cast<uint64_t>(I64_MAX) ? I64_MAX : static_cast<int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_float()) {
        double d = v.get<double>();
        // Written as a negated range so that NaN is refused as well. The bounds sit just inside
        // the int64_t range, since casting a double outside it is undefined.
        if (!(d > -9.2e18 && d < 9.2e18)) return std::nullopt;
        return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

int64_t stat_of(const J& stats, std::string_view name) { return zvjson::integer(stats, name, 0); }

// A whole number written as text ("12", "-3"); nullopt for anything else.
std::optional<int64_t> parse_whole(std::string_view text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, value);
    // Requiring at == end refuses trailing text such as "12a", so a key counts only when all of it
    // is a number.
    if (text.empty() || ec != std::errc() || at != end) return std::nullopt;
    return value;
}

// {"kind", "id"} with both strings; nullopt otherwise.
std::optional<ZVRewardItem> item_of(const J& v) {
    const J* kind = zvjson::find(v, "kind");
    const J* id = zvjson::find(v, "id");
    if (!kind || !id || !kind->is_string() || !id->is_string()) return std::nullopt;
    return ZVRewardItem{kind->get<std::string>(), id->get<std::string>()};
}

std::vector<ZVRewardItem> starters_of(const J& cfg) {
    std::vector<ZVRewardItem> out;
    const J& starters = member(cfg, "starters");
    if (!starters.is_object()) return out;
    // The result follows the configuration's order. Kinds are not checked here; owned() drops the
    // ones it does not know.
    for (auto it = starters.begin(); it != starters.end(); ++it) {
        if (!it->is_array()) continue;
        for (const J& id : *it)
            if (id.is_string()) out.push_back({it.key(), id.get<std::string>()});
    }
    return out;
}

const J& achievements_of(const J& cfg) {
    // A shared empty array lets callers loop over the result without testing whether the list
    // exists.
    static const J none = J::array();
    const J& list = member(cfg, "achievements");
    return list.is_array() ? list : none;
}

const J& tiers_of(const J& achievement) {
    static const J none = J::array();
    const J& tiers = member(achievement, "tiers");
    return tiers.is_array() ? tiers : none;
}

// The i-th entry of a list as an integer, 0 when absent or not a number.
int64_t integer_at(const J& list, size_t i) {
    if (!list.is_array() || i >= list.size()) return 0;
    return as_integer(list[i]).value_or(0);
}

// An achievement reward: the tier target of its key and the item.
struct TierReward {
    int64_t target = 0;
    ZVRewardItem item;
};

std::vector<TierReward> tier_rewards(const J& achievement) {
    std::vector<TierReward> out;
    const J& rewards = member(achievement, "rewards");
    if (!rewards.is_object()) return out;
    for (auto it = rewards.begin(); it != rewards.end(); ++it) {
        // The key holds the target value of a tier, not its position; tier_index() turns one into
        // the other. Entries with a bad key or item are skipped.
        std::optional<int64_t> target = parse_whole(it.key());
        std::optional<ZVRewardItem> item = item_of(*it);
        if (target && item) out.push_back({*target, *item});
    }
    return out;
}

// Index of the first tier equal to target, or -1.
int64_t tier_index(const J& achievement, int64_t target) {
    const J& tiers = tiers_of(achievement);
    // For tiers 10, 50, 100 a reward keyed "50" gives index 1, so owned() grants it once tier_of()
    // returns 2 or more. A tier that is not a number equals no target.
    for (size_t i = 0; i < tiers.size(); ++i)
        if (as_integer(tiers[i]) == target) return static_cast<int64_t>(i);
    return -1;
}

// --- levels: the arithmetic ----------------------------------------------------------------------

struct Curve {
    int64_t first = ZVRewards::DEFAULT_FIRST;
    int64_t step = ZVRewards::DEFAULT_STEP;
    int64_t max = ZVRewards::DEFAULT_MAX_LEVEL;
};

Curve curve_of(const J& cfg) {
    const J& levels = member(cfg, "levels");
    Curve c;
    // Negative costs are raised to 0, so a level-up can be free but never gives XP back. The cap
    // is kept at 1 or more, as players start at level 1.
    c.first = std::clamp<int64_t>(zvjson::integer(levels, "first", c.first), 0, MAX_CURVE_STEP);
    c.step = std::clamp<int64_t>(zvjson::integer(levels, "step", c.step), 0, MAX_CURVE_STEP);
    c.max = std::clamp<int64_t>(zvjson::integer(levels, "max", c.max), 1, ZVRewards::MAX_LEVEL_LIMIT);
    return c;
}

int64_t xp_to_next(const Curve& c, int64_t level) {
    // Linear growth: with first 100 and step 50, leaving level 1 costs 100, level 2 costs 150 and
    // level 3 costs 200. Levels below 1 cost the same as level 1.
    return add_sat(c.first, mul_sat(c.step, std::max<int64_t>(sub_sat(level, 1), 0)));
}

// "per_level" as (level, items granted from that level on), by level.
class PerLevel {
public:
    explicit PerLevel(const J& cfg) {
        const J& table = member(cfg, "per_level");
        if (!table.is_object()) return;
        for (auto it = table.begin(); it != table.end(); ++it) {
            std::optional<int64_t> level = parse_whole(it.key());
            std::optional<int64_t> count = as_integer(*it);
            // A negative count would take items back and make the owned count negative.
            if (level && count) _steps.emplace_back(*level, std::max<int64_t>(*count, 0));
        }
        // granted_at() needs ascending levels. The sort is stable so that two keys for the same
        // level, such as "2" and "02", stay in configuration order and the later one wins.
        std::stable_sort(_steps.begin(), _steps.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    // Items granted at level l: the value of the largest key not above l.
    int64_t granted_at(int64_t l) const {
        // With {"2": 1, "10": 2}, level 9 gives 1, level 10 gives 2 and level 1, below the first
        // key, gives 0.
        int64_t granted = 0;
        for (const auto& [level, count] : _steps) {
            if (level > l) break;
            granted = count;
        }
        return granted;
    }

private:
    std::vector<std::pair<int64_t, int64_t>> _steps;
};

int64_t items_up_to(const PerLevel& per_level, int64_t level) {
    int64_t total = 0;
    // Limits the loop when a caller passes a huge level.
    int64_t last = std::min(level, ZVRewards::MAX_LEVEL_LIMIT);
    // Starts at 2 because level 1 is where everyone begins and grants nothing. With {"2": 1, "10":
    // 2}, level 11 totals 8 for levels 2 to 9 plus 4 for levels 10 and 11, so 12.
    for (int64_t l = 2; l <= last; ++l) total = add_sat(total, per_level.granted_at(l));
    return total;
}

int64_t level_of(int64_t xp, const J& cfg) { return ZVRewards::level_for(xp, cfg).level; }

// Track items owned at the level of xp, at most the track's length.
size_t track_owned(int64_t xp, const J& cfg, size_t track_size) {
    int64_t n = ZVRewards::items_for_level(level_of(xp, cfg), cfg);
    // The count cannot be negative, as PerLevel raises negative grants to 0, so the cast to size_t
    // keeps its value.
    return static_cast<size_t>(std::min<int64_t>(n, static_cast<int64_t>(track_size)));
}

// --- days: the arithmetic ------------------------------------------------------------------------

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
    // January and February are counted with the previous year, so a year runs from March and the
    // leap day falls at its end. 2024-03-01 has era 5, year-of-era 24 and day-of-year 0, which
    // gives 5 * 146097 + 8766 - 719468 = 19783.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civil_from_days(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
    // Undoes the steps of days_from_civil(). Day 19782 has era 5, year-of-era 23 and day-of-year
    // 365, which gives month 2, day 29 and, with the March shift undone, year 2024.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2);
}

std::optional<int64_t> digits(std::string_view text) {
    // Has no overflow check: yesterday(), its caller, passes at most four characters. Signs and
    // spaces are refused, unlike in parse_whole(), which accepts a minus.
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string iso_date(int64_t y, int64_t m, int64_t d) {
    return ZVFormat::sprintf("%04d-%02d-%02d", static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
}

void update_streak(J& streak, J& stats, std::string_view date) {
    std::string last = zvjson::string(streak, "last", "");
    // Only the first call for a date moves the streak; later matches on the same day leave it
    // alone.
    if (last == date) return;
    int64_t count = 1;
    // The test for an empty last matters: yesterday() returns "" for a malformed date, which would
    // otherwise match a streak that has no last day. Any gap restarts the count at 1.
    if (!last.empty() && last == ZVRewards::yesterday(date))
        count = add_sat(zvjson::integer(streak, "count", 0), 1);
    streak = J{{"last", std::string(date)}, {"count", count}};
    // best_streak lives in stats, so that achievements can use it like any other stat, and it
    // never goes down here.
    if (!zvjson::find(stats, "best_streak") || stat_of(stats, "best_streak") < count)
        stats["best_streak"] = count;
}

bool contains_string(const J& list, std::string_view id) {
    if (!list.is_array()) return false;
    for (const J& v : list)
        if (v.is_string() && v.get<std::string>() == id) return true;
    return false;
}
} // namespace

// --- levels --------------------------------------------------------------------------------------

int64_t ZVRewards::xp_to_next(int64_t level, const ZVOrderedJson& cfg) {
    return ::xp_to_next(curve_of(cfg), level);
}

int64_t ZVRewards::max_level(const ZVOrderedJson& cfg) { return curve_of(cfg).max; }

ZVLevelInfo ZVRewards::level_for(int64_t xp, const ZVOrderedJson& cfg) {
    Curve c = curve_of(cfg);
    int64_t left = std::max<int64_t>(xp, 0);
    int64_t level = 1;
    // With first 100 and step 50, 300 XP pays 100 for level 2 and 150 for level 3; the 50 left do
    // not cover the next 200, so the result is level 3 with 50. At the cap the loop stops and the
    // surplus stays in left. Testing the cap first also ends the loop when levels cost 0.
    while (level < c.max && left >= ::xp_to_next(c, level)) {
        left -= ::xp_to_next(c, level);
        ++level;
    }
    return ZVLevelInfo{level, left, ::xp_to_next(c, level), level >= c.max};
}

int64_t ZVRewards::items_for_level(int64_t level, const ZVOrderedJson& cfg) {
    return items_up_to(PerLevel(cfg), level);
}

// --- items ---------------------------------------------------------------------------------------

std::set<ZVRewardItem> ZVRewards::exclusives(const ZVOrderedJson& cfg) {
    std::set<ZVRewardItem> out;
    for (const J& achievement : achievements_of(cfg)) {
        const J& rewards = member(achievement, "rewards");
        if (!rewards.is_object()) continue;
        for (const J& v : rewards)
            if (std::optional<ZVRewardItem> item = item_of(v)) out.insert(*item);
    }
    return out;
}

std::vector<ZVRewardItem> ZVRewards::track(const ZVOrderedJson& cfg, const ZVRewardCatalog& catalog) {
    // Starters and achievement rewards are kept off the track, otherwise a level could grant an
    // item the player gets another way. The position in the returned list is the order of
    // unlocking, so reordering it changes what existing players own.
    std::set<ZVRewardItem> taken = exclusives(cfg);
    for (const ZVRewardItem& s : starters_of(cfg)) taken.insert(s);

    auto in_catalog = [&](const ZVRewardItem& item) {
        auto kind = catalog.find(item.kind);
        return kind != catalog.end() &&
               std::find(kind->second.begin(), kind->second.end(), item.id) != kind->second.end();
    };

    std::vector<ZVRewardItem> out;
    const J& first = member(cfg, "track_first");
    if (first.is_array()) {
        for (const J& entry : first) {
            std::optional<ZVRewardItem> item = item_of(entry);
            // Because each accepted item joins taken, a repeated entry is ignored and the queues
            // below leave it out too. An item unknown to the catalog takes no place on the track.
            if (!item || taken.count(*item) || !in_catalog(*item)) continue;
            out.push_back(*item);
            taken.insert(*item);
        }
    }

    std::string suffix = zvjson::string(cfg, "variants_last", "");
    std::map<std::string, std::vector<std::string>, std::less<>> queues;
    for (std::string_view kind : KINDS) {
        std::vector<std::string>& queue = queues[std::string(kind)];
        auto ids = catalog.find(kind);
        if (ids == catalog.end()) continue;
        for (const std::string& id : ids->second)
            if (!taken.count({std::string(kind), id})) queue.push_back(id);
        if (!suffix.empty()) {
            // Moves ids that end with the suffix behind the others within their kind. The
            // partition is stable, so both groups keep their catalog order.
            std::stable_partition(queue.begin(), queue.end(), [&](const std::string& id) {
                return !(id.size() >= suffix.size() &&
                         id.compare(id.size() - suffix.size(), suffix.size(), suffix) == 0);
            });
        }
    }

    std::vector<std::string> pattern;
    const J& given = member(cfg, "track_pattern");
    if (given.is_array()) {
        // Entries that are no text name no kind: they only count as misses.
        for (const J& k : given) pattern.push_back(k.is_string() ? k.get<std::string>() : std::string());
    }
    if (pattern.empty())
        for (std::string_view kind : KINDS) pattern.emplace_back(kind);

    std::map<std::string, size_t, std::less<>> next;
    size_t misses = 0;
    // Deals one item per pattern entry, going round the pattern, and stops once a whole round in a
    // row finds nothing. Pattern a, a, b with queues a1 a2 a3 and b1 b2 gives a1, a2, b1, a3, b2,
    // then three misses end it. A kind the pattern does not name is never dealt from its queue.
    for (size_t i = 0; misses < pattern.size(); ++i) {
        const std::string& kind = pattern[i % pattern.size()];
        auto queue = queues.find(kind);
        size_t& at = next[kind];
        if (queue == queues.end() || at >= queue->second.size()) {
            ++misses;
            continue;
        }
        out.push_back({kind, queue->second[at++]});
        misses = 0;
    }
    return out;
}

int64_t ZVRewards::tier_of(const ZVOrderedJson& achievement, const ZVOrderedJson& stats) {
    int64_t value = stat_of(stats, zvjson::string(achievement, "stat", ""));
    int64_t reached = 0;
    // Counts the tiers reached. Callers use the count as a position in the list, so tiers must be
    // in ascending order: with 10, 50, 100 and a stat of 60 the result is 2, and indexes 0 and 1
    // are reached.
    for (const J& tier : tiers_of(achievement)) {
        std::optional<int64_t> target = as_integer(tier);
        if (target && value >= *target) ++reached;
    }
    return reached;
}

ZVOwnedItems ZVRewards::owned(int64_t xp, const ZVOrderedJson& stats, const ZVOrderedJson& cfg,
                              const ZVRewardCatalog& catalog) {
    ZVOwnedItems out;
    // Each known kind gets an entry even when it holds nothing. record() dereferences find() on
    // the result without a check and depends on this, and add() uses the entries to reject unknown
    // kinds.
    for (std::string_view kind : KINDS) out[std::string(kind)];
    auto add = [&](const ZVRewardItem& item) {
        auto kind = out.find(item.kind);
        if (kind == out.end()) return;
        if (std::find(kind->second.begin(), kind->second.end(), item.id) == kind->second.end())
            kind->second.push_back(item.id);
    };
    for (const ZVRewardItem& s : starters_of(cfg)) add(s);
    std::vector<ZVRewardItem> t = track(cfg, catalog);
    // XP buys the first n track items, and no list of bought items is stored anywhere.
    size_t n = track_owned(xp, cfg, t.size());
    for (size_t i = 0; i < n; ++i) add(t[i]);
    for (const J& achievement : achievements_of(cfg)) {
        int64_t tier = tier_of(achievement, stats);
        for (const TierReward& r : tier_rewards(achievement)) {
            int64_t index = tier_index(achievement, r.target);
            if (index >= 0 && index < tier) add(r.item);
        }
    }
    return out;
}

std::optional<ZVNextReward> ZVRewards::next_reward(int64_t xp, const ZVOrderedJson& cfg,
                                                   const ZVRewardCatalog& catalog) {
    std::vector<ZVRewardItem> t = track(cfg, catalog);
    size_t n = track_owned(xp, cfg, t.size());
    // The number owned is also the index of the first item not yet owned, so reaching the track's
    // length means nothing is left to announce.
    if (n >= t.size()) return std::nullopt;
    return ZVNextReward{t[n], add_sat(level_of(xp, cfg), 1)};
}

ZVItemSource ZVRewards::source_of(std::string_view kind, std::string_view id, const ZVOrderedJson& cfg,
                                  const ZVRewardCatalog& catalog) {
    ZVRewardItem wanted{std::string(kind), std::string(id)};
    for (const ZVRewardItem& s : starters_of(cfg))
        if (s == wanted) return ZVItemSource{ZVItemSource::Kind::STARTER, "", 0, 0};
    for (const J& achievement : achievements_of(cfg)) {
        for (const TierReward& r : tier_rewards(achievement))
            if (r.item == wanted)
                return ZVItemSource{ZVItemSource::Kind::ACHIEVEMENT, zvjson::string(achievement, "id", ""),
                                    r.target, 0};
    }
    std::vector<ZVRewardItem> t = track(cfg, catalog);
    auto at = std::find(t.begin(), t.end(), wanted);
    if (at == t.end()) return ZVItemSource{};
    int64_t index = at - t.begin();
    int64_t max = curve_of(cfg).max;
    PerLevel per_level(cfg);
    int64_t items = 0;
    // Finds the first level whose running total goes past the item's index. With one item per
    // level, index 3 needs four items, and the totals 1, 2, 3, 4 for levels 2 to 5 give level 5.
    for (int64_t level = 2; level <= max; ++level) {
        items = add_sat(items, per_level.granted_at(level));
        if (items > index) return ZVItemSource{ZVItemSource::Kind::LEVEL, "", 0, level};
    }
    return ZVItemSource{ZVItemSource::Kind::LEVEL, "", 0, max};
}

// --- days ----------------------------------------------------------------------------------------

int64_t ZVRewards::daily_hash(std::string_view text) {
    // 32-bit FNV-1a, with unsigned wraparound as part of the method. The final mask clears the top
    // bit, so the result is never negative and can serve as an index. Changing any step would
    // change the quests drawn for each date.
    uint32_t h = 2166136261u;
    for (char c : text) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int64_t>(h & 0x7fffffffu);
}

std::vector<ZVQuest> ZVRewards::daily_quests(std::string_view date, const ZVOrderedJson& cfg) {
    std::vector<ZVQuest> out;
    const J& daily = member(cfg, "daily");
    const J& pool = member(daily, "pool");
    if (!pool.is_array()) return out;
    // Asking for no more than the pool holds keeps left from being empty at the modulo below.
    int64_t count = std::min<int64_t>(zvjson::integer(daily, "count", DEFAULT_QUEST_COUNT),
                                      static_cast<int64_t>(pool.size()));
    std::vector<J> left(pool.begin(), pool.end());
    int64_t h = daily_hash(date);
    for (int64_t i = 0; i < count; ++i) {
        // Each draw hashes the date followed by the previous hash in decimal. The same date and
        // pool thus give the same quests in the same order, and the drawn quests need not be
        // stored in the state.
        h = daily_hash(std::string(date) + std::to_string(h));
        size_t index = static_cast<size_t>(h) % left.size();
        const J& quest = left[index];
        out.push_back(ZVQuest{zvjson::string(quest, "id", ""), zvjson::string(quest, "stat", ""),
                              zvjson::integer(quest, "target", 0)});
        // A drawn entry leaves the list so that it cannot come up twice; quest refers into left
        // and must not be used after this.
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(index));
    }
    return out;
}

void ZVRewards::ensure_day(ZVOrderedJson& state, std::string_view date) {
    if (!state.is_object()) state = J::object();
    const J& daily = member(state, "daily");
    // Repeated calls on one day change nothing, so the base and the claimed quests survive until
    // the date differs.
    if (daily.is_object() && zvjson::string(daily, "date", "") == date) return;
    const J& stats = member(state, "stats");
    // Built in full, with its own copy of stats, before it is stored: adding "daily" to the state
    // can move stats and leave the reference dangling. The copy is the baseline from which
    // quest_progress() measures the day.
    J fresh = J{{"date", std::string(date)},
                {"base", stats.is_object() ? stats : J::object()},
                {"claimed", J::array()},
                {"first_win", false}};
    state["daily"] = std::move(fresh);
}

int64_t ZVRewards::quest_progress(const ZVOrderedJson& state, const ZVQuest& quest) {
    int64_t now = stat_of(member(state, "stats"), quest.stat);
    int64_t base = stat_of(member(member(state, "daily"), "base"), quest.stat);
    // A stat of 8 now with a base of 5 is a progress of 3. A stat that did not exist when the day
    // began has a base of 0.
    return sub_sat(now, base);
}

std::string ZVRewards::yesterday(std::string_view date) {
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return "";
    std::optional<int64_t> y = digits(date.substr(0, 4));
    std::optional<int64_t> m = digits(date.substr(5, 2));
    std::optional<int64_t> d = digits(date.substr(8, 2));
    if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1 || *d > 31) return "";
    // Going through a day number handles month ends, year ends and leap years: "2024-03-01" gives
    // "2024-02-29".
    int64_t day = days_from_civil(*y, *m, *d) - 1;
    int64_t yy = 0, mm = 0, dd = 0;
    civil_from_days(day, yy, mm, dd);
    return iso_date(yy, mm, dd);
}

std::string ZVRewards::local_date(int64_t unix_seconds) {
    std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm local{};
    // Uses the time zone of the process, so a day changes at local midnight, unlike the UTC stamps
    // of stored replays. Failure gives "".
    if (!localtime_r(&t, &local)) return "";
    return iso_date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// --- recording -----------------------------------------------------------------------------------

ZVRewardsReport ZVRewards::record(ZVOrderedJson& state, const ZVOrderedJson& events, std::string_view date,
                                  const ZVOrderedJson& cfg, const ZVRewardCatalog& catalog) {
    // Every member exists before any reference into the state is taken: adding
    // a key to an ordered object moves its other members.
    if (!state.is_object()) state = J::object();
    if (!zvjson::find(state, "xp")) state["xp"] = 0;
    object_member(state, "stats");
    object_member(state, "streak");

    // The state before anything changes, the streak included: a streak
    // achievement reached today must be reported and paid like any other.
    const int64_t xp_before = zvjson::integer(state, "xp", 0);
    const ZVOwnedItems owned_before = owned(xp_before, state["stats"], cfg, catalog);
    const J& achievements = achievements_of(cfg);
    // Holds one entry per achievement, in configuration order; the payment loop below reads it by
    // the same index.
    std::vector<int64_t> tiers_before;
    for (const J& achievement : achievements) tiers_before.push_back(tier_of(achievement, state["stats"]));

    // Must run before any stat changes, the streak's included, so that the day's baseline leaves
    // out what this call adds.
    ensure_day(state, date);
    J& stats = state["stats"];
    J& daily = state["daily"];
    update_streak(state["streak"], stats, date);

    const J& xp_values = member(cfg, "xp");
    auto xp_value = [&](std::string_view key) { return zvjson::integer(xp_values, key, 0); };
    ZVRewardsReport report;
    std::vector<ZVXpLine>& lines = report.xp_lines;

    bool won = false;
    const J& xp_events = member(events, "xp");
    if (xp_events.is_object()) {
        for (auto it = xp_events.begin(); it != xp_events.end(); ++it) {
            int64_t count = as_integer(*it).value_or(0);
            const J* value = zvjson::find(xp_values, it.key());
            // An event without a numeric value in the configuration is dropped whole: it pays
            // nothing and does not count as a win.
            if (count <= 0 || !value || !value->is_number()) continue;
            // Events carry counts and the configuration carries values. Two events worth 30 pay
            // 60; one run_won worth 100, at ascension 3 with 10 per ascension, pays 130. The
            // ascension part is added once, whatever the count.
            int64_t gained = mul_sat(as_integer(*value).value_or(0), count);
            if (it.key() == "run_won")
                gained = add_sat(gained, mul_sat(xp_value("run_won_per_ascension"),
                                                 zvjson::integer(events, "ascension", 0)));
            lines.push_back(ZVXpLine{it.key(), gained});
            if (it.key() == "duel_won" || it.key() == "run_won" || it.key() == "online_won") won = true;
        }
    }

    const J& sums = member(events, "stats");
    if (sums.is_object()) {
        for (auto it = sums.begin(); it != sums.end(); ++it) {
            std::optional<int64_t> amount = as_integer(*it);
            // Entries under "stats" are amounts to add, while those under "max" below replace the
            // stored value only when higher or when none is stored.
            if (amount) stats[it.key()] = add_sat(stat_of(stats, it.key()), *amount);
        }
    }
    const J& maxima = member(events, "max");
    if (maxima.is_object()) {
        for (auto it = maxima.begin(); it != maxima.end(); ++it) {
            std::optional<int64_t> value = as_integer(*it);
            if (value && (!zvjson::find(stats, it.key()) || *value > stat_of(stats, it.key())))
                stats[it.key()] = *value;
        }
    }

    // The flag is kept in the day's record, so the bonus is paid once per date however many calls
    // report a win.
    if (won && !zvjson::boolean(daily, "first_win", false)) {
        daily["first_win"] = true;
        report.first_win = true;
        lines.push_back(ZVXpLine{"first_win_of_day", xp_value("first_win_of_day")});
    }

    // Taken after first_win is written, since adding that key to daily could move its other
    // members. From here on no key is added to daily.
    J& claimed = daily["claimed"];
    if (!claimed.is_array()) claimed = J::array();
    for (const ZVQuest& quest : daily_quests(date, cfg)) {
        const std::string& id = quest.id;
        // Claimed ids are saved in the state, so a quest completed earlier in the day is not paid
        // again by a later match.
        if (contains_string(claimed, id)) continue;
        if (quest_progress(state, quest) < quest.target) continue;
        claimed.push_back(id);
        // Quests come before achievements so that a tier on daily_quests reached here is paid in
        // the same call.
        stats["daily_quests"] = add_sat(stat_of(stats, "daily_quests"), 1);
        report.quests.push_back(id);
        lines.push_back(ZVXpLine{"daily_quest", xp_value("daily_quest")});
    }

    for (size_t a = 0; a < achievements.size(); ++a) {
        const J& achievement = achievements[a];
        const J& tiers = tiers_of(achievement);
        const J& pays = member(achievement, "xp");
        int64_t now = tier_of(achievement, stats);
        // One match may pass several tiers: going from 1 reached to 3 pays indexes 1 and 2,
        // reported as tiers 2 and 3. If the count did not rise, nothing is paid.
        for (int64_t t = tiers_before[a]; t < now; ++t) {
            size_t i = static_cast<size_t>(t);
            report.achievements.push_back(
                ZVAchievementTier{zvjson::string(achievement, "id", ""), t + 1, integer_at(tiers, i)});
            lines.push_back(ZVXpLine{"achievement", integer_at(pays, i)});
        }
    }

    int64_t gain = 0;
    for (const ZVXpLine& line : lines) gain = add_sat(gain, line.xp);
    const int64_t xp_after = add_sat(xp_before, gain);
    // The key was created at the top, so this assignment moves no member and stats stays valid for
    // owned() below.
    state["xp"] = xp_after;

    ZVOwnedItems owned_after = owned(xp_after, stats, cfg, catalog);
    for (std::string_view kind : KINDS) {
        // Comparing full item lists catches unlocks from levels and from achievements alike,
        // without tracking where each one came from.
        const std::vector<std::string>& before = owned_before.find(kind)->second;
        for (const std::string& id : owned_after.find(kind)->second)
            if (std::find(before.begin(), before.end(), id) == before.end())
                report.unlocks.push_back(ZVRewardItem{std::string(kind), id});
    }

    report.xp = gain;
    report.level_before = level_of(xp_before, cfg);
    report.level_after = level_of(xp_after, cfg);
    return report;
}

ZVOrderedJson ZVRewards::migrate(int64_t runs_played, int64_t runs_won, int64_t duels_won,
                                 int64_t best_cleared, const ZVOrderedJson& cfg) {
    J stats = J{{"runs_played", runs_played},
                {"runs_won", runs_won},
                {"duels_won", duels_won},
                {"ascensions_cleared", add_sat(best_cleared, 1)}};
    const J& xp_values = member(cfg, "xp");
    // Losses are whatever was played and not won: 10 played and 4 won pay 6 losses. The floor of 0
    // keeps inconsistent totals from taking XP away.
    int64_t runs_lost = std::max<int64_t>(sub_sat(runs_played, runs_won), 0);
    int64_t xp = mul_sat(runs_won, zvjson::integer(xp_values, "run_won", 0));
    xp = add_sat(xp, mul_sat(runs_lost, zvjson::integer(xp_values, "run_lost", 0)));
    xp = add_sat(xp, mul_sat(duels_won, zvjson::integer(xp_values, "duel_won", 0)));
    for (const J& achievement : achievements_of(cfg)) {
        const J& pays = member(achievement, "xp");
        int64_t tier = tier_of(achievement, stats);
        // Tiers these stats already reach are paid here, because record() later sees them as
        // reached before and pays only new ones.
        for (int64_t t = 0; t < tier; ++t) xp = add_sat(xp, integer_at(pays, static_cast<size_t>(t)));
    }
    // Streak and day are left out; record() creates both on its first call.
    return J{{"xp", xp}, {"stats", stats}};
}
