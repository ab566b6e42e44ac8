/*
 * Checks how the default tuning is read from the packaged data folder: usable named fields replace
 * the built-in values and the rest stay as they were. ZVDataDirCase swaps the folder and captures
 * warnings, and whole tunings are compared through to_array.
 */
#include <gtest/gtest.h>

#include "run/zv_tuning_file.hpp"
#include "zv_run_fixtures.hpp"

TEST(TuningFile, PackagedTableTurnsOnSpinBanksAndServeSpread) {
    ZVTuning t = ZVTuningFile::load_default();
    ZVTuning d;
    EXPECT_GT(t.spin_transfer, 0.0);
    EXPECT_GT(t.spin_force, 0.0);
    EXPECT_GT(t.spin_bank, 0.0);
    EXPECT_GT(t.serve_spread, 0.0);
    ZVTuning clamped = t;
    clamped.sanitize();
    EXPECT_EQ(clamped.to_array(), t.to_array()) << "the shipped values sit inside their ranges";
    EXPECT_EQ(t.goals_to_win, d.goals_to_win);
}

TEST(TuningFile, NamedFieldsOverrideAndTheRestKeepDefaults) {
    ZVDataDirCase dir;
    dir.put("tuning_default", R"({"goals_to_win": 5.9, "half_w": 0.7, "spin_force": "fort", "unknown": 3,
                                  "sudden_death_at": 4, "pulse_gain": true})");
    ZVTuning t = ZVTuningFile::load_default();
    ZVTuning expected;
    // 5.9 loses its fraction and becomes 5, while text or true in a number field and an unknown
    // name are ignored without a warning.
    expected.goals_to_win = 5;
    expected.half_w = 0.7;
    expected.sudden_death_at = 4;
    EXPECT_EQ(t.to_array(), expected.to_array());
    EXPECT_EQ(dir.warnings(), "");
}

TEST(TuningFile, IsReadAfreshOnEveryCall) {
    ZVDataDirCase dir;
    dir.put("tuning_default", R"({"serve_speed": 1.2})");
    EXPECT_EQ(ZVTuningFile::load_default().serve_speed, 1.2);
    // Rewriting the file under the same path would expose a value cached by the first call.
    dir.put("tuning_default", R"({"serve_speed": 1.4})");
    EXPECT_EQ(ZVTuningFile::load_default().serve_speed, 1.4);
}

TEST(TuningFile, MissingGivesDefaultsQuietlyAndDamagedWarns) {
    {
        ZVDataDirCase dir;
        EXPECT_EQ(ZVTuningFile::load_default().to_array(), ZVTuning().to_array());
        EXPECT_EQ(dir.warnings(), "");
    }
    for (const char* bad : {"[0.6, 1.1]", "{\"half_w\": ", ""}) {
        // A new folder per round keeps an earlier warning from satisfying the search.
        ZVDataDirCase dir;
        dir.put("tuning_default", bad);
        EXPECT_EQ(ZVTuningFile::load_default().to_array(), ZVTuning().to_array()) << bad;
        EXPECT_NE(dir.warnings().find(dir.data.file("tuning_default")), std::string::npos) << bad;
    }
}
