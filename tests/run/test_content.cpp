/*
 * Checks that ZVContent gathers the game's data tables from a folder, or from texts in memory,
 * without sharing them between instances. One test loads two folders side by side, another loads
 * an empty folder to pin the defaults and warnings, and the last compares the packaged folder with
 * the same files passed as texts. The helpers at the top reduce a content to names that are easy
 * to compare.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_paths.hpp"
#include "run/zv_bosses.hpp"
#include "run/zv_content.hpp"
#include "run/zv_power_levels.hpp"
#include "run/zv_skin.hpp"
#include "sim/zv_rng.hpp"
#include "zv_run_fixtures.hpp"

namespace {
std::vector<std::string> super_names(const ZVContent& c) {
    std::vector<std::string> out;
    for (const ZVSuperEntry& e : c.supers->entries) out.push_back(e.name);
    return out;
}

std::string boss_of_act0(const ZVContent& c) {
    // The seed has no influence on the result here: each folder of the test defines a single boss
    // in its single act, so there is just one to pick.
    ZVRng rng(3);
    return ZVBosses::id(ZVBosses::pick(c.bosses, rng, 0, 0));
}
} // namespace

// Two data folders loaded side by side: each content keeps its own tables, and
// loading the second changes nothing in the first.
TEST(Content, TwoFoldersCoexistWithTheirOwnTables) {
    ZVDataDirCase quiet; // the files neither folder has warn into its log
    ZVTempDir a, b;
    auto put = [](const ZVTempDir& dir, const char* name, const char* text) {
        // A failed ASSERT leaves the lambda and not the test, which would then go on without that
        // file.
        ASSERT_TRUE(ZVFiles::write_atomic(dir.file(name), text));
    };
    put(a, "supers.json", R"({"alpha": {"ticks": 10}, "beta": {"ticks": 20}})");
    put(a, "bosses.json", R"({"acts": [[{"id": "boss_a"}]]})");
    put(a, "skins.json", R"({"neon": {"title": "Néon A"}, "bois": {}})");
    put(a, "power_levels.json", R"({"factors": {"p": [1, 2]}})");
    // Folder b has no power_levels.json, which the eligibility checks at the end rely on.
    put(b, "supers.json", R"({"gamma": {"ticks": 30}})");
    put(b, "bosses.json", R"({"acts": [[{"id": "boss_b"}]]})");
    put(b, "skins.json", R"({"neon": {"title": "Néon B"}})");

    const ZVContent first = ZVContent::load(a.path);
    // The names are copied before the second load, so the comparison below would reveal a table
    // that both contents shared.
    const std::vector<std::string> first_supers = super_names(first);
    const ZVContent second = ZVContent::load(b.path);

    EXPECT_EQ(super_names(first), first_supers) << "loading another folder leaves the first as it was";
    EXPECT_EQ(super_names(first), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(super_names(second), (std::vector<std::string>{"gamma"}));
    // The same index 0 means "alpha" in the first content and "gamma" in the second, so the values
    // 10 and 30 show that each reads its own table.
    EXPECT_EQ(first.supers->value(0, "ticks", 0), 10);
    EXPECT_EQ(second.supers->value(0, "ticks", 0), 30);
    EXPECT_EQ(boss_of_act0(first), "boss_a");
    EXPECT_EQ(boss_of_act0(second), "boss_b");
    EXPECT_EQ(ZVSkin::title_of(first.skins, "neon"), "Néon A");
    EXPECT_EQ(ZVSkin::title_of(second.skins, "neon"), "Néon B");
    // The skin rewards follow the order of skins.json, not the alphabet, and "bois" counts
    // although its record is empty.
    EXPECT_EQ(first.reward_catalog.at("skin"), (std::vector<std::string>{"neon", "bois"}));
    EXPECT_EQ(second.reward_catalog.at("skin"), (std::vector<std::string>{"neon"}));
    ZVPower p;
    p.id = "p";
    EXPECT_TRUE(ZVPowerLevels::eligible(first.power_levels, p));
    EXPECT_FALSE(ZVPowerLevels::eligible(second.power_levels, p));
    EXPECT_EQ(first.data_dir, a.path.string());
    // file() just builds a path under the content's own folder; no such font was written.
    EXPECT_EQ(first.file("fonts/A.ttf"), a.file("fonts/A.ttf"));
}

// An empty folder: every table at its default, one French warning per file
// that warns today, each naming the file's path.
TEST(Content, EmptyFolderGivesDefaultsAndTheLoadersWarnings) {
    ZVDataDirCase dir;
    const ZVContent c = ZVContent::load(dir.data.path);
    auto path = [&](const char* name) { return ZVPaths::data_file(name); };
    // The whole log is compared, so the order of loading counts and an extra warning fails the
    // test. The power levels and bosses files are absent too but give no warning, and a missing
    // powers.json is reported through the catalogue's errors instead.
    EXPECT_EQ(dir.warnings(), "Fichier des supers introuvable : " + path("supers.json") + "\n" +
                                  "Leçons introuvables : " + path("training.json") + "\n" +
                                  "Fichier des récompenses introuvable : " + path("rewards.json") + "\n" +
                                  "Fichier d'habillages introuvable : " + path("skins.json") + "\n" +
                                  "Fichier de styles d'impact introuvable : " + path("impacts.json") + "\n" +
                                  "Fichier de styles de traînée introuvable : " + path("trails.json") + "\n" +
                                  "Fichier des polices introuvable : " + path("fonts.json") + "\n" +
                                  "Fichier de textes introuvable : " + path("strings.json") + "\n");
    EXPECT_EQ(c.catalogue.errors,
              (std::vector<std::string>{"catalogue introuvable : " + path("powers.json")}));
    EXPECT_TRUE(c.catalogue.powers().empty());
    EXPECT_EQ(c.supers->size(), 0u);
    EXPECT_TRUE(c.supers_raw.is_object() && c.supers_raw.empty());
    EXPECT_TRUE(c.power_levels.factors.empty());
    // The default boss table is not an empty object: it keeps an "acts" key holding an empty list.
    EXPECT_EQ(c.bosses.data, (ZVOrderedJson{{"acts", ZVOrderedJson::array()}}));
    EXPECT_TRUE(c.lessons.empty());
    EXPECT_TRUE(c.rewards.is_object() && c.rewards.empty());
    // Each kind must have its entry even when it has nothing to offer, since at() throws for a key
    // that is absent.
    for (const char* kind : {"skin", "impact", "trail", "music"})
        EXPECT_TRUE(c.reward_catalog.at(kind).empty());
}

// Content built from the packaged files' texts in memory is the packaged content.
TEST(Content, FromTextsReadsTheSameTablesAsTheFolder) {
    // No temporary data folder is set up in this test, so load() reads the packaged files.
    const ZVContent packaged = ZVContent::load();
    std::map<std::string, std::string, std::less<>> files;
    // A file that cannot be read is passed on as an empty text, so its name is still present in
    // the map.
    for (const char* name :
         {"powers.json", "supers.json", "power_levels.json", "bosses.json", "training.json", "rewards.json",
          "skins.json", "impacts.json", "trails.json", "fonts.json", "audio.json"})
        files[name] = ZVFiles::read_text(ZVPaths::data_file(name)).value_or("");
    const ZVContent memory = ZVContent::from_texts(files);
    // For powers and lessons the comparison stops at the number of entries; the other tables are
    // compared by their content or their names.
    EXPECT_EQ(memory.catalogue.powers().size(), packaged.catalogue.powers().size());
    EXPECT_EQ(memory.supers_raw, packaged.supers_raw);
    EXPECT_EQ(super_names(memory), super_names(packaged));
    EXPECT_EQ(memory.power_levels.factors, packaged.power_levels.factors);
    EXPECT_EQ(memory.bosses.data, packaged.bosses.data);
    EXPECT_EQ(memory.lessons.size(), packaged.lessons.size());
    EXPECT_EQ(memory.rewards, packaged.rewards);
    EXPECT_EQ(memory.skins.entries, packaged.skins.entries);
    EXPECT_EQ(memory.fonts.order, packaged.fonts.order);
    EXPECT_EQ(memory.reward_catalog, packaged.reward_catalog);
    // Two empty contents would pass all the comparisons above, so some packaged tables must be
    // shown to hold something.
    EXPECT_FALSE(packaged.supers_raw.empty());
    EXPECT_FALSE(packaged.reward_catalog.at("music").empty());
}
