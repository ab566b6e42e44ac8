/*
 * Writes a run under way into the profile's saved_run and reads it back only if the whole of it
 * holds together. Reading goes in stages: raw fields are checked for type and range, the run is
 * hydrated, then the result is compared with the stored lists and with its phase. take drives this
 * at load time and moves a refused run out of the profile, while store and forget keep saved_run
 * in step with play. A null saved_run means that no run is kept.
 */
#include "view_core/zv_saved_run.hpp"

#include <filesystem>

#include "base/zv_files.hpp"
#include "base/zv_log.hpp"
#include "run/zv_content.hpp"
#include "run/zv_profile.hpp"
#include "run/zv_text.hpp"
#include "sim/zv_ai.hpp"

namespace {
using J = ZVOrderedJson;

// A missing key or a value that isn't a JSON integer fails, so 2.0 is refused where 2 passes. The
// lo - 1 default lies outside the range and would fail too.
bool in_range(const J& d, const char* key, int64_t lo, int64_t hi) {
    const J* v = zvjson::find(d, key);
    if (!v || !v->is_number_integer()) return false;
    int64_t n = zvjson::integer(d, key, lo - 1);
    return n >= lo && n <= hi;
}

// Every entry of a power list names a power of the catalogue (or a boss's
// signature): the run's reader drops the others silently.
bool powers_known(const J& d, const char* key, size_t restored) {
    // An absent list passes, but a list of another type fails. Otherwise the sizes are compared:
    // five stored names of which four came back means one was dropped, and the run is refused.
    const J* list = zvjson::find(d, key);
    if (!list) return true;
    if (!list->is_array()) return false;
    return list->size() == restored;
}

bool node_kind(int64_t n) { return n >= 0 && n <= static_cast<int64_t>(ZVRun::NodeKind::BOSS); }

// Whether the restored run stands where its phase says it can.
bool coherent(const ZVRun& r) {
    using P = ZVRun::Phase;
    // A finished run has nothing to resume; store forgets such a run instead of writing it.
    if (r.is_over()) return false;
    if (r.act < 0 || r.act >= ZVRun::ACTS) return false;
    // step may equal act_steps, one past the ordinary steps: that value is the boss step.
    if (r.step < 0 || r.step > ZVRun::act_steps(r.act)) return false;
    const bool boss_step = r.step == ZVRun::act_steps(r.act);
    switch (r.phase) {
    case P::CHOOSING:
    case P::SHOP:
        if (r.offered_nodes.empty() || r.offered_nodes.size() > 2) return false;
        // The boss must be offered first on the boss step and on no other. With act_steps at 7,
        // step 7 needs BOSS in front and step 6 must not have it.
        if (boss_step != (r.offered_nodes.front() == ZVRun::NodeKind::BOSS)) return false;
        return true;
    case P::DUEL:
        return r.current_node != ZVRun::NodeKind::EVENT && r.current_node != ZVRun::NodeKind::SHOP &&
               !r.foe_name.empty();
    case P::DRAFT:
        return !r.offered_powers.empty();
    case P::EVENT:
        return r.current_node == ZVRun::NodeKind::EVENT && !r.event_title.empty();
    default:
        return false;
    }
}
} // namespace

ZVOrderedJson ZVSavedRunStore::report_to_json(const ZVRewardsReport& r) {
    J lines = J::array(), unlocks = J::array(), ach = J::array(), quests = J::array();
    for (const auto& l : r.xp_lines) lines.push_back(J::array({l.key, l.xp}));
    for (const auto& u : r.unlocks) unlocks.push_back(J{{"kind", u.kind}, {"id", u.id}});
    for (const auto& a : r.achievements)
        ach.push_back(J{{"id", a.id}, {"tier", a.tier}, {"target", a.target}});
    for (const auto& q : r.quests) quests.push_back(q);
    return J{{"xp_lines", lines},
             {"xp", r.xp},
             {"level_before", r.level_before},
             {"level_after", r.level_after},
             {"unlocks", unlocks},
             {"achievements", ach},
             {"quests", quests},
             {"first_win", r.first_win}};
}

// Lenient where from_json is strict: a missing field takes its default and an ill-formed xp line
// is skipped, so damaged rewards don't cost the player the run.
ZVRewardsReport ZVSavedRunStore::report_from_json(const ZVOrderedJson& d) {
    ZVRewardsReport r;
    r.xp = zvjson::integer(d, "xp", 0);
    r.level_before = zvjson::integer(d, "level_before", 1);
    // Falls back to level_before, so a missing level_after doesn't read as a level gained.
    r.level_after = zvjson::integer(d, "level_after", r.level_before);
    r.first_win = zvjson::boolean(d, "first_win", false);
    if (const J* l = zvjson::find(d, "xp_lines"); l && l->is_array())
        for (const J& e : *l)
            if (e.is_array() && e.size() == 2 && e[0].is_string() && e[1].is_number_integer())
                r.xp_lines.push_back({e[0].get<std::string>(), e[1].get<int64_t>()});
    if (const J* l = zvjson::find(d, "unlocks"); l && l->is_array())
        for (const J& e : *l)
            r.unlocks.push_back({zvjson::string(e, "kind", ""), zvjson::string(e, "id", "")});
    if (const J* l = zvjson::find(d, "achievements"); l && l->is_array())
        for (const J& e : *l)
            r.achievements.push_back({zvjson::string(e, "id", ""), zvjson::integer(e, "tier", 0),
                                      zvjson::integer(e, "target", 0)});
    if (const J* l = zvjson::find(d, "quests"); l && l->is_array())
        for (const J& e : *l)
            if (e.is_string()) r.quests.push_back(e.get<std::string>());
    return r;
}

