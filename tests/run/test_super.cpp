/*
 * Checks the table of supers from its JSON file to a running state. Tests read it through a
 * ZVContent and the ZVSuper functions, which address a super by its index in the file. The fixture
 * starts from the packaged data; tests that need other data write a supers.json into a
 * ZVDataDirCase and load the content again from there. The table is also handed to
 * ZVState::create, which lets the last test follow an empty one into ZVSim.
 */
#include <gtest/gtest.h>

#include "zv_glyph_ids.hpp"

#include <algorithm>
#include <set>

#include "base/zv_paths.hpp"
#include "run/zv_content.hpp"
#include "run/zv_super.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"
#include "zv_run_fixtures.hpp"

namespace {
const std::set<std::string>& GLYPHS = zv_glyph_ids();

class SuperTable : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so a test may replace this content without
    // affecting the next one.
    ZVContent content = ZVContent::load();
};

} // namespace

TEST_F(SuperTable, PackagedTableKeepsTheFileOrder) {
    auto text = ZVFiles::read_text(ZVPaths::data_file("supers.json"));
    ASSERT_TRUE(text);
    std::vector<std::string> ids = ZVSuper::ids(content);
    ASSERT_GE(ids.size(), 8u);
    size_t last = 0;
    for (const auto& id : ids) {
        // The pattern holds the quotes, colon and brace, so an id that also appears as a plain
        // value is not mistaken for the entry. It depends on this exact spacing in the file.
        size_t at = text->find("\"" + id + "\": {");
        ASSERT_NE(at, std::string::npos) << id;
        EXPECT_GT(at, last) << id;
        last = at;
    }
}

TEST_F(SuperTable, PackagedSupersAreDistinctAndComplete) {
    // Gathers each field that some super sets to a non-zero value. Names come from ideas alone, so
    // equal sizes at the end mean that no idea is left unused.
    std::set<std::string> used;
    const std::vector<std::string> ideas = {"curve",    "accel", "ghost", "counter", "knock",    "lock",
                                            "ricochet", "slow",  "aim",   "hidden",  "rail_gain"};
    for (int i = 0; i < ZVSuper::count(content); ++i) {
        ZVOrderedJson entry = ZVSuper::of(content, i);
        EXPECT_TRUE(entry["title"].is_string()) << ZVSuper::name_of(content, i);
        EXPECT_EQ(GLYPHS.count(ZVSuper::glyph_of(content, i)), 1u) << ZVSuper::glyph_of(content, i);
        // The default lies outside the accepted range, so a super without an appeal fails here.
        double appeal = ZVSuper::value(content, i, "appeal", -1.0);
        EXPECT_GT(appeal, 0.0);
        EXPECT_LE(appeal, 1.0);
        // Both defaults are 2.0: a super with neither field passes, while one with a speed of 2.5
        // and no cap fails.
        EXPECT_LE(ZVSuper::value(content, i, "speed", 2.0), ZVSuper::value(content, i, "cap", 2.0) + 1e-9)
            << "a launch faster than its cap is clamped at once: " << ZVSuper::name_of(content, i);
        for (const auto& f : ideas)
            if (ZVSuper::value(content, i, f, 0.0) != 0.0) used.insert(f);
        if (ZVSuper::value(content, i, "flips", 0.0) > 0.0) {
            EXPECT_NE(ZVSuper::value(content, i, "curve", 0.0), 0.0);
        }
        if (ZVSuper::value(content, i, "brake", 0.0) > 0.0) {
            EXPECT_NE(ZVSuper::value(content, i, "accel", 0.0), 0.0);
        }
    }
    EXPECT_EQ(used.size(), ideas.size());
}

TEST_F(SuperTable, AStateCreatedWithTheContentsTablePlaysWithIt) {
    ZVState s = ZVState::create(1, content.supers);
    // Compares the pointers: the state shares the content's table.
    EXPECT_EQ(s.supers, content.supers);
    EXPECT_EQ(s.super_count(), ZVSuper::count(content));
    EXPECT_EQ(s.super_name(0), ZVSuper::name_of(content, 0));
    // A null table is an empty one, never another state's.
    ZVState none = ZVState::create(1, std::shared_ptr<const ZVSuperTable>());
    ASSERT_NE(none.supers, nullptr);
    EXPECT_EQ(none.super_count(), 0);
}

