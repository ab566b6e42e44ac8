// The packaged catalogue of powers and its level factors, checked as data: every
// name must be one the code knows (the loaders fall back silently on a typo),
// every field of both records must be reachable by some power, and every
// modifier must still move its field once the match set-up has sanitised it.
#include <gtest/gtest.h>

#include "zv_glyph_ids.hpp"

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_json.hpp"
#include "base/zv_paths.hpp"
#include "run/zv_catalogue.hpp"
#include "run/zv_content.hpp"
#include "run/zv_power_levels.hpp"
#include "sim/zv_side.hpp"
#include "sim/zv_state.hpp"
#include "sim/zv_tuning.hpp"

namespace {
const std::set<std::string>& GLYPHS = zv_glyph_ids();

const ZVCatalogue& catalogue() {
    static const ZVCatalogue c = ZVCatalogue::load_default();
    return c;
}

bool lower_snake(const std::string& id) {
    if (id.empty() || id.front() == '_' || id.back() == '_' || !(id.front() >= 'a' && id.front() <= 'z'))
        return false;
    char prev = 0;
    for (char ch : id) {
        bool ok = (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
        if (!ok || (ch == '_' && prev == '_')) return false;
        prev = ch;
    }
    return true;
}

int field_of(const ZVPower::Mod& m) {
    return m.scope == ZVPower::Scope::TABLE ? ZVTuning::field_index(m.field) : ZVSide::field_index(m.field);
}

// The value a modifier of the power held by team `holder` acts on, read from s.
std::vector<double> targets(const ZVState& s, int64_t holder, const ZVPower::Mod& m) {
    int index = field_of(m);
    if (m.scope == ZVPower::Scope::TABLE) return {s.tuning->get(index)};
    int64_t team = m.scope == ZVPower::Scope::SELF ? holder : holder ^ 1;
    if (ZVPower::is_team_field(m.field)) return {s.side(ZVState::goal_keeper(team)).get(index)};
    std::vector<double> out;
    for (int64_t p = team; p < s.player_count(); p += 2) out.push_back(s.side(p).get(index));
    return out;
}

std::vector<double> all_values(const ZVState& s) {
    std::vector<double> out = s.tuning->to_array();
    for (int64_t p = 0; p < s.player_count(); ++p)
        for (double v : s.side(p).to_array()) out.push_back(v);
    return out;
}
} // namespace

TEST(PowersData, CatalogueLoadsWithDistinctLowerSnakeIds) {
    const ZVCatalogue& c = catalogue();
    EXPECT_TRUE(c.errors.empty());
    ASSERT_GE(c.powers().size(), 48u);
    std::set<std::string> seen;
    for (const ZVPower& p : c.powers()) {
        EXPECT_TRUE(lower_snake(p.id)) << "« " << p.id << " »";
        EXPECT_TRUE(seen.insert(p.id).second) << "id en double : " << p.id;
        EXPECT_FALSE(p.mods.empty()) << p.id;
        EXPECT_EQ(GLYPHS.count(p.icon), 1u) << p.id << " : " << p.icon;
    }
}

// from_dict turns an unknown family, rarity, scope or op into a default without
// a word, so a misspelt name in the file would change the power silently.
TEST(PowersData, EveryNameInTheFileIsAnEnumerationMember) {
    auto doc = ZVJsonIO::read_file_ordered(ZVPaths::data_file(ZVCatalogue::FILE_NAME));
    ASSERT_TRUE(doc && doc->is_array());
    const std::set<std::string> families = {"PUCK", "MALLET", "TABLE", "RULES", "RISK"};
    const std::set<std::string> rarities = {"COMMON", "RARE", "EPIC"};
    const std::set<std::string> scopes = {"SELF", "FOE", "TABLE"};
    const std::set<std::string> ops = {"ADD", "MUL", "SET"};
    std::set<std::string> families_used, rarities_used;
    for (const auto& entry : *doc) {
        ASSERT_TRUE(entry.is_object());
        std::string id = zvjson::string(entry, "id", "");
        std::string family = zvjson::string(entry, "family", "?");
        std::string rarity = zvjson::string(entry, "rarity", "?");
        EXPECT_EQ(families.count(family), 1u) << id << " : " << family;
        EXPECT_EQ(rarities.count(rarity), 1u) << id << " : " << rarity;
        families_used.insert(family);
        rarities_used.insert(rarity);
        for (const char* key : {"mods", "duo_mods"}) {
            const auto* list = zvjson::find(entry, key);
            if (!list) continue;
            ASSERT_TRUE(list->is_array()) << id;
            for (const auto& m : *list) {
                EXPECT_EQ(scopes.count(zvjson::string(m, "scope", "?")), 1u) << id;
                EXPECT_EQ(ops.count(zvjson::string(m, "op", "?")), 1u) << id;
                const auto* value = zvjson::find(m, "value");
                EXPECT_TRUE(value && value->is_number()) << id << " : " << zvjson::string(m, "field", "");
            }
        }
    }
    EXPECT_EQ(families_used, families);
    EXPECT_EQ(rarities_used, rarities);
}

TEST(PowersData, EveryModifierNamesAFieldOfItsRecord) {
    for (const ZVPower& p : catalogue().powers())
        for (const auto* list : {&p.mods, &p.duo_mods})
            for (const ZVPower::Mod& m : *list) {
                EXPECT_GE(field_of(m), 0) << p.id << " : " << ZVPower::name_of(m.scope) << " " << m.field;
                EXPECT_TRUE(std::isfinite(m.value)) << p.id << " : " << m.field;
            }
}

// A four-seat version tones the same modifiers down; it never forgets one.
TEST(PowersData, DuoModsToneTheSameModifiers) {
    for (const ZVPower& p : catalogue().powers()) {
        if (p.duo_mods.empty()) continue;
        ASSERT_EQ(p.duo_mods.size(), p.mods.size()) << p.id;
        for (size_t i = 0; i < p.mods.size(); ++i) {
            EXPECT_EQ(p.duo_mods[i].scope, p.mods[i].scope) << p.id << " #" << i;
            EXPECT_EQ(p.duo_mods[i].field, p.mods[i].field) << p.id << " #" << i;
            EXPECT_EQ(p.duo_mods[i].op, p.mods[i].op) << p.id << " #" << i;
        }
    }
}

TEST(PowersData, EverySideAndTuningFieldIsReachedBySomePower) {
    std::set<std::string> side, tuning;
    for (const ZVPower& p : catalogue().powers())
        for (const ZVPower::Mod& m : p.mods)
            (m.scope == ZVPower::Scope::TABLE ? tuning : side).insert(m.field);
    for (int i = 0; i < ZVSide::ARRAY_SIZE; ++i)
        EXPECT_EQ(side.count(ZVSide::field_name(i)), 1u)
            << "champ de côté sans pouvoir : " << ZVSide::field_name(i);
    for (int i = 0; i < ZVTuning::ARRAY_SIZE; ++i)
        EXPECT_EQ(tuning.count(ZVTuning::field_name(i)), 1u)
            << "champ de table sans pouvoir : " << ZVTuning::field_name(i);
}

// Nothing is clamped until settle, so a value that sanitize swallows (a MUL on
// a field that defaults to 0, an ADD past a bound already reached) would make
// a modifier that does nothing. Each one must still move its field, at levels
// 1 and 3, in a duel and in doubles, for either team, and leave every field finite.
TEST(PowersData, EachModifierStillMovesItsFieldAfterSettle) {
    const ZVContent content = ZVContent::load();
    struct Case {
        int64_t seats;
        int64_t level;
        int64_t holder;
    };
    const Case cases[] = {{2, 1, 0}, {2, 3, 1}, {4, 1, 1}, {4, 3, 0}};
    for (const Case& k : cases) {
        ZVState plain = ZVState::create(7, ZVSuperTable::empty(), nullptr, k.seats);
        plain.apply_powers_teams(std::vector<std::vector<ZVPower>>(2));
        for (const ZVPower& base : catalogue().powers()) {
            SCOPED_TRACE(base.id + " / " + std::to_string(k.seats) + " places / niveau " +
                         std::to_string(k.level));
            ZVPower power = ZVPowerLevels::scaled(content.power_levels, base, k.level);
            std::vector<std::vector<ZVPower>> lists(2);
            lists[static_cast<size_t>(k.holder)] = {power};
            ZVState s = ZVState::create(7, ZVSuperTable::empty(), nullptr, k.seats);
            s.apply_powers_teams(lists);
            for (double v : all_values(s)) ASSERT_TRUE(std::isfinite(v));
            for (const ZVPower::Mod& m : power.mods_for(s)) {
                std::vector<double> before = targets(plain, k.holder, m);
                std::vector<double> after = targets(s, k.holder, m);
                for (size_t i = 0; i < after.size(); ++i)
                    EXPECT_NE(after[i], before[i]) << ZVPower::name_of(m.scope) << " " << m.field;
            }
        }
    }
}

TEST(PowersData, LevelFactorsNameCataloguePowersAndRiseFromOne) {
    auto doc = ZVJsonIO::read_file(ZVPaths::data_file(ZVPowerLevels::FILE_NAME));
    ASSERT_TRUE(doc);
    const auto* factors = zvjson::find(*doc, "factors");
    ASSERT_TRUE(factors && factors->is_object());
    EXPECT_GE(factors->size(), catalogue().powers().size() / 2);
    for (const auto& [id, list] : factors->items()) {
        const ZVPower* p = catalogue().by_id(id);
        ASSERT_NE(p, nullptr) << "facteurs d'un pouvoir inconnu : " << id;
        ASSERT_TRUE(list.is_array() && list.size() == 3u) << id;
        for (const auto& f : list) ASSERT_TRUE(f.is_number()) << id;
        EXPECT_EQ(list[0].get<double>(), 1.0) << id;
        EXPECT_GT(list[1].get<double>(), list[0].get<double>()) << id;
        EXPECT_GT(list[2].get<double>(), list[1].get<double>()) << id;
        // Levels scale ADD and positive MUL values only: a power of SET
        // modifiers alone would be the same power at every level.
        bool scales = false;
        for (const ZVPower::Mod& m : p->mods)
            scales = scales || m.op == ZVPower::Op::ADD || (m.op == ZVPower::Op::MUL && m.value > 0.0);
        EXPECT_TRUE(scales) << id;
    }
}
