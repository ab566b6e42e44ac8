/*
 * Checks the boss table from its packaged content down to the draws made on it. The first test
 * holds the shipped table to its rules on styles, names, signatures and texts; the others put
 * small tables in its place to pin down which boss pick() returns and which signatures it brings.
 * Many of them also compare the generator's state, because an extra or missing draw would shift
 * whatever is drawn next from the same generator. Broken tables must give an empty boss that the
 * other helpers still accept.
 */
#include <gtest/gtest.h>

#include "zv_glyph_ids.hpp"

#include <set>

#include "run/zv_bosses.hpp"
#include "run/zv_catalogue.hpp"
#include "run/zv_power_dict.hpp"
#include "run/zv_text.hpp"
#include "sim/zv_side.hpp"
#include "sim/zv_tuning.hpp"
#include "support/zv_test_text.hpp"
#include "zv_run_fixtures.hpp"

namespace {
// Each test has its own packaged content, free to change its boss table.
class Bosses : public ::testing::Test {
protected:
    ZVContent content = ZVContent::load();
};

// Gives only an id, a family and a rarity, enough for tests that tell signatures apart by id;
// there are no mods.
std::string sig(const std::string& id) {
    return R"({"id": ")" + id + R"(", "family": "RISK", "rarity": "EPIC"})";
}

// Keeps order and repeats, so a comparison also checks the sequence in which powers come out.
std::vector<std::string> ids(const std::vector<ZVPower>& list) {
    std::vector<std::string> out;
    for (const auto& p : list) out.push_back(p.id);
    return out;
}

// Three bosses in act 0, one in act 1 and a secret one for act 2 at 5.
const char* ACTS_AND_SECRET = R"({
  "acts": [
    [{"id": "a0", "signature": {"id": "sa"}}, {"id": "b0"}, {"id": "c0"}],
    [{"id": "a1", "style": "EEL"}],
    [{"id": "a2"}, {"id": "b2"}]
  ],
  "secret": {"id": "prime", "act": 2, "min_ascension": 5}
})";

const std::set<std::string>& ICONS = zv_glyph_ids();
} // namespace