TEST_F(SuperTable, FieldValuesReadNumbersAndBooleansOnly) {
    ZVDataDirCase dir;
    // The ids are deliberately out of alphabetical order, so a table that sorted them would fail.
    // "c" is not an object but still takes index 2, with no fields.
    dir.put("supers.json", R"({"b": {"ticks": 30, "lock": true, "ghost": false, "curve": "fort",
                                "glyph": "bolt", "title": "Bé", "aim": null, "slow": [1]},
                               "a": {"speed": 1.5}, "c": 7})");
    content = ZVContent::load(dir.data.path);
    ASSERT_EQ(ZVSuper::ids(content), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(ZVSuper::value(content, 0, "ticks", 90), 30.0);
    EXPECT_EQ(ZVSuper::value(content, 0, "lock", 0), 1.0);
    // False is a value of 0, not a missing field, so the default of 5 is not used.
    EXPECT_EQ(ZVSuper::value(content, 0, "ghost", 5), 0.0);
    EXPECT_EQ(ZVSuper::value(content, 0, "curve", 5), 5.0);
    EXPECT_EQ(ZVSuper::value(content, 0, "aim", 5), 5.0);
    EXPECT_EQ(ZVSuper::value(content, 0, "slow", 5), 5.0);
    EXPECT_EQ(ZVSuper::value(content, 0, "title", 5), 5.0);
    EXPECT_EQ(ZVSuper::value(content, 1, "ticks", 90), 90.0);
    EXPECT_EQ(ZVSuper::value(content, -4, "ticks", 0), 30.0); // clamped to the first
    EXPECT_EQ(ZVSuper::value(content, 99, "speed", 0), 0.0);  // clamped to the last: "c" has no fields
    EXPECT_EQ(ZVSuper::name_of(content, 99), "c");
    EXPECT_EQ(ZVSuper::glyph_of(content, 0), "bolt");
    EXPECT_EQ(ZVSuper::glyph_of(content, 1), "gamble");
    EXPECT_EQ(ZVSuper::title_field(content, 0), "Bé");
    EXPECT_EQ(ZVSuper::title_field(content, 1), "a");
    EXPECT_EQ(ZVSuper::desc_key(content, 1), "super.a.desc");
    EXPECT_TRUE(ZVSuper::of(content, 2).empty());
    EXPECT_EQ(lines_naming(dir.warnings(), "supers.json"), "");
}

TEST_F(SuperTable, MissingOrUnreadableFilesLeaveAnEmptyTableAndWarnOnce) {
    struct Case {
        const char* content; // nullptr: no file
        const char* warning;
    };
    // No file, valid JSON whose root is not an object, and JSON cut short. The last two share one
    // warning.
    for (Case c : {Case{nullptr, "Fichier des supers introuvable : "},
                   Case{"[1, 2]", "Fichier des supers illisible : "},
                   Case{"{\"a\": ", "Fichier des supers illisible : "}}) {
        ZVDataDirCase dir;
        if (c.content) dir.put("supers.json", c.content);
        content = ZVContent::load(dir.data.path);
        EXPECT_EQ(ZVSuper::count(content), 0);
        EXPECT_EQ(ZVSuper::name_of(content, 0), "");
        EXPECT_EQ(ZVSuper::glyph_of(content, 0), "gamble");
        EXPECT_EQ(ZVSuper::value(content, 0, "ticks", 90), 90.0);
        std::string expected = std::string(c.warning) + dir.data.file("supers.json") + "\n";
        // Comparing the whole filtered output, not searching in it, is what proves that the
        // warning appears once.
        EXPECT_EQ(lines_naming(dir.warnings(), "supers.json"), expected) << dir.warnings();

        // Every match then draws kind 0 without touching the generator, and a
        // super still launches with the default speed and duration.
        ZVState s = ZVState::create(12, content.supers);
        EXPECT_EQ(s.super_count(), 0);
        int64_t start = s.rng.state;
        // Sets up a launch for settle_gauges to carry out; the default span and speed are checked
        // on its result.
        s.charges[0] = 1.0;
        s.hit_drives[0] = 1.0;
        s.puck_vy = 1.0;
        ZVSim::fill_super_queue(s);
        ZVSim::settle_gauges(s);
        EXPECT_EQ(s.rng.state, start);
        EXPECT_EQ(s.super_next, 0);
        EXPECT_EQ(s.super_span, ZVConfig::SUPER_FAST_TICKS);
        EXPECT_EQ(s.super_vy, ZVConfig::SUPER_SPEED_MULT);
    }
}
