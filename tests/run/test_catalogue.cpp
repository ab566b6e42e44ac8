/*
 * Checks that a power catalogue loads from JSON with bad parts replaced or dropped, lists powers
 * by family, and draws distinct ones from a seeded generator. The second half scales hand-built
 * powers by a table of level factors and checks the resulting values, levels and displayed texts.
 * The catalogue tests compare lists through ids(), so order matters as well as content. Tests that
 * read files first create a ZVDataDirCase and put their own files in it.
 */
#include <gtest/gtest.h>

#include "run/zv_catalogue.hpp"
#include "run/zv_power_levels.hpp"
#include "support/zv_test_text.hpp"
#include "zv_run_fixtures.hpp"

namespace {
// "c" spells its family in lower case on purpose: the family test expects it beside "a", so the
// parser must ignore case there.
ZVCatalogue three() {
    return ZVCatalogue::parse(R"([{"id": "a", "family": "PUCK"}, {"id": "b", "family": "RISK"},
                                  {"id": "c", "family": "puck"}])");
}

std::vector<std::string> ids(const std::vector<ZVPower>& list) {
    std::vector<std::string> out;
    for (const auto& p : list) out.push_back(p.id);
    return out;
}
} // namespace

TEST(Catalogue, BadEntriesFallBackAndTheGoodOnesLoad) {
    ZVCatalogue c = ZVCatalogue::parse(R"([
        {"id": "ok", "family": "TABLE", "rarity": "RARE", "icon": "clock",
         "mods": [{"scope": "TABLE", "field": "serve_speed", "op": "MUL", "value": 1.2}]},
        "not a power", 42, null, [1, 2],
        {"id": "odd", "family": "SPACE", "rarity": "LEGENDARY", "icon": 7,
         "mods": [{"scope": "SELF", "field": "warp", "op": "ADD", "value": "fast"}, "junk"]},
        {"id": 5}
    ])");
    EXPECT_TRUE(c.errors.empty());
    // Of the seven entries, the three objects survive and the text, number, null and array are
    // dropped. An id that is not text becomes an empty id and does not cost the entry its place.
    ASSERT_EQ(ids(c.powers()), (std::vector<std::string>{"ok", "odd", ""}));
    const ZVPower* odd = c.by_id("odd");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->family, ZVPower::Family::MALLET);
    EXPECT_EQ(odd->rarity, ZVPower::Rarity::COMMON);
    EXPECT_EQ(odd->icon, "puck");
    // The "junk" modifier is dropped because it is not an object, while the one with an unknown
    // field stays, its unreadable value "fast" replaced by 1.0.
    ASSERT_EQ(odd->mods.size(), 1u);
    EXPECT_EQ(odd->mods[0].field, "warp"); // logged as it is read, skipped when applied
    EXPECT_EQ(odd->mods[0].value, 1.0);
    EXPECT_EQ(c.by_id("ok")->rarity, ZVPower::Rarity::RARE);
    EXPECT_EQ(c.by_id("missing"), nullptr);
}

TEST(Catalogue, FailuresLeaveItEmptyWithTheirError) {
    ZVDataDirCase dir;
    ZVCatalogue missing = ZVCatalogue::load_default();
    EXPECT_TRUE(missing.powers().empty());
    EXPECT_EQ(missing.errors,
              std::vector<std::string>{"catalogue introuvable : " + dir.data.file("powers.json")});
    // A root that is an object, a truncated array and an empty file all end in the same single
    // error, unlike the absent file above, whose error gives its path.
    for (const char* bad : {R"({"id": "a"})", "[{", ""}) {
        dir.put("powers.json", bad);
        ZVCatalogue c = ZVCatalogue::load_default();
        EXPECT_TRUE(c.powers().empty());
        EXPECT_EQ(c.errors, std::vector<std::string>{"le catalogue doit être un tableau JSON"}) << bad;
    }
}

