/*
 * Converts powers between JSON objects and ZVPower values. The readers are templates over the JSON
 * type, so plain and ordered documents go through the same code: power_from reads the scalar keys,
 * and mods_from passes the entries of a modifier list on to mod_from. The way back runs through
 * mods_to and yields plain JSON.
 */
#include "run/zv_power_dict.hpp"

#include "base/zv_log.hpp"

namespace {
template <class J>
ZVPower::Mod mod_from(const J& m) {
    ZVPower::Mod mod;
    mod.scope = ZVPower::scope_of(zvjson::string(m, "scope", "SELF"));
    mod.field = zvjson::string(m, "field", "");
    mod.op = ZVPower::op_of(zvjson::string(m, "op", "MUL"));
    mod.value = zvjson::number(m, "value", 1.0);
    // The warning does not stop the read: the modifier is returned with its field as written.
    if (!ZVPower::mod_field_known(mod)) ZVLog::warnf("Pouvoir : champ inconnu « %s »", mod.field);
    return mod;
}

template <class J>
std::vector<ZVPower::Mod> mods_from(const J& dict, std::string_view key) {
    std::vector<ZVPower::Mod> out;
    const J* list = zvjson::find(dict, key);
    if (!list || !list->is_array()) return out;
    // Entries that are not objects are skipped, so a list of one object and one number gives one
    // modifier.
    for (const auto& m : *list)
        if (m.is_object()) out.push_back(mod_from(m));
    return out;
}

template <class J>
ZVPower power_from(const J& dict) {
    ZVPower p;
    p.id = zvjson::string(dict, "id", "");
    p.family = ZVPower::family_of(zvjson::string(dict, "family", "MALLET"));
    p.icon = zvjson::string(dict, "icon", "puck");
    p.rarity = ZVPower::rarity_of(zvjson::string(dict, "rarity", "COMMON"));
    p.mods = mods_from(dict, "mods");
    p.duo_mods = mods_from(dict, "duo_mods");
    // The tag stays unset when the key is missing or not a number, which keeps "no level" distinct
    // from level 1.
    if (const J* tag = zvjson::find(dict, ZVPower::LEVEL_TAG); tag && tag->is_number())
        p.level_tag = zvjson::integer(dict, ZVPower::LEVEL_TAG, 1);
    return p;
}

ZVJson mods_to(const std::vector<ZVPower::Mod>& mods) {
    ZVJson out = ZVJson::array();
    for (const auto& m : mods)
        out.push_back({{"scope", ZVPower::name_of(m.scope)},
                       {"field", m.field},
                       {"op", ZVPower::name_of(m.op)},
                       {"value", m.value}});
    return out;
}
} // namespace

ZVPower ZVPowerDict::from_dict(const ZVJson& dict) { return power_from(dict); }
ZVPower ZVPowerDict::from_dict(const ZVOrderedJson& dict) { return power_from(dict); }

ZVPower::Mod ZVPowerDict::mod_from_dict(const ZVJson& dict) {
    // Anything but an object gives a default modifier without reaching mod_from, so nothing is
    // logged for it.
    return dict.is_object() ? mod_from(dict) : ZVPower::Mod{};
}

ZVJson ZVPowerDict::to_dict(const ZVPower& power) {
    ZVJson d = {{"id", power.id},
                {"family", ZVPower::name_of(power.family)},
                {"icon", power.icon},
                {"rarity", ZVPower::name_of(power.rarity)},
                {"mods", mods_to(power.mods)},
                {"duo_mods", mods_to(power.duo_mods)}};
    // Written only when set, so that a power without a tag reads back without one.
    if (power.level_tag) d[ZVPower::LEVEL_TAG] = *power.level_tag;
    return d;
}
