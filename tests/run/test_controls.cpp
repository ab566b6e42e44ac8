/*
 * Checks how the control settings are read from a JSON record: absent or mistyped fields take
 * their defaults, and some numbers are held within limits. Files that are missing or unreadable
 * give the defaults and one warning. Other tests check that a changed file is seen by the next
 * load, and that the packaged record agrees with the defaults in the code. Comparisons go through
 * expect_same(), which names the failing case by its label.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "base/zv_json.hpp"
#include "base/zv_paths.hpp"
#include "run/zv_controls.hpp"
#include "zv_run_fixtures.hpp"

namespace {
// EXPECT rather than ASSERT lets one run report all the fields that differ. A field added to the
// controls has to be added here too, or its value goes unchecked.
void expect_same(const ZVControls& got, const ZVControls& want, const std::string& label) {
    EXPECT_DOUBLE_EQ(got.mouse_sensitivity, want.mouse_sensitivity) << label;
    EXPECT_DOUBLE_EQ(got.camera_pitch_deg, want.camera_pitch_deg) << label;
    EXPECT_DOUBLE_EQ(got.camera_margin, want.camera_margin) << label;
    EXPECT_DOUBLE_EQ(got.touch_offset_px, want.touch_offset_px) << label;
    EXPECT_DOUBLE_EQ(got.stick_speed, want.stick_speed) << label;
    EXPECT_EQ(got.vsync, want.vsync) << label;
}

// The edit starts from the defaults, so a row states just what its JSON should change. The
// parameter is a plain function pointer, which accepts a lambda as long as it captures nothing.
ZVControls with(void (*edit)(ZVControls&)) {
    ZVControls c;
    edit(c);
    return c;
}
} // namespace

TEST(Controls, FieldsAreReadWithDefaultsAndClamped) {
    struct Row {
        const char* json;
        ZVControls want;
    };
    const Row rows[] = {
        {"{}", ZVControls()},
        {R"({"mouse_sensitivity": 0.004, "camera_pitch_deg": 70, "camera_margin": 0.1, "touch_offset_px": 120,
             "stick_speed": 2.5, "vsync": false})",
         with([](ZVControls& c) {
             c.mouse_sensitivity = 0.004, c.camera_pitch_deg = 70, c.camera_margin = 0.1;
             c.touch_offset_px = 120, c.stick_speed = 2.5, c.vsync = false;
         })},
        // Ranged fields stop at their limits; the unranged ones keep any number.
        {R"({"mouse_sensitivity": 1, "camera_pitch_deg": 10, "camera_margin": -0.5, "touch_offset_px": -40,
             "stick_speed": 40})",
         with([](ZVControls& c) {
             // Together with the next row this pins both ends of each range: sensitivity 0.0005 to
             // 0.02, pitch 25 to 89 degrees, margin 0 to 0.3. The offset of -40 and the speed of
             // 40 come through unchanged.
             c.mouse_sensitivity = 0.02, c.camera_pitch_deg = 25, c.camera_margin = 0;
             c.touch_offset_px = -40, c.stick_speed = 40;
         })},
        {R"({"mouse_sensitivity": 0, "camera_pitch_deg": 120, "camera_margin": 0.9})",
         with([](ZVControls& c) {
             c.mouse_sensitivity = 0.0005, c.camera_pitch_deg = 89, c.camera_margin = 0.3;
         })},
        // Null, text, booleans and containers are no numbers; numbers are no booleans.
        {R"({"mouse_sensitivity": null, "camera_pitch_deg": "NaN", "camera_margin": true, "touch_offset_px": [1],
             "stick_speed": {"v": 1}, "vsync": 0})",
         ZVControls()},
        {R"({"vsync": "false", "stick_speed": "2"})", ZVControls()},
        {R"({"unknown": 3, "vsync": false})", with([](ZVControls& c) { c.vsync = false; })},
    };
    for (const Row& r : rows) {
        std::optional<ZVControls> got = ZVControls::parse(r.json);
        // An object parses even when all its fields are unusable; the fields fall back one by one
        // and do not reject the record.
        ASSERT_TRUE(got) << r.json;
        expect_same(*got, r.want, r.json);
    }
}

TEST(Controls, ABadFileGivesTheDefaultsAndOneWarning) {
    struct Row {
        const char* content; // nullptr: no file
        const char* warning;
    };
    // An empty file counts as unreadable, not as missing. The last two contents are valid JSON but
    // not objects, and get the same warning as the truncated one.
    const Row rows[] = {
        {nullptr, "Fichier des contrôles introuvable : "},
        {"", "Fichier des contrôles illisible : "},
        {"{\"vsync\": false", "Fichier des contrôles illisible : "},
        {"[{\"vsync\": false}]", "Fichier des contrôles illisible : "},
        {"0.5", "Fichier des contrôles illisible : "},
    };
    for (const Row& r : rows) {
        // A new folder for each row also starts a new log, so a warning from an earlier row cannot
        // satisfy this one.
        ZVDataDirCase dir;
        if (r.content) dir.put(ZVControls::FILE_NAME, r.content);
        expect_same(ZVControls::load_default(), ZVControls(), r.content ? r.content : "(none)");
        std::string line = std::string(r.warning) + ZVControls::path();
        EXPECT_NE(dir.warnings().find(line), std::string::npos) << dir.warnings();
        // The first and the last occurrence coincide, so the line was logged once.
        EXPECT_EQ(dir.warnings().find(line), dir.warnings().rfind(line)) << "one warning";
    }
}

// The client polls the stamp and loads again when it moves: nothing may be cached.
TEST(Controls, EveryLoadReadsTheFileAfresh) {
    ZVDataDirCase dir;
    EXPECT_EQ(ZVControls::stamp(), 0) << "unknown without a file";
    dir.put(ZVControls::FILE_NAME, R"({"stick_speed": 1.2})");
    // The file is dated an hour back so that the next write gets a clearly later stamp. Two writes
    // in quick succession could otherwise carry the same time on a file system with coarse
    // timestamps.
    std::filesystem::last_write_time(ZVControls::path(),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    long long before = ZVControls::stamp();
    EXPECT_GT(before, 0);
    EXPECT_DOUBLE_EQ(ZVControls::load_default().stick_speed, 1.2);

    dir.put(ZVControls::FILE_NAME, R"({"stick_speed": 3.4, "vsync": false})");
    EXPECT_GT(ZVControls::stamp(), before);
    ZVControls now = ZVControls::load_default();
    EXPECT_DOUBLE_EQ(now.stick_speed, 3.4);
    EXPECT_FALSE(now.vsync);
    EXPECT_EQ(dir.warnings(), "");
}

TEST(Controls, PackagedRecordHoldsEveryKeyAtItsDefault) {
    std::string path = ZVPaths::data_file(ZVControls::FILE_NAME);
    std::optional<ZVJson> doc = ZVJsonIO::read_file(path);
    ASSERT_TRUE(doc && doc->is_object()) << path;
    std::set<std::string> keys;
    for (const auto& item : doc->items()) keys.insert(item.key());
    // The keys are checked apart from the values because a missing key would load as its default
    // and go unnoticed below. A new setting therefore needs a line in the packaged file and in
    // this list.
    EXPECT_EQ(keys, (std::set<std::string>{"mouse_sensitivity", "camera_pitch_deg", "camera_margin",
                                           "touch_offset_px", "stick_speed", "vsync"}));
    // A default changed in the code must be changed in the packaged file as well, or this
    // comparison fails.
    expect_same(ZVControls::load_default(), ZVControls(), path);
}