TEST_F(Bosses, PackagedTableHasThreeBossesPerActWithTheirOwnSignature) {
    const ZVOrderedJson& t = content.bosses.data;
    const ZVOrderedJson* acts = zvjson::find(t, "acts");
    ASSERT_TRUE(acts && acts->is_array());
    ASSERT_EQ(acts->size(), 3u);
    const ZVCatalogue& catalogue = content.catalogue;
    std::vector<ZVOrderedJson> bosses;
    for (const auto& list : *acts) {
        ASSERT_TRUE(list.is_array());
        EXPECT_GE(list.size(), 3u);
        // A set drops repeats, so a size equal to the list's means that no two bosses of the act
        // share a style.
        std::set<ZVAi::Style> styles;
        for (const auto& b : list) {
            bosses.push_back(b);
            styles.insert(ZVBosses::style(b));
        }
        EXPECT_EQ(styles.size(), list.size()) << "each boss of an act plays its own style";
    }
    const ZVOrderedJson* secret = zvjson::find(t, "secret");
    ASSERT_TRUE(secret);
    EXPECT_EQ(ZVBosses::id(*secret), ZVBosses::PRIME_ID);
    EXPECT_EQ(zvjson::integer(*secret, "act", -1), 2);
    EXPECT_EQ(zvjson::integer(*secret, "min_ascension", -1), 5);
    // Added to the act bosses so that the secret one passes through the same checks below,
    // including unique ids.
    bosses.push_back(*secret);

    std::set<std::string> boss_ids, sig_ids;
    for (const auto& b : bosses) {
        std::string id = ZVBosses::id(b);
        EXPECT_TRUE(boss_ids.insert(id).second) << id;
        std::string style = zvjson::string(b, "style", "");
        // style() answers BALANCED for a name it does not know, so BALANCED is accepted only when
        // the table spells it out; a mistyped style fails here.
        EXPECT_TRUE(style == "BALANCED" || ZVBosses::style(b) != ZVAi::Style::BALANCED)
            << id << " : " << style;
        EXPECT_GE(ZVBosses::level_bonus(b), 0) << id;
        EXPECT_TRUE(zv_test_text().strings()->has(ZVBosses::name_key(b, 0), "fr") &&
                    zv_test_text().strings()->has(ZVBosses::name_key(b, 0), "en"))
            << id;
        const ZVOrderedJson* s = zvjson::find(b, "signature");
        ASSERT_TRUE(s && s->is_object()) << id;
        ZVPower p = ZVPowerDict::from_dict(*s);
        EXPECT_TRUE(sig_ids.insert(p.id).second) << p.id;
        EXPECT_EQ(catalogue.by_id(p.id), nullptr)
            << "a signature must not shadow a catalogue power : " << p.id;
        // The parsed family and rarity are turned back into names and compared with the table's
        // text, so a value read as something else is caught.
        EXPECT_EQ(ZVPower::name_of(p.family), zvjson::string(*s, "family", "")) << p.id;
        EXPECT_EQ(ZVPower::name_of(p.rarity), zvjson::string(*s, "rarity", "")) << p.id;
        EXPECT_EQ(ICONS.count(p.icon), 1u) << p.id << " : " << p.icon;
        ASSERT_FALSE(p.mods.empty()) << p.id;
        for (const auto& m : p.mods) {
            // The scope decides where a field must exist: TABLE fields in ZVTuning, the others in
            // ZVSide. A negative index means the name is unknown there.
            int index = m.scope == ZVPower::Scope::TABLE ? ZVTuning::field_index(m.field)
                                                         : ZVSide::field_index(m.field);
            EXPECT_GE(index, 0) << p.id << " : " << m.field;
        }
        for (const char* code : {"fr", "en"}) {
            EXPECT_TRUE(zv_test_text().strings()->has("power." + p.id + ".title", code))
                << p.id << " " << code;
            EXPECT_TRUE(zv_test_text().strings()->has("power." + p.id + ".desc", code))
                << p.id << " " << code;
        }
    }
    // Generic names by act, the keys name_key() gives for a boss without an id.
    for (const char* key : {"boss.0", "boss.1", "boss.2"})
        EXPECT_TRUE(zv_test_text().strings()->has(key, "fr")) << key;
}

TEST_F(Bosses, SecretBossTakesItsActFromItsAscensionWithoutADraw) {
    content.bosses = ZVBossTable::parse(ACTS_AND_SECRET);
    struct Case {
        int64_t act, ascension;
        bool secret;
    };
    // The secret's act is compared with the act asked for, before any clamping: act 5 falls back
    // to the last list, which is act 2's, but does not meet the secret boss.
    for (Case c : {Case{2, 4, false}, Case{2, 5, true}, Case{2, 6, true}, Case{1, 6, false},
                   Case{0, 99, false}, Case{5, 6, false}}) {
        for (int64_t seed = 1; seed <= 20; ++seed) {
            ZVRng rng(seed);
            std::string id = ZVBosses::id(ZVBosses::pick(content.bosses, rng, c.act, c.ascension));
            if (c.secret) {
                EXPECT_EQ(id, "prime");
                // A fresh generator with the same seed holds the starting state, so equality means
                // that nothing was drawn.
                EXPECT_EQ(rng.state, ZVRng(seed).state) << "no draw for the secret boss";
            } else {
                EXPECT_NE(id, "prime") << c.act << " " << c.ascension;
            }
        }
    }
}

TEST_F(Bosses, SecretDefaultsToActTwoAndPracticallyNever) {
    struct Case {
        const char* secret;
        int64_t act, ascension;
        bool secret_met;
    };
    // Without "act" the secret belongs to act 2, so act 1 still gives "x". Without "min_ascension"
    // it stays away at 6 and appears only at the far larger 99. An empty object or a plain string
    // is not a secret boss at all, even at 99.
    for (Case c :
         {Case{R"({"id": "s", "min_ascension": 3})", 2, 3, true},
          Case{R"({"id": "s", "min_ascension": 3})", 1, 3, false},
          Case{R"({"id": "s", "act": 0})", 0, 6, false}, Case{R"({"id": "s", "act": 0})", 0, 99, true},
          Case{R"({})", 2, 99, false}, Case{R"("s")", 2, 99, false}}) {
        content.bosses =
            ZVBossTable::parse(std::string(R"({"acts": [[{"id": "x"}]], "secret": )") + c.secret + "}");
        ZVRng rng(7);
        EXPECT_EQ(ZVBosses::id(ZVBosses::pick(content.bosses, rng, c.act, c.ascension)),
                  c.secret_met ? "s" : "x")
            << c.secret;
    }
}

