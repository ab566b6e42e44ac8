/*
 * Picks a boss's JSON object out of the parsed table and turns "signature" objects into powers
 * through ZVPowerDict. The object that pick returns is what signatures, style and the small field
 * readers take as their boss argument. Missing lists and objects give empty results, and an
 * unknown style gives BALANCED. Randomness comes only from the caller's ZVRng, so the order of
 * calls that share one generator is part of the result.
 */
#include "run/zv_bosses.hpp"

#include <array>
#include <string_view>

#include "run/zv_power_dict.hpp"

namespace {
// An empty object counts as no secret boss, so the act falls through to its ordinary list.
const ZVOrderedJson* secret_of(const ZVOrderedJson& t) {
    const ZVOrderedJson* s = zvjson::find(t, "secret");
    return s && s->is_object() && !s->empty() ? s : nullptr;
}

const ZVOrderedJson* own_signature(const ZVOrderedJson& boss) {
    const ZVOrderedJson* s = zvjson::find(boss, "signature");
    return s && s->is_object() ? s : nullptr;
}

// Labels match exactly, case included. The count 8 must follow the rows: a missing row would leave
// a blank pair whose empty label still matches an empty style name.
constexpr std::array<std::pair<std::string_view, ZVAi::Style>, 8> STYLE_NAMES = {{
    {"BALANCED", ZVAi::Style::BALANCED},
    {"WALL", ZVAi::Style::WALL},
    {"BUTCHER", ZVAi::Style::BUTCHER},
    {"GEOMETER", ZVAi::Style::GEOMETER},
    {"METRONOME", ZVAi::Style::METRONOME},
    {"EEL", ZVAi::Style::EEL},
    {"MIRROR", ZVAi::Style::MIRROR},
    {"SLEEPER", ZVAi::Style::SLEEPER},
}};
} // namespace

ZVBossTable ZVBossTable::parse(const std::string& text) {
    ZVBossTable table;
    auto doc = ZVJsonIO::parse_ordered(text);
    // A parsed object replaces the default whole and may itself lack "acts", which is why the
    // readers check for that key again.
    if (doc && doc->is_object()) table.data = std::move(*doc);
    return table;
}

ZVOrderedJson ZVBosses::pick(const ZVBossTable& table, ZVRng& rng, int64_t act, int64_t ascension) {
    const ZVOrderedJson& t = table.data;
    if (const ZVOrderedJson* secret = secret_of(t)) {
        // The act must be equal while the ascension is a minimum. With the default constants, act
        // 2 at ascension 99 or more gives the secret boss, and act 3 does not.
        if (act == zvjson::integer(*secret, "act", SECRET_ACT) &&
            ascension >= zvjson::integer(*secret, "min_ascension", SECRET_MIN_ASCENSION))
            return *secret;
    }
    const ZVOrderedJson* acts = zvjson::find(t, "acts");
    if (!acts || !acts->is_array() || acts->empty()) return ZVOrderedJson::object();
    int64_t last = static_cast<int64_t>(acts->size()) - 1;
    // Acts outside the table use the nearest list: with three lists, act -1 reads list 0 and act 7
    // reads list 2.
    int64_t index = act < 0 ? 0 : (act > last ? last : act);
    const ZVOrderedJson& list = (*acts)[static_cast<size_t>(index)];
    if (!list.is_array() || list.empty()) return ZVOrderedJson::object();
    // Both bounds can be drawn, hence size - 1; the empty list was turned away above, so the upper
    // bound is at least 0.
    int64_t chosen = rng.next_range(0, static_cast<int64_t>(list.size()) - 1);
    const ZVOrderedJson& boss = list[static_cast<size_t>(chosen)];
    return boss.is_object() ? boss : ZVOrderedJson::object();
}

std::vector<ZVPower> ZVBosses::signatures(const ZVBossTable& table, const ZVOrderedJson& boss, ZVRng& rng) {
    std::vector<ZVPower> out;
    if (const ZVOrderedJson* own = own_signature(boss)) out.push_back(ZVPowerDict::from_dict(*own));
    int64_t extra = zvjson::integer(boss, "signatures", 0);
    if (extra <= 0) return out;
    // The pool covers every boss under "acts", so it includes this boss's own signature when the
    // boss is listed there.
    std::vector<ZVPower> pool = all_signatures(table);
    // Capping at the pool size keeps each draw below on a non-empty pool: a request for 5 from a
    // pool of 3 draws 3.
    int64_t count = extra < static_cast<int64_t>(pool.size()) ? extra : static_cast<int64_t>(pool.size());
    for (int64_t i = 0; i < count; ++i) {
        int64_t index = rng.next_range(0, static_cast<int64_t>(pool.size()) - 1);
        out.push_back(pool[static_cast<size_t>(index)]);
        // Removing the drawn entry prevents drawing it twice, and keeping the others in order
        // makes the picks repeatable for the same generator state.
        pool.erase(pool.begin() + index);
    }
    return out;
}

std::vector<ZVPower> ZVBosses::all_signatures(const ZVBossTable& table) {
    std::vector<ZVPower> out;
    const ZVOrderedJson* acts = zvjson::find(table.data, "acts");
    if (!acts || !acts->is_array()) return out;
    for (const auto& list : *acts) {
        if (!list.is_array()) continue;
        for (const auto& boss : list)
            if (const ZVOrderedJson* own = own_signature(boss)) out.push_back(ZVPowerDict::from_dict(*own));
    }
    return out;
}

std::optional<ZVPower> ZVBosses::signature(const ZVBossTable& table, const std::string& id) {
    // Ids are compared in file order, so the first of two equal ids wins.
    for (ZVPower& p : all_signatures(table))
        if (p.id == id) return p;
    return std::nullopt;
}

std::optional<ZVPower> ZVBosses::known_signature(const ZVBossTable& table, const std::string& id) {
    if (auto found = signature(table, id)) return found;
    // The secret boss sits outside "acts", so signature cannot find it. It is tried last, and a
    // listed boss with the same id takes precedence.
    if (const ZVOrderedJson* secret = secret_of(table.data))
        if (const ZVOrderedJson* own = own_signature(*secret)) {
            ZVPower p = ZVPowerDict::from_dict(*own);
            if (p.id == id) return p;
        }
    return std::nullopt;
}

ZVAi::Style ZVBosses::style(const ZVOrderedJson& boss) {
    std::string name = zvjson::string(boss, "style", "BALANCED");
    for (const auto& [label, value] : STYLE_NAMES)
        if (label == name) return value;
    return ZVAi::Style::BALANCED;
}

std::string ZVBosses::id(const ZVOrderedJson& boss) { return zvjson::string(boss, "id", ""); }

std::string ZVBosses::name_key(const ZVOrderedJson& boss, int64_t act) {
    // Without a "name_key" the key is built from the act as passed, unclamped: act 1 gives
    // "boss.1".
    return zvjson::string(boss, "name_key", "boss." + std::to_string(act));
}

int64_t ZVBosses::level_bonus(const ZVOrderedJson& boss) { return zvjson::integer(boss, "level_bonus", 0); }

bool ZVBosses::copy_last(const ZVOrderedJson& boss) { return zvjson::boolean(boss, "copy_last", false); }