// The generator state and edge sit beside the run's dictionary, and from_json puts them back
// itself after hydrating. The rewards key is written only when a report was added, since its
// presence alone sets any on reading.
ZVOrderedJson ZVSavedRunStore::to_json(const ZVSavedRun& s) {
    J doc;
    doc["version"] = VERSION;
    doc["run"] = s.run.to_dict();
    doc["rng"] = s.run.rng.state;
    doc["edge"] = s.run.edge;
    doc["daily"] = s.daily;
    doc["duel_supers_start"] = s.duel_supers_start;
    if (s.rewards.any) doc["rewards"] = report_to_json(s.rewards.total);
    return doc;
}

std::optional<ZVSavedRun> ZVSavedRunStore::from_json(const ZVOrderedJson& doc, const ZVContent& content,
                                                     const ZVText& text) {
    // Another version is refused, not converted, so raising VERSION makes take set older saved
    // runs aside.
    if (!doc.is_object() || zvjson::integer(doc, "version", 0) != VERSION) return std::nullopt;
    const J* dict = zvjson::find(doc, "run");
    if (!dict || !dict->is_object()) return std::nullopt;
    const J& d = *dict;
    // The fields the run's reader would otherwise take at any value.
    if (!in_range(doc, "rng", 1, ZVRng::MASK) || !in_range(doc, "edge", 0, 2)) return std::nullopt;
    // These checks come before hydrate so that no out-of-range number is turned into an enum or a
    // style. foe_level starts at CROSSING_LEVEL because record_duel knows a ladder crossing by
    // that value.
    if (!in_range(d, "ascension", 0, ZVRun::MAX_ASCENSION) || !in_range(d, "act", 0, ZVRun::ACTS - 1) ||
        !in_range(d, "phase", 0, static_cast<int64_t>(ZVRun::Phase::LOST)) ||
        !in_range(d, "current_node", 0, static_cast<int64_t>(ZVRun::NodeKind::BOSS)) ||
        !in_range(d, "foe_style", 0, ZVAi::STYLE_COUNT - 1) ||
        !in_range(d, "ally_style", 0, ZVAi::STYLE_COUNT - 1) || !in_range(d, "gold", 0, INT32_MAX) ||
        !in_range(d, "wins", 0, 1000) || !in_range(d, "foe_level", ZVRun::CROSSING_LEVEL, ZVAi::MAX_LEVEL))
        return std::nullopt;
    // The list must be present even in phases that don't use it; an empty one passes here, and
    // coherent refuses it for CHOOSING and SHOP.
    const J* nodes = zvjson::find(d, "offered_nodes");
    if (!nodes || !nodes->is_array()) return std::nullopt;
    for (const J& n : *nodes)
        if (!n.is_number_integer() || !node_kind(n.get<int64_t>())) return std::nullopt;

    ZVSavedRun s{ZVRun::hydrate(d, content, text)};
    if (!powers_known(d, "powers", s.run.powers.size()) ||
        !powers_known(d, "offered_powers", s.run.offered_powers.size()) ||
        !powers_known(d, "shop_stock", s.run.shop_stock.size()) ||
        !powers_known(d, "foe_powers", s.run.foe_powers.size()))
        return std::nullopt;
    if (!coherent(s.run)) return std::nullopt;
    // Set after hydrate, so the stored state replaces whatever the generator held by then and
    // later draws go on from the saved point.
    s.run.rng.state = zvjson::integer(doc, "rng", 1);
    s.run.edge = zvjson::integer(doc, "edge", 0);
    s.daily = zvjson::boolean(doc, "daily", false);
    // record_duel subtracts this from the supers fired; a negative value would credit supers that
    // were never fired.
    s.duel_supers_start = std::max<int64_t>(zvjson::integer(doc, "duel_supers_start", 0), 0);
    if (const J* r = zvjson::find(doc, "rewards"); r && r->is_object()) {
        s.rewards.any = true;
        s.rewards.total = report_from_json(*r);
    }
    return s;
}

void ZVSavedRunStore::store(ZVProfile& profile, const ZVSavedRun& saved, bool save) {
    if (saved.run.is_over()) {
        forget(profile, save);
        return;
    }
    profile.saved_run = to_json(saved);
    if (save) profile.save();
}

void ZVSavedRunStore::forget(ZVProfile& profile, bool save) {
    // With nothing stored there is nothing to drop, and the profile isn't written to disk
    // needlessly.
    if (profile.saved_run.is_null()) return;
    profile.saved_run = ZVOrderedJson();
    if (save) profile.save();
}

std::string ZVSavedRunStore::aside_path() {
    std::filesystem::path p(ZVProfile::path());
    return (p.parent_path() / ASIDE_FILE).string();
}

std::optional<ZVSavedRun> ZVSavedRunStore::take(ZVProfile& profile, const ZVContent& content,
                                                const ZVText& text) {
    if (profile.saved_run.is_null()) return std::nullopt;
    std::optional<ZVSavedRun> saved = from_json(profile.saved_run, content, text);
    // A restored run also stays in the profile, so it can still be found if the program stops
    // before the next store.
    if (saved) return saved;
    std::string aside = aside_path();
    // The copy is written before forget drops the original. The run is dropped even if the copy
    // fails, so the same unreadable run isn't met again at the next start.
    if (ZVFiles::write_atomic(aside, ZVJsonIO::dump(profile.saved_run, 2) + "\n"))
        ZVLog::warnf("Course en cours illisible, mise de côté : %s", aside);
    else
        ZVLog::warnf("Course en cours illisible, abandonnée (copie impossible : %s)", aside);
    forget(profile);
    return std::nullopt;
}
