/*
 * Derives the levelled version of a power from its catalogue entry and a table of factors, and
 * words its title and description. The table comes from parse; scaled picks the factor for a
 * level, applies it to copies of both modifier lists and stores the level in the tag. That tag is
 * what level, title and description read afterwards, so they need no table.
 */
#include "run/zv_power_levels.hpp"

#include "base/zv_format.hpp"
#include "base/zv_json.hpp"
#include "run/zv_sim_texts.hpp"
#include "run/zv_text.hpp"
#include "sim/zv_math.hpp"
#include "sim/zv_num.hpp"

ZVPowerLevelTable ZVPowerLevelTable::parse(const std::string& text) {
    ZVPowerLevelTable out;
    auto doc = ZVJsonIO::parse(text);
    if (!doc) return out;
    const ZVJson* f = zvjson::find(*doc, "factors");
    if (!f || !f->is_object()) return out;
    for (const auto& [id, list] : f->items()) {
        if (!list.is_array()) continue;
        std::vector<double> values;
        for (const auto& v : list)
            if (v.is_number()) values.push_back(v.get<double>());
        // A list without numbers is stored empty, which eligible treats like an id that is absent.
        out.factors[id] = values;
    }
    return out;
}

namespace {
std::vector<ZVPower::Mod> scale_mods(const std::vector<ZVPower::Mod>& mods, double factor) {
    std::vector<ZVPower::Mod> out = mods;
    if (factor == 1.0) return out;
    for (auto& m : out) {
        // An added value grows in proportion, while a multiplier is raised to the factor so that 1
        // stays neutral: with factor 2, 1.2 becomes 1.44 and 0.5 becomes 0.25. Multipliers of 0 or
        // less, and other operations, keep their value.
        if (m.op == ZVPower::Op::ADD)
            m.value = m.value * factor;
        else if (m.op == ZVPower::Op::MUL && m.value > 0.0)
            m.value = ZVMath::pow(m.value, factor);
    }
    return out;
}
} // namespace

std::vector<double> ZVPowerLevels::factors(const ZVPowerLevelTable& table, const std::string& id) {
    auto it = table.factors.find(id);
    return it == table.factors.end() ? std::vector<double>{} : it->second;
}

bool ZVPowerLevels::eligible(const ZVPowerLevelTable& table, const ZVPower& power) {
    return !factors(table, power.id).empty();
}

int64_t ZVPowerLevels::level(const ZVPower& power) {
    // An untagged power counts as level 1, and a tag of 7 reads as 3.
    return power.level_tag ? zvnum::clamp(*power.level_tag, int64_t{1}, MAX_LEVEL) : 1;
}

ZVPower ZVPowerLevels::scaled(const ZVPowerLevelTable& table, const ZVPower& base, int64_t requested) {
    std::vector<double> f = factors(table, base.id);
    int64_t n = 1;
    // The shorter of MAX_LEVEL and the list sets the top: a request for 3 with two factors gives
    // 2. The test for an empty list keeps the upper bound from falling below 1.
    if (!f.empty())
        n = zvnum::clamp(requested, int64_t{1}, zvnum::min(MAX_LEVEL, static_cast<int64_t>(f.size())));
    // Level 1 is left unscaled whatever the first entry holds; level 2 reads f[1].
    double factor = n > 1 ? f[static_cast<size_t>(n - 1)] : 1.0;
    ZVPower p;
    p.id = base.id;
    p.family = base.family;
    p.icon = base.icon;
    p.rarity = base.rarity;
    p.level_tag = n;
    p.mods = scale_mods(base.mods, factor);
    p.duo_mods = scale_mods(base.duo_mods, factor);
    return p;
}

std::string ZVPowerLevels::title(const ZVText& text, const ZVPower& power) {
    int64_t n = level(power);
    if (n <= 1) return ZVSimTexts::power_title(text, power);
    return ZVFormat::sprintf(text.t("ui.hud.level"), ZVSimTexts::power_title(text, power), n);
}

std::string ZVPowerLevels::description(const ZVText& text, const ZVPower& power) {
    if (level(power) <= 1) return ZVSimTexts::power_description(text, power);
    std::string effects;
    for (const auto& m : power.mods) {
        double v;
        // Effects are shown as signed percentages: a multiplier of 1.2 gives +20.0 %, an addition
        // of 0.05 gives +5.0 %. Other operations are left out, and duo_mods are not listed.
        if (m.op == ZVPower::Op::MUL)
            v = (m.value - 1.0) * 100.0;
        else if (m.op == ZVPower::Op::ADD)
            v = m.value * 100.0;
        else
            continue;
        if (!effects.empty()) effects += " / ";
        effects += ZVFormat::sprintf("%+.1f %%", v);
    }
    return ZVSimTexts::power_description(text, power) + "\n" + effects;
}
