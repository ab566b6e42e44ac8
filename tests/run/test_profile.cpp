/*
 * Drives a player profile through runs, rewards, quests and streaks, and checks both the object in
 * memory and the file it leaves on disk. The fixture writes small tables, loads them into the
 * content that the profiles follow, and fixes the date; a test then changes a profile and often
 * loads a second one to see what was really saved. The path, the clock and the command line are
 * static state of ZVProfile, so they are set before each test and put back after it. Many expected
 * numbers follow from the tables below and change with them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_json.hpp"
#include "run/zv_content.hpp"
#include "run/zv_impact_style.hpp"
#include "run/zv_profile.hpp"
#include "run/zv_rewards.hpp"
#include "run/zv_skin.hpp"
#include "run/zv_text.hpp"
#include "run/zv_trail_style.hpp"
#include "zv_run_fixtures.hpp"

namespace {
using J = ZVOrderedJson;
namespace fs = std::filesystem;

// Nine items; the track is glacier, classique, filet, calme, magma, onde,
// nerveux; "comete" is the exclusive of three runs won.
const char* CONFIG = R"({
    "levels": {"first": 100, "step": 0, "max": 20},
    "per_level": {"2": 1},
    "starters": {"skin": ["neon"]},
    "xp": {"run_won": 100, "run_lost": 10, "duel_won": 20, "goal": 1, "daily_quest": 5, "first_win_of_day": 50},
    "achievements": [{"id": "vainqueur", "stat": "runs_won", "tiers": [1, 3], "xp": [30, 60],
                      "rewards": {"3": {"kind": "trail", "id": "comete"}}}],
    "daily": {"count": 2, "pool": [{"id": "q_goals", "stat": "goals", "target": 3},
                                   {"id": "q_duels", "stat": "duels_won", "target": 2}]}
})";

// The English part holds the run counts alone, so the summary test can see the other texts fall
// back to French one key at a time.
const char* STRINGS = R"({
    "fr": {"ui.start.first": "Bienvenue", "ui.start.summary": "%s, %s, %s",
           "n.runs.one": "%d course", "n.runs.other": "%d courses",
           "n.wins.one": "%d victoire", "n.wins.other": "%d victoires",
           "n.duels.one": "%d duel gagné", "n.duels.other": "%d duels gagnés",
           "difficulty.0": "Découverte", "difficulty.3": "Redoutable", "difficulty.6": "Légendaire"},
    "en": {"n.runs.one": "%d run", "n.runs.other": "%d runs"}
})";

// The streak, quest and news tests name dates just before and after this one, so moving it means
// moving theirs.
const char* DAY = "2026-12-30";

// A bad text fails the test through EXPECT, since ASSERT cannot be used in a function that returns
// a value; the empty object then lets the test run on.
J parse(const std::string& text) {
    std::optional<J> doc = ZVJsonIO::parse_ordered(text);
    EXPECT_TRUE(doc.has_value()) << text;
    return doc.value_or(J::object());
}

// Test tables in a private data folder, the profile in a private user folder,
// a fixed date and no command line.
class Profile : public ::testing::Test {
protected:
    std::optional<ZVDataDirCase> dir;
    // The test tables; every profile of a test follows them.
    ZVContent content;
    // French over the test tables.
    ZVText ui_text;

    void SetUp() override {
        dir.emplace();
        dir->put("skins.json", R"({"neon": {}, "glacier": {}, "magma": {}})");
        dir->put("impacts.json", R"({"classique": {}, "onde": {}})");
        dir->put("trails.json", R"({"filet": {}, "comete": {}})");
        dir->put("audio.json", R"({"music": {"styles": {"calme": {}, "nerveux": {}}}})");
        dir->put("rewards.json", CONFIG);
        dir->put("strings.json", STRINGS);
        // The tables have to be on disk before this load, and the texts are then built from the
        // loaded content.
        content = ZVContent::load(dir->data.path);
        ui_text = ZVText(content.strings);
        ZVProfile::PATH = ZVProfile::FILE_NAME;
        ZVProfile::set_clock([] { return std::string(DAY); });
        ZVProfile::set_args({});
    }
    // The static members outlive the fixture, so without these resets a path or date set by one
    // test would reach the next.
    void TearDown() override {
        ZVProfile::PATH = ZVProfile::FILE_NAME;
        ZVProfile::set_clock({});
        ZVProfile::set_args({});
        dir.reset();
    }
    std::string file(const std::string& name) const { return dir->user.file(name); }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next load. Binary mode keeps the bytes as given, which the comparisons with
    // read() need.
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(file(name), std::ios::binary) << text;
    }
    // An absent or unreadable file gives a marker text, so it cannot be mistaken for an empty
    // file.
    std::string read(const std::string& name) const {
        return ZVFiles::read_text(file(name)).value_or("<none>");
    }
};
} // namespace

// --- runs ------------------------------------------------------------------------

TEST_F(Profile, RecordRunUnlocksTheNextAscension) {
    struct Row {
        int64_t unlocked, ascension;
        bool won, opened;
        int64_t unlocked_after, best_after;
    };
    // A win at or above the unlocked ascension opens one more, up to 6. It is a single step
    // whatever the ascension played: with 2 unlocked, a win at 3 gives 3, not 4. Only a win sets
    // best_cleared, which is -1 until then.
    const std::vector<Row> rows = {
        {0, 0, true, true, 1, 0},  {1, 0, true, false, 1, 0},   {0, 0, false, false, 0, -1},
        {6, 6, true, false, 6, 6}, {5, 6, true, true, 6, 6},    {2, 3, true, true, 3, 3},
        {2, 1, true, false, 2, 1}, {3, 5, false, false, 3, -1},
    };
    for (const Row& r : rows) {
        ZVProfile p(content);
        p.unlocked = r.unlocked;
        EXPECT_EQ(p.record_run(r.ascension, r.won, 7), r.opened) << r.unlocked << " " << r.ascension;
        EXPECT_EQ(p.unlocked, r.unlocked_after);
        EXPECT_EQ(p.best_cleared, r.best_after);
        EXPECT_EQ(p.runs_played, 1);
        EXPECT_EQ(p.runs_won, r.won ? 1 : 0);
        EXPECT_EQ(p.duels_won, 7);
        ZVProfile saved = ZVProfile::load_or_new(content);
        EXPECT_EQ(saved.unlocked, r.unlocked_after) << "saved in every case";
        EXPECT_EQ(saved.runs_played, 1);
    }
    ZVProfile twice(content);
    EXPECT_TRUE(twice.record_run(0, true, 3));
    EXPECT_FALSE(twice.record_run(0, true, 3)) << "a second win at 0 opens nothing";
    EXPECT_EQ(twice.unlocked, 1);
}

TEST_F(Profile, EdgeFromWonDuelsPerRun) {
    struct Row {
        int64_t runs, duels, edge;
    };
    // The edge depends on duels won per run: 0 below 7, 1 from 7, 2 from 11. So 13 over 2 runs
    // (6.5) gives 0, 14 gives 1, and 22 gives 2. A single run gives 0 however many duels it holds.
    const std::vector<Row> rows = {{0, 0, 0},  {1, 50, 0}, {2, 13, 0}, {2, 14, 1},    {3, 21, 1},
                                   {2, 21, 1}, {2, 22, 2}, {3, 33, 2}, {100, 1200, 2}};
    for (const Row& r : rows) {
        ZVProfile p(content);
        p.runs_played = r.runs;
        p.duels_won = r.duels;
        EXPECT_EQ(p.edge(), r.edge) << r.duels << " over " << r.runs;
    }
}

TEST_F(Profile, DifficultyNameAndSummary) {
    // Levels outside 0 to 6 take the name of the nearest end, so -4 reads as 0 and 9 as 6.
    const std::vector<std::pair<int64_t, const char*>> names = {
        {0, "Découverte"}, {3, "Redoutable"}, {6, "Légendaire"}, {-4, "Découverte"}, {9, "Légendaire"}};
    for (auto [level, name] : names) EXPECT_EQ(ZVProfile::difficulty_name(ui_text, level), name) << level;

    ZVProfile p(content);
    EXPECT_EQ(p.summary(ui_text), "Bienvenue");
    p.runs_played = 1;
    // French uses the singular for zero as well as for one, hence "0 victoire".
    EXPECT_EQ(p.summary(ui_text), "1 course, 0 victoire, 0 duel gagné");
    p.runs_played = 12;
    p.runs_won = 3;
    p.duels_won = 41;
    EXPECT_EQ(p.summary(ui_text), "12 courses, 3 victoires, 41 duels gagnés");
    ui_text.set_locale("en");
    EXPECT_EQ(p.summary(ui_text), "12 runs, 3 victoires, 41 duels gagnés")
        << "French where English has no text";
}

// --- loading and saving ------------------------------------------------------------

TEST_F(Profile, OlderFilesAreMigratedOnLoad) {
    // 3 runs won of 4, 25 duels: 300 + 10 + 500, plus both tiers of "vainqueur".
    const int64_t MIGRATED = 300 + 10 + 500 + 30 + 60;
    const std::string counters =
        R"("unlocked": 2, "runs_played": 4, "runs_won": 3, "duels_won": 25, "best_cleared": 1)";
    struct Row {
        std::string text;
        int64_t xp;
        bool migrated;
    };
    // The counters are converted when the rewards are no object, lack xp or stats, or hold zero xp
    // with empty stats. Either some xp or some stats beside the xp key shows that rewards are
    // already in use, and they are kept: zero xp with 4 goals stays at 0, and 450 stays at 450.
    const std::vector<Row> rows = {
        {"{" + counters + "}", MIGRATED, true},
        {"{" + counters + R"(, "rewards": {"xp": 0, "stats": {}, "daily": {}, "streak": {}}})", MIGRATED,
         true},
        {"{" + counters + R"(, "rewards": {"xp": 0}})", MIGRATED, true},
        {"{" + counters + R"(, "rewards": [1, 2]})", MIGRATED, true},
        {"{" + counters + R"(, "rewards": {"stats": {"goals": 4}}})", MIGRATED, true},
        {"{" + counters + R"(, "rewards": {"xp": 0, "stats": {"goals": 4}}})", 0, false},
        {"{" + counters + R"(, "rewards": {"xp": 450, "stats": {}}})", 450, false},
        {R"({"runs_played": 0, "rewards": {"xp": 0, "stats": {}}})", 0, false},
    };
    for (const Row& r : rows) {
        write(ZVProfile::FILE_NAME, r.text);
        ZVProfile p = ZVProfile::load_or_new(content);
        EXPECT_EQ(p.xp(), r.xp) << r.text;
        const J& stats = p.rewards["stats"];
        if (r.migrated) {
            // The stats are rebuilt from the counters alone, so the 4 goals of the row without xp
            // do not survive.
            EXPECT_EQ(stats,
                      (J{{"runs_played", 4}, {"runs_won", 3}, {"duels_won", 25}, {"ascensions_cleared", 2}}))
                << r.text;
            EXPECT_EQ(p.rewards["daily"], J::object());
            EXPECT_EQ(p.rewards["streak"], J::object());
        }
        EXPECT_EQ(read(ZVProfile::FILE_NAME), r.text) << "loading writes nothing";
    }
    // The migration is written at the next save and then kept as it is.
    write(ZVProfile::FILE_NAME, "{" + counters + "}");
    ZVProfile::load_or_new(content).save();
    // The saved file now has xp and stats, so this second load must not add the converted amount
    // again.
    EXPECT_EQ(ZVProfile::load_or_new(content).xp(), MIGRATED);
    EXPECT_TRUE(ZVProfile::load_or_new(content).owns("skin", "glacier"))
        << "experience from the counters buys items";
}

TEST_F(Profile, DamagedAndWrongTypedFilesGiveUsableProfiles) {
    // Some of these do not parse and others parse to something that is not an object; both must
    // give a new profile. The last text needs its explicit length, because its first byte is a NUL
    // that would otherwise end the string.
    const std::vector<std::string> texts = {
        "", "{", "[1, 2]", "null", "\"profil\"", "42", std::string("\x00\xff{", 3)};
    for (const std::string& text : texts) {
        write(ZVProfile::FILE_NAME, text);
        ZVProfile p = ZVProfile::load_or_new(content);
        EXPECT_EQ(p.to_json(), ZVProfile(content).to_json()) << text;
        EXPECT_EQ(read(ZVProfile::FILE_NAME), text) << "nothing is written on load";
    }
    fs::remove(file(ZVProfile::FILE_NAME));
    EXPECT_EQ(ZVProfile::load_or_new(content).to_json(), ZVProfile(content).to_json());
    EXPECT_FALSE(fs::exists(file(ZVProfile::FILE_NAME)));

    // Each value is repaired by itself: numbers are cut to whole ones and held in range (9 becomes
    // 6, 2.7 becomes 2, -3 becomes 0), a text in place of a number reads as 0, and a part of the
    // rewards that should be an object becomes an empty one. The valid "seen" object is kept
    // beside them.
    write(ZVProfile::FILE_NAME, R"({"unlocked": 9, "runs_played": "many", "runs_won": -3, "duels_won": 2.7,
        "best_cleared": 12, "locale": "de",
        "rewards": {"xp": 120.9, "stats": [3], "daily": "hier", "streak": 7, "seen": {"owned": 1}}})");
    ZVProfile p = ZVProfile::load_or_new(content);
    EXPECT_EQ(p.unlocked, 6);
    EXPECT_EQ(p.runs_played, 0);
    EXPECT_EQ(p.runs_won, 0);
    EXPECT_EQ(p.duels_won, 2);
    EXPECT_EQ(p.best_cleared, 6);
    EXPECT_EQ(p.locale, "de");
    EXPECT_EQ(p.rewards,
              parse(R"({"xp": 120, "stats": {}, "daily": {}, "streak": {}, "seen": {"owned": 1}})"));
    write(ZVProfile::FILE_NAME, R"({"unlocked": -2})");
    EXPECT_EQ(ZVProfile::load_or_new(content).unlocked, 0);

    // A damaged profile still records and saves.
    EXPECT_GT(p.record_rewards(J{{"xp", J{{"duel_won", 1}}}}).xp, 0);
    EXPECT_EQ(ZVProfile::load_or_new(content).xp(), p.xp());
}

TEST_F(Profile, SaveWritesPrettyJsonThatLoadsBack) {
    ZVProfile p(content);
    p.locale = "pt";
    // This raises the count inside the rewards only. The profile's own runs_played comes from
    // record_run, so the file must show 1 there and not 2.
    p.record_rewards(J{{"stats", J{{"runs_played", 1}}}});
    p.record_run(0, true, 9);
    std::string text = read(ZVProfile::FILE_NAME);
    // Searching backwards from position 0 can match only at the start, so this checks the order of
    // the first keys and the two-space indent.
    EXPECT_EQ(text.rfind("{\n  \"unlocked\": 1,\n  \"runs_played\": 1,", 0), 0u) << text;
    EXPECT_NE(text.find("\n  \"rewards\": {\n    \"xp\": 0,"), std::string::npos) << text;
    EXPECT_EQ(ZVProfile::load_or_new(content).to_json(), p.to_json());
    for (const auto& entry : fs::directory_iterator(dir->user.path))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
            << "no temporary file left";

    // Another path, relative to the user folder or absolute.
    ZVProfile::PATH = "autre/joueur.json";
    EXPECT_EQ(ZVProfile::path(), file("autre/joueur.json"));
    // The folder "autre" does not exist yet, so save has to create it.
    EXPECT_TRUE(p.save());
    ZVProfile::PATH = file("absolu.json");
    EXPECT_EQ(ZVProfile::path(), file("absolu.json"));
    EXPECT_TRUE(p.save());
    // Loading follows the same path as saving, so this reads the file at the absolute path.
    EXPECT_EQ(ZVProfile::load_or_new(content).runs_won, 1);
}

TEST_F(Profile, AFailedWriteWarnsAndKeepsTheOldFileAndTheMemory) {
    // A plain file stands where the path below needs a folder, so the write cannot succeed.
    write("bloc", "pas un dossier");
    write(ZVProfile::FILE_NAME, R"({"runs_played": 2, "rewards": {"xp": 40, "stats": {}}})");
    const std::string previous = read(ZVProfile::FILE_NAME);

    // The profile is loaded before the path moves, so it starts from the 40 xp of the good file.
    ZVProfile p = ZVProfile::load_or_new(content);
    ZVProfile::PATH = file("bloc/profile.json");
    // A run won gives 100 and the first win of the day 50, so 40 becomes 190 in memory although
    // nothing reaches the disk.
    const ZVRewardsReport report = p.record_rewards(J{{"xp", J{{"run_won", 1}}}});
    EXPECT_EQ(report.xp, 150);
    EXPECT_EQ(p.xp(), 190) << "the profile in memory keeps the change";
    EXPECT_NE(dir->warnings().find("Profil non enregistré : " + file("bloc/profile.json")), std::string::npos)
        << dir->warnings();
    EXPECT_EQ(read("bloc"), "pas un dossier");
    EXPECT_FALSE(p.save());

    // A folder in the way of the file itself: it and what it holds stay.
    fs::create_directories(file("dossier.json"));
    write("dossier.json/dedans", "x");
    ZVProfile::PATH = file("dossier.json");
    EXPECT_FALSE(p.save());
    EXPECT_EQ(read("dossier.json/dedans"), "x");

    ZVProfile::PATH = ZVProfile::FILE_NAME;
    EXPECT_EQ(read(ZVProfile::FILE_NAME), previous) << "the last good file is untouched";
    EXPECT_EQ(ZVProfile::load_or_new(content).xp(), 40);
}

// --- items -------------------------------------------------------------------------

TEST_F(Profile, AllOpenFromTheCommandLine) {
    struct Row {
        std::vector<std::string> args;
        bool open;
    };
    // The option must match exactly but may stand anywhere, even after a bare "--"; a missing dash
    // or an added value does not count.
    const std::vector<Row> rows = {
        {{}, false},
        {{"zelvorant"}, false},
        {{"zelvorant", "--tout-ouvert"}, true},
        {{"zelvorant", "--online", "--", "--tout-ouvert"}, true},
        {{"zelvorant", "tout-ouvert"}, false},
        {{"zelvorant", "--tout-ouvert=1"}, false},
    };
    for (const Row& r : rows) {
        ZVProfile::set_args(r.args);
        EXPECT_EQ(ZVProfile::all_open(), r.open) << (r.args.empty() ? "" : r.args.back());
    }

    ZVProfile p(content);
    ZVProfile::set_args({"zelvorant", "--tout-ouvert"});
    for (const auto& [kind, ids] : content.reward_catalog)
        for (const std::string& id : ids) EXPECT_TRUE(p.owns(kind, id)) << kind << " " << id;
    // The count for one kind includes what the option opens, while the total, the level and the
    // reward context still count only what was earned. An unknown kind counts 0.
    EXPECT_EQ(p.owned_count("skin"), 3);
    EXPECT_EQ(p.owned_count("music"), 2);
    EXPECT_EQ(p.owned_count("hat"), 0);
    EXPECT_EQ(p.owned_total(), 1) << "only the starter is earned";
    EXPECT_EQ(p.level_info().level, 1);
    EXPECT_EQ(p.reward_context().owned, 1);

    // Without the option the same object owns only its starter again, so opening everything left
    // no mark on the profile.
    ZVProfile::set_args({"zelvorant"});
    EXPECT_TRUE(p.owns("skin", "neon"));
    EXPECT_FALSE(p.owns("skin", "glacier"));
    EXPECT_EQ(p.owned_count("skin"), 1);
    EXPECT_EQ(p.owned_count("trail"), 0);
}

TEST_F(Profile, AllOpenFileCountsInDevelopmentBuildsOnly) {
    write(ZVProfile::ALL_OPEN_FILE, "");
    // Setting the arguments also forgets the earlier answer about the file, so it has to come
    // after the file is written. The answer is then kept, which is why removing the file changes
    // nothing until the arguments are set again.
    ZVProfile::set_args({"zelvorant"});
    EXPECT_EQ(ZVProfile::all_open(), ZVProfile::DEVELOPMENT_BUILD);
    fs::remove(file(ZVProfile::ALL_OPEN_FILE));
    EXPECT_EQ(ZVProfile::all_open(), ZVProfile::DEVELOPMENT_BUILD) << "the file is looked at once";
    ZVProfile::set_args({"zelvorant"});
    EXPECT_FALSE(ZVProfile::all_open());
}

TEST_F(Profile, RecordRewardsSavesAndRefreshesOwnership) {
    ZVProfile p(content);
    EXPECT_FALSE(p.owns("skin", "glacier"));
    EXPECT_EQ(p.owned_total(), 1);
    // Three duels at 20 and the 50 for the first win make 110 xp. Each level costs 100, so this is
    // level 2 with 10 towards the next, and level 2 gives the first track item, glacier.
    const ZVRewardsReport report = p.record_rewards(J{{"xp", J{{"duel_won", 3}}}});
    EXPECT_EQ(report.xp_lines, (std::vector<ZVXpLine>{{"duel_won", 60}, {"first_win_of_day", 50}}));
    EXPECT_EQ(report.unlocks, (std::vector<ZVRewardItem>{{"skin", "glacier"}}));
    EXPECT_TRUE(p.owns("skin", "glacier"));
    EXPECT_EQ(p.owned_total(), 2);
    EXPECT_EQ(p.rewards["daily"]["date"], DAY) << "today comes from the clock";

    ZVProfile saved = ZVProfile::load_or_new(content);
    EXPECT_EQ(saved.xp(), 110);
    EXPECT_EQ(saved.level_info(), (ZVLevelInfo{2, 10, 100, false}));

    // Three runs won: both tiers, the exclusive, and more track items.
    for (int i = 0; i < 3; ++i) p.record_rewards(J{{"stats", J{{"runs_won", 1}}}});
    // The stats alone give no run xp, but the two tiers add 30 and 60 to the 110, which makes 200
    // and level 3. The four items are then neon, glacier, the next track item and comete.
    EXPECT_TRUE(p.owns("trail", "comete"));
    EXPECT_EQ(p.reward_context(), (ZVRewardContext{3, 200, 4, 1, 2}));
    // The form stored with each duel.
    EXPECT_EQ(p.reward_context().to_json().dump(),
              R"({"rank":3,"xp":200,"owned":4,"streak":1,"achievements":2})");
}

// --- quests, news and streak --------------------------------------------------------

TEST_F(Profile, TodaysQuests) {
    ZVProfile p(content);
    // The stats are edited directly here, so the test itself has to report the change and save;
    // record_rewards does both on its own.
    p.rewards["stats"] = J{{"goals", 30}};
    p.rewards_changed();
    p.save();
    const std::string before = read(ZVProfile::FILE_NAME);

    // An id that is not found gives an empty status, so the comparison fails with a readable
    // message instead of stopping the test.
    auto by_id = [](const std::vector<ZVQuestStatus>& quests, const std::string& id) {
        for (const ZVQuestStatus& q : quests)
            if (q.id == id) return q;
        return ZVQuestStatus{};
    };
    // The pool holds as many quests as a day takes, so both are present whatever the draw. Asking
    // for them starts the day and stores the current totals as its base: 30 goals already scored
    // count as 0 out of 3.
    std::vector<ZVQuestStatus> quests = p.todays_quests();
    ASSERT_EQ(quests.size(), 2u);
    EXPECT_EQ(by_id(quests, "q_goals"), (ZVQuestStatus{"q_goals", 3, 0, false}));
    EXPECT_EQ(read(ZVProfile::FILE_NAME), before) << "starting the day is not saved by itself";
    EXPECT_EQ(p.rewards["daily"]["base"]["goals"], 30);

    // Progress is the total less the base, so 32 goals less 30 gives 2, while 5 duels are cut to
    // the target of 2.
    p.record_rewards(J{{"stats", J{{"goals", 2}, {"duels_won", 5}}}});
    quests = p.todays_quests();
    EXPECT_EQ(by_id(quests, "q_goals"), (ZVQuestStatus{"q_goals", 3, 2, false}));
    EXPECT_EQ(by_id(quests, "q_duels"), (ZVQuestStatus{"q_duels", 2, 2, true}))
        << "progress stops at the target";

    // A new date takes a new base from the current totals, so the finished quest starts again from
    // 0.
    quests = p.todays_quests("2026-12-31");
    EXPECT_EQ(by_id(quests, "q_duels").progress, 0);
    EXPECT_FALSE(by_id(quests, "q_duels").done);
}

TEST_F(Profile, RewardsNewsUntilThePageIsSeen) {
    ZVProfile p(content);
    EXPECT_TRUE(p.rewards_news()) << "never seen, and a starter is owned";
    p.mark_rewards_seen();
    EXPECT_FALSE(p.rewards_news());
    // No day has been started yet, so the date is empty and no quest is counted.
    EXPECT_EQ(ZVProfile::load_or_new(content).rewards["seen"],
              (J{{"owned", 1}, {"date", ""}, {"quests", 0}}));

    // Three goals finish q_goals. Its 5 xp are far from a level, so the number of items stays at 1
    // and the news can come only from the quest.
    p.record_rewards(J{{"stats", J{{"goals", 3}}}});
    EXPECT_TRUE(p.rewards_news()) << "a quest claimed today";
    p.mark_rewards_seen();
    EXPECT_FALSE(p.rewards_news());
    EXPECT_EQ(p.rewards["seen"], (J{{"owned", 1}, {"date", DAY}, {"quests", 1}}));

    p.record_rewards(J{{"stats", J{{"duels_won", 2}}}});
    EXPECT_TRUE(p.rewards_news()) << "one more quest than seen";
    p.mark_rewards_seen();
    // The 150 xp of the first win pass the 100 of level 2, which brings a track item.
    p.record_rewards(J{{"xp", J{{"run_won", 1}}}});
    EXPECT_TRUE(p.rewards_news()) << "a new item";
    p.mark_rewards_seen();

    // Yesterday's claims seen yesterday, then today's first claim.
    p.record_rewards(J{{"stats", J{{"goals", 3}}}}, "2026-12-31");
    // The new day has one claim where the last visit saw two, and no item is new. Comparing the
    // counts alone would miss it, so the date has to be compared as well.
    EXPECT_TRUE(p.rewards_news());
    p.mark_rewards_seen();
    EXPECT_FALSE(ZVProfile::load_or_new(content).rewards_news());
}

TEST_F(Profile, StreakReadsZeroOnceBrokenButKeepsTheCountUntilTheNextActivity) {
    ZVProfile p(content);
    EXPECT_EQ(p.streak(), 0);
    // An empty report still counts as activity for its day, so these two calls make a streak of 2.
    p.record_rewards(J::object(), "2026-12-28");
    p.record_rewards(J::object(), "2026-12-29");
    struct Row {
        const char* today;
        int64_t streak;
    };
    // The streak holds on the day of the last activity and on the next one, then reads 0 from the
    // second day after it. Reading it does not change the stored count.
    const std::vector<Row> rows = {
        {"2026-12-29", 2}, {"2026-12-30", 2}, {"2026-12-31", 0}, {"2027-03-01", 0}};
    for (const Row& r : rows) EXPECT_EQ(p.streak(r.today), r.streak) << r.today;
    EXPECT_EQ(p.streak(), 2) << "the clock's today is the 30th";
    EXPECT_EQ(ZVProfile::load_or_new(content).rewards["streak"]["count"], 2);

    // The 30th follows the 29th directly, so the count goes on to 3 even though it was read as 0
    // for later dates above.
    p.record_rewards(J::object(), "2026-12-30");
    EXPECT_EQ(p.streak("2026-12-31"), 3);
    p.record_rewards(J::object(), "2027-01-02");
    // Two days without activity lie between the 30th and this date, so the count starts again at
    // 1, while best_streak keeps the 3.
    EXPECT_EQ(p.streak("2027-01-02"), 1);
    EXPECT_EQ(p.rewards["stats"]["best_streak"], 3);
    // The clock still says the 30th, which is before the last activity, and the streak must not
    // read as broken for that.
    EXPECT_EQ(p.reward_context().streak, 1);
}
