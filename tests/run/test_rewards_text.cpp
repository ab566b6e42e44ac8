/*
 * Checks how reward data becomes the text shown to a player: item titles, labels, the reason an
 * item is locked and the summary after a run. The fixture writes small tables to a data folder,
 * loads them as content and builds the text source from that content, in this order. The tests
 * then pass these to the ZVRewardsText functions and compare whole strings. The last test turns to
 * the packaged texts and looks for missing keys.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/zv_json.hpp"
#include "run/zv_content.hpp"
#include "run/zv_impact_style.hpp"
#include "run/zv_rewards.hpp"
#include "run/zv_rewards_text.hpp"
#include "run/zv_skin.hpp"
#include "run/zv_text.hpp"
#include "run/zv_trail_style.hpp"
#include "support/zv_test_text.hpp"
#include "zv_run_fixtures.hpp"

namespace {
using J = ZVOrderedJson;

// The track: glacier, classique, filet, calme, magma, onde, comete, nerveux.
const char* CONFIG = R"({
    "per_level": {"2": 1},
    "starters": {"skin": ["neon"]},
    "achievements": [
        {"id": "buteur", "stat": "goals", "tiers": [10, 100], "xp": [5, 50],
         "rewards": {"100": {"kind": "skin", "id": "magma_vif"}}},
        {"id": "vainqueur", "stat": "runs_won", "tiers": [1, 5], "xp": [5, 50]}
    ]
})";

// There is no stat.best_rally here, which the label test relies on to see the result for a missing
// key.
const char* STRINGS = R"({"fr": {
    "ui.settings.skin": "Habillage", "ui.settings.impact": "Impact", "ui.settings.trail": "Traînée",
    "ui.settings.music.style": "Musique", "stat.goals": "Buts", "stat.runs_won": "Courses gagnées",
    "ui.rewards.locked": "Verrouillé — %s", "ui.rewards.rank": "Rang %d", "ui.rewards.gained": "+%d XP",
    "ui.rewards.new": "Nouveau : %s", "ui.rewards.achievements": "Succès"}})";

// The added mark shows in a result that the title came through this callback and not straight from
// the id.
std::string music_title(std::string_view id) { return std::string(id) + "!"; }

class RewardsText : public ::testing::Test {
protected:
    // Optional, so that the folder is created in SetUp and released in TearDown for each test.
    std::optional<ZVDataDirCase> dir;
    ZVContent content;
    // French over the test tables.
    ZVText text;

    void SetUp() override {
        dir.emplace();
        // magma has an entry without a title, which the title test needs for the fallback to the
        // id.
        dir->put("skins.json", R"({"neon": {"title": "Néon"}, "glacier": {"title": "Glacier"}, "magma": {},
                                    "magma_vif": {"title": "Magma vif"}})");
        dir->put("impacts.json", R"({"classique": {}, "onde": {"title": "Onde"}})");
        dir->put("trails.json", R"({"filet": {}, "comete": {"title": "Comète"}})");
        dir->put("audio.json", R"({"music": {"styles": {"calme": {}, "nerveux": {}}}})");
        dir->put("rewards.json", CONFIG);
        dir->put("strings.json", STRINGS);
        // Loading reads the files, so the tables have to be written before this line, and text has
        // to follow because it takes its strings from content.
        content = ZVContent::load(dir->data.path);
        text = ZVText(content.strings);
    }
    void TearDown() override { dir.reset(); }
};
} // namespace

TEST_F(RewardsText, TitlesAndLabels) {
    struct Row {
        const char* kind;
        const char* id;
        const char* title;
    };
    // An entry without a title and an unknown id both give the id itself. A kind other than skin,
    // impact or trail goes through the music callback, as hat shows with "melon!".
    const std::vector<Row> titles = {
        {"skin", "glacier", "Glacier"}, {"skin", "magma", "magma"},    {"skin", "absent", "absent"},
        {"impact", "onde", "Onde"},     {"trail", "comete", "Comète"}, {"music", "calme", "calme!"},
        {"hat", "melon", "melon!"},
    };
    for (const Row& r : titles)
        EXPECT_EQ(ZVRewardsText::item_title(content, r.kind, r.id, music_title), r.title) << r.id;
    EXPECT_EQ(ZVRewardsText::item_title(content, "music", "calme", nullptr), "calme");

    const std::vector<std::pair<const char*, const char*>> kinds = {{"skin", "Habillage"},
                                                                    {"impact", "Impact"},
                                                                    {"trail", "Traînée"},
                                                                    {"music", "Musique"},
                                                                    {"", "Musique"}};
    for (auto [kind, label] : kinds) EXPECT_EQ(ZVRewardsText::kind_label(text, kind), label) << kind;

    EXPECT_EQ(ZVRewardsText::stat_label(text, "goals"), "Buts");
    // A label missing from the texts comes back as its key, so a gap stays visible instead of
    // blank.
    EXPECT_EQ(ZVRewardsText::stat_label(text, "best_rally"), "stat.best_rally");
    // The title is found through the achievement's statistic: buteur counts goals, whose label is
    // Buts. An id the configuration does not hold is returned unchanged.
    EXPECT_EQ(ZVRewardsText::achievement_title(content, text, "buteur"), "Buts");
    EXPECT_EQ(ZVRewardsText::achievement_title(content, text, "vainqueur"), "Courses gagnées");
    EXPECT_EQ(ZVRewardsText::achievement_title(content, text, "inconnu"), "inconnu");
    EXPECT_EQ(ZVRewardsText::achievement_title(content, text, ""), "");
}

TEST_F(RewardsText, SourceOfALockedItem) {
    // With one item per level from level 2, the rank is the place on the track plus one: onde is
    // sixth, so 7, and nerveux eighth, so 9. An exclusive names its statistic and target instead.
    // A starter or an unknown item gives an empty text.
    const std::vector<std::pair<std::pair<const char*, const char*>, const char*>> rows = {
        {{"skin", "glacier"}, "Verrouillé — Rang 2"},
        {{"impact", "onde"}, "Verrouillé — Rang 7"},
        {{"music", "nerveux"}, "Verrouillé — Rang 9"},
        {{"skin", "magma_vif"}, "Verrouillé — Buts : 100"},
        {{"skin", "neon"}, ""},
        {{"skin", "absent"}, ""},
        {{"hat", "glacier"}, ""},
    };
    for (const auto& [item, shown] : rows)
        EXPECT_EQ(ZVRewardsText::source_text(content, text, item.first, item.second), shown) << item.second;
}

TEST_F(RewardsText, RunRewardsText) {
    struct Row {
        ZVRewardsReport report;
        const char* text;
    };
    auto report = [](int64_t xp, int64_t before, int64_t after, std::vector<ZVRewardItem> unlocks,
                     std::vector<ZVAchievementTier> achievements) {
        ZVRewardsReport r;
        r.xp = xp;
        r.level_before = before;
        r.level_after = after;
        r.unlocks = std::move(unlocks);
        r.achievements = std::move(achievements);
        return r;
    };
    // The arrow appears when the level has risen, and the rank shown is the one after the run.
    // Lines for unlocks and achievements are left out when their lists are empty. An achievement
    // shows its target, not its tier number: tier 1 of buteur reads "Buts 10". perdu is not in the
    // configuration, so its id serves as title.
    const std::vector<Row> rows = {
        {report(12, 3, 3, {}, {}), "\n+12 XP   ·   Rang 3"},
        {report(340, 2, 4, {{"skin", "glacier"}, {"music", "calme"}},
                {{"buteur", 1, 10}, {"vainqueur", 2, 5}}),
         "\n+340 XP   ·   Rang 4  ↑\nNouveau : Glacier, calme!\nSuccès : Buts 10, Courses gagnées 5"},
        {report(0, 1, 1, {}, {{"perdu", 0, 3}}), "\n+0 XP   ·   Rang 1\nSuccès : perdu 3"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ZVRewardsText::run_rewards_text(content, text, r.report, music_title), r.text);
}

// The packaged texts hold every key these texts and the profile use, in French
// and English, with the plural forms of both languages.
TEST(RewardsTextKeys, PackagedTextsHoldEveryKey) {
    std::vector<std::string> keys = {
        "ui.settings.skin",        "ui.settings.impact", "ui.settings.trail", "ui.settings.music.style",
        "ui.rewards.locked",       "ui.rewards.rank",    "ui.rewards.gained", "ui.rewards.new",
        "ui.rewards.achievements", "ui.start.first",     "ui.start.summary"};
    for (const char* plural : {"n.runs", "n.wins", "n.duels"}) {
        keys.push_back(std::string(plural) + ".one");
        keys.push_back(std::string(plural) + ".other");
    }
    for (int level = 0; level <= 6; ++level) keys.push_back("difficulty." + std::to_string(level));
    for (const char* stat :
         {"runs_played", "runs_won", "daily_challenges", "ascensions_cleared", "duels_won", "goals",
          "clean_sheets", "supers_fired", "elites_won", "acts_cleared", "prime_won", "best_rally",
          "online_played", "online_won", "best_streak", "daily_quests"})
        keys.push_back(std::string("stat.") + stat);
    // The list comes to 40 keys, looked up in both languages. An empty text counts as missing.
    for (const std::string& key : keys)
        for (const char* code : {"fr", "en"})
            EXPECT_FALSE(zv_test_strings().raw(key, code).empty()) << code << " " << key;
}
