/*
 * Checks how a dictionary becomes a power: names match whatever their case, and a value that is
 * missing, misspelt or of the wrong type falls back to a default instead of failing. Writing a
 * power out and reading it again has to give the same dictionary. Field names are treated
 * differently, as an unknown one stays in the modifier but leaves a warning in the log.
 */
#include <gtest/gtest.h>

#include "run/zv_power_dict.hpp"
#include "zv_run_fixtures.hpp"

namespace {
using S = ZVPower::Scope;
using O = ZVPower::Op;
} // namespace

TEST(PowerDict, ReadsAnyCaseAndFallsBack) {
    ZVJson d = ZVJson::parse(R"({"id": "glace", "family": "rules", "icon": "ice", "rarity": "Epic",
        "mods": [{"scope": "foe", "field": "mallet_max_speed", "op": "add", "value": -0.5},
                 {"field": "magnet"}, 3, {"scope": "nowhere", "op": "divide", "value": "x"}],
        "duo_mods": "none", "run_power_level": 2})");
    ZVPower p = ZVPowerDict::from_dict(d);
    EXPECT_EQ(p.id, "glace");
    EXPECT_EQ(p.family, ZVPower::Family::RULES);
    EXPECT_EQ(p.icon, "ice");
    EXPECT_EQ(p.rarity, ZVPower::Rarity::EPIC);
    // Four entries give three modifiers: the bare 3 is no object and is dropped, so mods[2] comes
    // from the entry after it, whose unknown scope and op read as SELF and MUL.
    ASSERT_EQ(p.mods.size(), 3u);
    EXPECT_EQ(p.mods[0].scope, S::FOE);
    EXPECT_EQ(p.mods[0].op, O::ADD);
    EXPECT_EQ(p.mods[0].value, -0.5);
    EXPECT_EQ(p.mods[1].scope, S::SELF);
    EXPECT_EQ(p.mods[1].op, O::MUL);
    EXPECT_EQ(p.mods[1].value, 1.0);
    EXPECT_EQ(p.mods[2].scope, S::SELF);
    EXPECT_EQ(p.mods[2].op, O::MUL);
    EXPECT_EQ(p.mods[2].field, "");
    EXPECT_TRUE(p.duo_mods.empty());
    EXPECT_EQ(p.level_tag, 2);

    // The near miss PUCKS is not taken for PUCK, and a number is no valid rarity or icon.
    ZVPower d0 = ZVPowerDict::from_dict(ZVJson::parse(R"({"family": "PUCKS", "rarity": 2, "icon": 4})"));
    EXPECT_EQ(d0.id, "");
    EXPECT_EQ(d0.family, ZVPower::Family::MALLET);
    EXPECT_EQ(d0.rarity, ZVPower::Rarity::COMMON);
    EXPECT_EQ(d0.icon, "puck");
    EXPECT_FALSE(d0.level_tag);
    EXPECT_EQ(ZVPowerDict::to_dict(ZVPowerDict::from_dict(ZVPowerDict::to_dict(d0))),
              ZVPowerDict::to_dict(d0));
    EXPECT_EQ(ZVPowerDict::to_dict(ZVPowerDict::from_dict(ZVPowerDict::to_dict(p))), ZVPowerDict::to_dict(p));

    ZVPower::Mod m =
        ZVPowerDict::mod_from_dict(ZVJson::parse(R"({"scope": "TABLE", "field": "serve_speed"})"));
    EXPECT_EQ(m.scope, S::TABLE);
    EXPECT_EQ(m.field, "serve_speed");
    EXPECT_EQ(m.op, O::MUL);
    EXPECT_EQ(ZVPowerDict::mod_from_dict(ZVJson::parse("[1]")).field, "");
}

// Each unknown field is logged once as the power is read, whatever its list;
// a known one is not.
TEST(PowerDict, UnknownFieldsAreLoggedAsTheyAreRead) {
    ZVDataDirCase dir;
    ZVPower p = ZVPowerDict::from_dict(ZVOrderedJson::parse(R"({"id": "x",
        "mods": [{"scope": "SELF", "field": "warp_drive"}, {"scope": "TABLE", "field": "magnet"},
                 {"scope": "SELF", "field": "magnet"}, {"scope": "TABLE", "field": "serve_speed"}],
        "duo_mods": [{"scope": "FOE", "field": "half_w"}]})"));
    EXPECT_EQ(p.mods.size(), 4u);
    std::string log = dir.warnings();
    EXPECT_NE(log.find("Pouvoir : champ inconnu « warp_drive »\n"), std::string::npos) << log;
    // The name magnet belongs to a side, so the TABLE entry is unknown while the SELF entry
    // passes; with warp_drive and half_w that makes the three warnings counted below.
    EXPECT_NE(log.find("Pouvoir : champ inconnu « magnet »\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Pouvoir : champ inconnu « half_w »\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("serve_speed"), std::string::npos) << log;
    size_t count = 0;
    for (size_t at = log.find("champ inconnu"); at != std::string::npos;
         at = log.find("champ inconnu", at + 1))
        ++count;
    EXPECT_EQ(count, 3u) << log;
}