TEST(Catalogue, FamiliesKeepFileOrder) {
    EXPECT_EQ(ids(three().of_family(ZVPower::Family::PUCK)), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(three().of_family(ZVPower::Family::RULES).empty());
}

TEST(Catalogue, DrawTakesDistinctPowersFromWhatIsLeft) {
    ZVCatalogue c = three();
    struct Case {
        int64_t count;
        std::vector<std::string> excluded;
        size_t got;
    };
    // The size expected is the smaller of the count and what exclusion leaves: asking for 3
    // without "b" gives 2, and asking for 5 from three powers gives 3.
    for (const Case& k :
         {Case{2, {}, 2}, Case{3, {"b"}, 2}, Case{5, {}, 3}, Case{2, {"a", "b", "c"}, 0}, Case{0, {}, 0}}) {
        // Both generators start from one seed, so the mirror yields the numbers that draw()
        // consumed.
        ZVRng r(77), mirror(77);
        std::vector<ZVPower> got = c.draw(r, k.count, k.excluded);
        EXPECT_EQ(got.size(), k.got);
        // Replay the draws by hand: the pool in file order, an index per pick.
        std::vector<std::string> pool;
        for (const auto& p : c.powers())
            if (std::find(k.excluded.begin(), k.excluded.end(), p.id) == k.excluded.end())
                pool.push_back(p.id);
        for (const auto& p : got) {
            // Both bounds are inclusive, hence the minus one: three powers left give an index from
            // 0 to 2, then two give 0 to 1.
            int64_t i = mirror.next_range(0, int64_t(pool.size()) - 1);
            EXPECT_EQ(p.id, pool[size_t(i)]);
            pool.erase(pool.begin() + i);
        }
        // Equal states show that draw() used up exactly as much randomness as the replay. An extra
        // call would shift every later result taken from the same generator.
        EXPECT_EQ(r.state, mirror.state);
    }
    ZVRng r(5);
    int64_t before = r.state;
    c.draw(r, 1, {"a", "b"}); // a pool of one: no draw
    EXPECT_EQ(r.state, before);
}

TEST(PowerLevels, ScalingStartsFromTheCatalogueAndClampsTheLevel) {
    // "p" stops at level 2 for want of a third factor, "q" has no factors at all, and "r" has four
    // although levels end at 3.
    const ZVPowerLevelTable levels =
        ZVPowerLevelTable::parse(R"({"factors": {"p": [1.0, 2.0], "q": [], "r": [1, 1.5, 3, 9]}})");
    ZVPower base;
    base.id = "p";
    base.mods = {{ZVPower::Scope::SELF, "strike_boost", ZVPower::Op::MUL, 1.2},
                 {ZVPower::Scope::SELF, "magnet", ZVPower::Op::ADD, 0.5},
                 {ZVPower::Scope::SELF, "rewinds", ZVPower::Op::SET, 1.0},
                 {ZVPower::Scope::SELF, "wall_boost", ZVPower::Op::MUL, -1.0}};
    base.duo_mods = {{ZVPower::Scope::SELF, "magnet", ZVPower::Op::ADD, 0.25}};
    EXPECT_TRUE(ZVPowerLevels::eligible(levels, base));
    ZVPower up = ZVPowerLevels::scaled(levels, base, 5);
    EXPECT_EQ(ZVPowerLevels::level(up), 2);
    // A MUL value is raised to the power of the factor: 1.2 squared is 1.44, where scaling just
    // the bonus would give 1.4. An ADD value is multiplied, 0.5 * 2 = 1.0. SET stays as it is, and
    // so does a negative MUL: squaring -1.0 would turn it into 1.0.
    EXPECT_DOUBLE_EQ(up.mods[0].value, 1.44);
    EXPECT_EQ(up.mods[1].value, 1.0);
    EXPECT_EQ(up.mods[2].value, 1.0);
    EXPECT_EQ(up.mods[3].value, -1.0);
    EXPECT_EQ(up.duo_mods[0].value, 0.5);
    EXPECT_EQ(ZVPowerLevels::level(ZVPowerLevels::scaled(levels, base, 0)), 1);
    EXPECT_EQ(ZVPowerLevels::scaled(levels, base, 1).mods[0].value, 1.2);
    EXPECT_EQ(base.mods[0].value, 1.2); // the catalogue power is untouched

    ZVPower q = base;
    q.id = "q";
    EXPECT_FALSE(ZVPowerLevels::eligible(levels, q));
    EXPECT_EQ(ZVPowerLevels::level(ZVPowerLevels::scaled(levels, q, 3)), 1);
    ZVPower r = base;
    r.id = "r";
    EXPECT_EQ(ZVPowerLevels::level(ZVPowerLevels::scaled(levels, r, 9)), 3);
    // Level 3 reads the third factor, 3, so 0.5 becomes 1.5; the 9 after it is out of reach.
    EXPECT_DOUBLE_EQ(ZVPowerLevels::scaled(levels, r, 3).mods[1].value, 1.5);

    ZVPower tagged = base;
    // level() sees no table here, so it clamps the raw tag to 1 through 3 by itself.
    for (auto [tag, level] : {std::pair<int64_t, int64_t>{-2, 1}, {2, 2}, {7, 3}}) {
        tagged.level_tag = tag;
        EXPECT_EQ(ZVPowerLevels::level(tagged), level);
    }
}

TEST(PowerLevels, UpgradedTextsNameTheLevelAndTheEffects) {
    {
        ZVDataDirCase dir;
        dir.put(ZVStrings::FILE_NAME,
                R"({"fr": {"ui.hud.level": "%s niv. %d", "power.p.title": "«power.p.title»",
                                          "power.p.desc": "«power.p.desc»"}})");
        const ZVStrings strings = zv_test_read_strings();
        const ZVText text(strings);
        const ZVPowerLevelTable levels = ZVPowerLevelTable::parse(R"({"factors": {"p": [1.0, 2.0]}})");
        ZVPower base;
        base.id = "p";
        base.mods = {{ZVPower::Scope::SELF, "strike_boost", ZVPower::Op::MUL, 1.2},
                     {ZVPower::Scope::SELF, "magnet", ZVPower::Op::ADD, 0.05},
                     {ZVPower::Scope::SELF, "rewinds", ZVPower::Op::SET, 1.0},
                     {ZVPower::Scope::FOE, "mallet_r", ZVPower::Op::MUL, 0.8}};
        EXPECT_EQ(ZVPowerLevels::title(text, base), "«power.p.title»");
        EXPECT_EQ(ZVPowerLevels::description(text, base), "«power.p.desc»");
        ZVPower up = ZVPowerLevels::scaled(levels, base, 2);
        EXPECT_EQ(ZVPowerLevels::title(text, up), "«power.p.title» niv. 2");
        // Effects are written as signed percentages in modifier order: 1.2 squared is 1.44, so
        // +44.0; 0.05 * 2 is 0.10, so +10.0; 0.8 squared is 0.64, so -36.0. The SET modifier adds
        // no text.
        EXPECT_EQ(ZVPowerLevels::description(text, up), "«power.p.desc»\n+44.0 % / +10.0 % / -36.0 %");
    }
}

TEST(PowerLevels, MissingOrMalformedTableMakesNothingEligible) {
    ZVPower p;
    p.id = "p";
    // The four inputs fail at successive depths: no JSON, a root that is no object, factors that
    // are no object, and a factor that is no list. Each still yields a usable table.
    for (const char* bad : {"", "[1]", R"({"factors": [1, 2]})", R"({"factors": {"p": 2}})"}) {
        const ZVPowerLevelTable levels = ZVPowerLevelTable::parse(bad);
        EXPECT_FALSE(ZVPowerLevels::eligible(levels, p)) << bad;
    }
}