TEST_F(Bosses, ActsPastTheListsUseTheLastAndOneBossDrawsNothing) {
    content.bosses = ZVBossTable::parse(R"({"acts": [[{"id": "first"}], [{"id": "second"}]]})");
    struct Case {
        int64_t act;
        const char* id;
    };
    // Acts are clamped at both ends: -1 reads the first list, and 2 and 9 read the second.
    for (Case c :
         {Case{-1, "first"}, Case{0, "first"}, Case{1, "second"}, Case{2, "second"}, Case{9, "second"}}) {
        ZVRng rng(3);
        EXPECT_EQ(ZVBosses::id(ZVBosses::pick(content.bosses, rng, c.act, 0)), c.id) << c.act;
        EXPECT_EQ(rng.state, 3) << "a list of one draws nothing";
    }
    // Of several, the index is one next_range over the list.
    content.bosses = ZVBossTable::parse(ACTS_AND_SECRET);
    for (int64_t seed = 1; seed <= 10; ++seed) {
        // The second generator replays the expected draw: next_range(0, 2) includes both ends, one
        // index for each of the three names, and the states must then match.
        ZVRng rng(seed), expected(seed);
        const char* names[] = {"a0", "b0", "c0"};
        EXPECT_EQ(ZVBosses::id(ZVBosses::pick(content.bosses, rng, 0, 0)), names[expected.next_range(0, 2)]);
        EXPECT_EQ(rng.state, expected.state);
    }
}

TEST_F(Bosses, MissingOrBrokenTableGivesEmptyBosses) {
    ZVDataDirCase dir;
    for (const char* text : {"", "[1, 2]", "{", R"({"acts": []})", R"({"acts": [[]]})", R"({"acts": 5})"}) {
        // The empty text writes no file, so the first round tests a missing table and the later
        // ones a broken or empty one.
        if (*text) dir.put(ZVBosses::FILE_NAME, text);
        content.bosses = ZVContent::load(dir.data.path).bosses;
        ZVRng rng(11);
        // Act 1 at ascension 6 would be an ordinary request; the empty object stands for "no boss"
        // and costs no draw.
        ZVOrderedJson boss = ZVBosses::pick(content.bosses, rng, 1, 6);
        EXPECT_TRUE(boss.is_object() && boss.empty()) << text;
        EXPECT_EQ(rng.state, 11);
        EXPECT_EQ(ZVBosses::style(boss), ZVAi::Style::BALANCED);
        // With no id to build a key from, the name falls back to the act's generic one.
        EXPECT_EQ(ZVBosses::name_key(boss, 1), "boss.1");
        EXPECT_EQ(ZVBosses::level_bonus(boss), 0);
        EXPECT_TRUE(ZVBosses::signatures(content.bosses, boss, rng).empty());
        EXPECT_TRUE(ZVBosses::all_signatures(content.bosses).empty());
        EXPECT_FALSE(ZVBosses::signature(content.bosses, "sa"));
    }
    EXPECT_EQ(dir.warnings().find(ZVBosses::FILE_NAME), std::string::npos)
        << "no message for a missing table";
}

TEST_F(Bosses, StyleNamesMatchExactly) {
    struct Case {
        const char* boss;
        ZVAi::Style style;
    };
    // Another case, a trailing space, a number or no style at all gives BALANCED rather than a
    // near match.
    for (Case c : {Case{R"({"style": "WALL"})", ZVAi::Style::WALL},
                   Case{R"({"style": "SLEEPER"})", ZVAi::Style::SLEEPER},
                   Case{R"({"style": "MIRROR"})", ZVAi::Style::MIRROR},
                   Case{R"({"style": "wall"})", ZVAi::Style::BALANCED},
                   Case{R"({"style": "WALL "})", ZVAi::Style::BALANCED},
                   Case{R"({"style": 1})", ZVAi::Style::BALANCED}, Case{R"({})", ZVAi::Style::BALANCED}}) {
        EXPECT_EQ(ZVBosses::style(ZVOrderedJson::parse(c.boss)), c.style) << c.boss;
    }
}

TEST_F(Bosses, ExtraSignaturesAreDistinctDrawsAndStopWhenTheListRunsOut) {
    content.bosses = ZVBossTable::parse(std::string(R"({"acts": [[{"id": "a", "signature": )") + sig("sa") +
                                        R"(}, {"id": "b", "signature": )" + sig("sb") +
                                        R"(}], [{"id": "greedy", "signatures": 3}]]})");
    // Refers into content.bosses, so the table must not be replaced again while this test uses it.
    const ZVOrderedJson& acts = content.bosses.data["acts"];
    for (int64_t seed = 1; seed <= 10; ++seed) {
        ZVRng rng(seed), expected(seed);
        // "greedy" has no signature of its own and asks for three from a pool of two. The first
        // comes from next_range(0, 1), the second is the only one left, and the third request
        // finds nothing, so two come back.
        std::vector<std::string> got = ids(ZVBosses::signatures(content.bosses, acts[1][0], rng));
        std::vector<std::string> pool = {"sa", "sb"};
        std::string first = pool[static_cast<size_t>(expected.next_range(0, 1))];
        EXPECT_EQ(got.size(), 2u);
        EXPECT_EQ(got.front(), first);
        EXPECT_NE(got.front(), got.back());
        EXPECT_EQ(rng.state, expected.state) << "the last one is taken without a draw";
    }
    // The own signature comes first and can come out again among the extras.
    ZVOrderedJson twice = acts[0][0];
    // One extra on top of its own signature makes two in total; this is a copy, so the table keeps
    // its single-signature boss.
    twice["signatures"] = 1;
    std::set<std::string> seconds;
    for (int64_t seed = 1; seed <= 20; ++seed) {
        ZVRng rng(seed);
        std::vector<std::string> got = ids(ZVBosses::signatures(content.bosses, twice, rng));
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got.front(), "sa");
        seconds.insert(got.back());
    }
    // Over the twenty seeds both pool entries must turn up as the extra, "sa" included although it
    // is already the boss's own.
    EXPECT_EQ(seconds, (std::set<std::string>{"sa", "sb"}));
}

TEST_F(Bosses, AllSignaturesFollowTheActsAndLeaveTheSecretOut) {
    content.bosses = ZVBossTable::parse(std::string(R"({"acts": [[{"signature": )") + sig("one") +
                                        R"(}, {"id": "plain"}],
        [{"signature": {"id": "two", "rarity": "COMMON"}}, {"signature": )" +
                                        sig("one") + R"(}]],
        "secret": {"id": "s", "signature": )" +
                                        sig("hidden") + "}}");
    // The boss without a signature is skipped, while "one" stays twice because two bosses carry
    // it; repeats are not merged.
    EXPECT_EQ(ids(ZVBosses::all_signatures(content.bosses)), (std::vector<std::string>{"one", "two", "one"}));
    auto two = ZVBosses::signature(content.bosses, "two");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->rarity, ZVPower::Rarity::COMMON);
    EXPECT_FALSE(two->level_tag) << "signatures are level 1";
    // Both entries called "one" are identical, so the result does not depend on which of them the
    // lookup returns.
    EXPECT_EQ(ZVBosses::signature(content.bosses, "one")->rarity, ZVPower::Rarity::EPIC);
    EXPECT_FALSE(ZVBosses::signature(content.bosses, "hidden"));
    // The secret boss still has its own signature for its duel.
    ZVRng rng(1);
    // The secret entry is passed directly instead of being picked, and it asks for no extras, so
    // its own signature is the whole list.
    EXPECT_EQ(ids(ZVBosses::signatures(content.bosses, content.bosses.data["secret"], rng)),
              std::vector<std::string>{"hidden"});
}
