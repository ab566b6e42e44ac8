/*
 * Tests the player's options from disk to use: defaults, loading, saving, resetting, and the
 * values handed to sound, display and interface. Loading starts from defaults taken from the
 * controls and corrects each stored value by itself, and saving writes every key in a fixed order.
 * The other tests follow what is worked out at start-up, namely owned cosmetics, language, text
 * scale and quality level. Some of these calls also change the options object or rewrite its file,
 * so the tests check the object and the file as well as the returned value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "base/zv_files.hpp"
#include "base/zv_json.hpp"
#include "base/zv_paths.hpp"
#include "run/zv_font_choice.hpp"
#include "run/zv_options.hpp"
#include "run/zv_text.hpp"
#include "zv_run_fixtures.hpp"

namespace {
// Every test leaves the default options path.
class Options : public ::testing::Test {
protected:
    ZVDataDirCase dir;
    // PATH is static and outlives the fixture, so a target set by one test would otherwise carry
    // over into the next.
    void TearDown() override { ZVOptions::PATH.clear(); }
    // A font table with a font that allows at most 1.15.
    static ZVStyleTable fonts() {
        return ZVStyleTable::from_text(R"({"chakra": {"res": "fonts/A.ttf"},
                                           "wide": {"res": "fonts/W.ttf", "max_text_scale": 1.15}})");
    }
    // A missing file gives the text (none), so a failed comparison shows plainly that nothing was
    // written.
    static std::string file_text() { return ZVFiles::read_text(ZVOptions::path()).value_or("(none)"); }
    static void put_options(const std::string& text) {
        // A failed assertion in a helper returns only from the helper; the calling test is marked
        // as failed but goes on.
        ASSERT_TRUE(ZVFiles::write_atomic(ZVOptions::path(), text));
    }
};

ZVControls odd_controls() {
    ZVControls c;
    c.vsync = false;
    c.camera_pitch_deg = 40.0;
    c.mouse_sensitivity = 0.005;
    c.touch_offset_px = 30.0;
    // There is no option key for this one, so it must not appear in the options built from these
    // controls. The other four values are carried over.
    c.stick_speed = 3.0;
    return c;
}

const char* const KEYS_IN_ORDER[] = {"locale",
                                     "volume_master",
                                     "volume_music",
                                     "volume_sfx",
                                     "volume_voice",
                                     "fullscreen",
                                     "vsync",
                                     "msaa",
                                     "quality",
                                     "skin",
                                     "impact_style",
                                     "font_style",
                                     "trail_style",
                                     "music_style",
                                     "light_pulse",
                                     "small_speakers",
                                     "text_scale",
                                     "send_replays",
                                     "show_fps",
                                     "portrait",
                                     "camera_pitch",
                                     "mouse_sensitivity",
                                     "touch_offset",
                                     "vibration",
                                     "commentator_mood",
                                     "web_base",
                                     "web_ca"};

// Every option set away from its default.
ZVOptions changed_everywhere() {
    ZVOptions o;
    o.locale = "de";
    o.volume_master = 0.1, o.volume_music = 0.2, o.volume_sfx = 0.3, o.volume_voice = 0.4;
    o.fullscreen = true, o.vsync = false, o.msaa = 2, o.quality = 0;
    o.skin = "glace", o.impact_style = "eclat", o.font_style = "wide", o.trail_style = "comete";
    o.music_style = "synth", o.light_pulse = 0.5, o.small_speakers = true, o.text_scale = 1.15;
    o.send_replays = false, o.show_fps = true, o.portrait = true, o.camera_pitch = 80.0;
    o.mouse_sensitivity = 0.01, o.touch_offset = 150.0, o.vibration = false, o.commentator_mood = false;
    o.web_base = "https://dist.example.org", o.web_ca = "/etc/ssl/zv.pem";
    return o;
}
} // namespace

// --- defaults and loading ----------------------------------------------------------

TEST_F(Options, DefaultsTakeFourValuesFromTheControls) {
    ZVOptions o = ZVOptions::from_controls(odd_controls());
    // Starts from plain defaults and replaces just the four values that come from the controls, so
    // a fifth one leaking through would make the two documents differ.
    ZVOrderedJson want = ZVOptions().to_json();
    want["vsync"] = false, want["camera_pitch"] = 40.0, want["mouse_sensitivity"] = 0.005;
    want["touch_offset"] = 30.0;
    EXPECT_EQ(o.to_json(), want);
    EXPECT_EQ(ZVOptions().to_json(), ZVOptions::from_controls(ZVControls()).to_json());
    EXPECT_EQ(ZVOptions().locale, "");
    EXPECT_EQ(ZVOptions().quality, ZVOptions::QUALITY_AUTO);
}

TEST_F(Options, LoadingClampsAndKeepsDefaultsForBadValues) {
    struct Row {
        const char* key;
        const char* stored; // JSON text
        const char* loaded; // JSON text
    };
    // Numbers out of range move to the nearest limit, so quality 7 becomes 2 and -4 becomes -1,
    // and a fraction is cut, so 1.9 becomes 1. A value of the wrong type is dropped for the
    // default: touch_offset "far" gives the 30.0 of the controls, and vsync 1 gives their false
    // because a number is not accepted as a boolean.
    const Row rows[] = {
        {"text_scale", "3", "1.35"},
        {"text_scale", "0.5", "0.85"},
        {"text_scale", "1.15", "1.15"},
        {"camera_pitch", "10", "25.0"},
        {"camera_pitch", "95.5", "89.0"},
        {"quality", "7", "2"},
        {"quality", "-4", "-1"},
        {"quality", "1", "1"},
        {"quality", "1.9", "1"},
        {"quality", "\"high\"", "-1"},
        {"msaa", "3", "2"},
        {"msaa", "-1", "0"},
        {"msaa", "null", "1"},
        {"volume_master", "null", "0.8"},
        {"volume_music", "\"NaN\"", "0.7"},
        {"volume_sfx", "-0.5", "0.0"},
        {"volume_voice", "12", "1.0"},
        {"volume_voice", "[0.2]", "0.85"},
        {"volume_master", "true", "0.8"},
        {"light_pulse", "1.5", "1.0"},
        {"light_pulse", "{}", "1.0"},
        {"light_pulse", "0.25", "0.25"},
        {"mouse_sensitivity", "1", "0.02"},
        {"mouse_sensitivity", "0", "0.0005"},
        {"touch_offset", "500", "220.0"},
        {"touch_offset", "-3", "0.0"},
        {"touch_offset", "\"far\"", "30.0"},
        {"vsync", "\"yes\"", "false"},
        {"vsync", "1", "false"},
        {"vsync", "true", "true"},
        {"fullscreen", "true", "true"},
        {"skin", "12", "\"neon\""},
        {"skin", "\"glace\"", "\"glace\""},
        {"locale", "\"pt\"", "\"pt\""},
        {"locale", "null", "\"\""},
        {"music_style", "\"\"", "\"\""},
    };
    // Each file holds a single key, and the whole document is compared. This shows that absent
    // keys take their defaults and that one bad value does not disturb the others.
    for (const Row& r : rows) {
        put_options(std::string("{\"") + r.key + "\": " + r.stored + "}");
        ZVOrderedJson want = ZVOptions::from_controls(odd_controls()).to_json();
        want[r.key] = ZVOrderedJson::parse(r.loaded);
        EXPECT_EQ(ZVOptions::load_or_new(odd_controls()).to_json(), want) << r.key << " = " << r.stored;
    }
    // Correcting a value is silent; a warning is kept for a file that cannot be read as a whole.
    EXPECT_EQ(dir.warnings(), "");
}

TEST_F(Options, MissingOrDamagedFileGivesTheDefaults) {
    struct Row {
        const char* content; // nullptr: no file
        bool warned;
    };
    // A missing file is normal on a first start and gives no warning. An empty file, a cut-off
    // document, an array and a bare string all count as unreadable, since the options must be a
    // JSON object.
    const Row rows[] = {{nullptr, false},
                        {"", true},
                        {"{\"text_scale\": 1.2", true},
                        {"[1, 2]", true},
                        {"\"options\"", true}};
    for (const Row& r : rows) {
        // A new folder for each row, so that no options file is left from the row before and the
        // warnings belong to this row alone.
        ZVDataDirCase own;
        if (r.content) put_options(r.content);
        EXPECT_EQ(ZVOptions::load_or_new(odd_controls()).to_json(),
                  ZVOptions::from_controls(odd_controls()).to_json());
        std::string line = "Fichier des réglages illisible : " + ZVOptions::path();
        EXPECT_EQ(own.warnings().find(line) != std::string::npos, r.warned) << own.warnings();
    }
}

// --- saving ----------------------------------------------------------------------------

TEST_F(Options, SaveWritesEveryKeyInOrderAndLoadsBack) {
    ZVOptions o = changed_everywhere();
    ASSERT_TRUE(o.save());
    std::string text = file_text();
    // The ordered parser keeps keys as they stand in the file, which the check on their order
    // below depends on.
    std::optional<ZVOrderedJson> doc = ZVJsonIO::parse_ordered(text);
    ASSERT_TRUE(doc && doc->is_object());
    std::vector<std::string> keys;
    for (auto it = doc->begin(); it != doc->end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, std::vector<std::string>(std::begin(KEYS_IN_ORDER), std::end(KEYS_IN_ORDER)));
    EXPECT_EQ(text.rfind("{\n  \"locale\": \"de\",\n  \"volume_master\": 0.1,", 0), 0u) << text;
    EXPECT_EQ(ZVOptions::load_or_new(ZVControls()).to_json(), o.to_json());
}

// Tests run as root, so a folder that cannot be written is made by putting a
// regular file (or a folder) where the write needs the other.
TEST_F(Options, FailedSaveWarnsAndLeavesEverythingAsItWas) {
    ZVOptions previous = changed_everywhere();
    ASSERT_TRUE(previous.save());
    std::string saved_path = ZVOptions::path();
    std::string saved = file_text();
    // The folder is given a child so that the end of the test can tell whether a failed save
    // removed or replaced it.
    std::filesystem::create_directories(dir.user.path / "taken.json" / "inside");

    const std::string targets[] = {
        saved_path + "/options.json", // its folder is the previous options file
        dir.user.file("taken.json"),  // a folder stands where the file goes
    };
    for (const std::string& target : targets) {
        ZVOptions::PATH = target;
        // Each target starts from the good options with two fields changed. A save that wrote to
        // the old path would then alter the saved text, and one that rolled the object back would
        // alter the copy taken before the call.
        ZVOptions o = previous;
        o.volume_master = 0.95;
        o.skin = "autre";
        ZVOrderedJson before = o.to_json();
        EXPECT_FALSE(o.save()) << target;
        EXPECT_NE(dir.warnings().find("Réglages non enregistrés : " + target), std::string::npos)
            << dir.warnings();
        EXPECT_EQ(o.to_json(), before);
        EXPECT_EQ(ZVFiles::read_text(saved_path).value_or(""), saved) << "previous file intact";
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.user.path / "taken.json" / "inside"));
    std::set<std::string> left;
    // Lists the user folder by name, so a half-written file under any other name would show up as
    // an extra entry.
    for (const auto& e : std::filesystem::directory_iterator(dir.user.path)) left.insert(e.path().filename());
    EXPECT_EQ(left, (std::set<std::string>{"options.json", "taken.json", "logs"}))
        << "no temporary file left";
}

TEST_F(Options, ResetKeepsTheLanguageTheQualityAndTheServiceSettings) {
    ZVOptions o = changed_everywhere();
    o.reset(odd_controls());
    // Everything goes back to the defaults of the given controls except these four keys. Quality
    // stays at the stored 0 and does not return to automatic, so a level already settled for the
    // device survives a reset.
    ZVOrderedJson want = ZVOptions::from_controls(odd_controls()).to_json();
    want["locale"] = "de";
    want["quality"] = 0;
    want["web_base"] = "https://dist.example.org";
    want["web_ca"] = "/etc/ssl/zv.pem";
    EXPECT_EQ(o.to_json(), want);
}

// --- cosmetics and language at start-up -----------------------------------------------------

TEST_F(Options, UnownedCosmeticsFallBackToTheFirstStarter) {
    const std::set<std::pair<std::string, std::string>> owned = {
        {"skin", "neon"}, {"impact", "eclat"}, {"trail", "filet"}, {"music", "synth"}};
    const std::map<std::string, std::string> starters = {{"skin", "neon"}, {"impact", "classique"}};
    auto owns = [&](std::string_view kind, std::string_view id) {
        return owned.count({std::string(kind), std::string(id)}) > 0;
    };
    // A kind with no starter gives an empty string, which clears the choice. This is what happens
    // to trail and music here.
    auto first_starter = [&](std::string_view kind) {
        auto it = starters.find(std::string(kind));
        return it == starters.end() ? std::string() : it->second;
    };
    struct Row {
        const char* skin;
        const char* impact;
        const char* trail;
        const char* music;
        const char* want_skin;
        const char* want_impact;
        const char* want_trail;
        const char* want_music;
        bool changed;
    };
    // In the third row vortex is not owned and becomes classique, although classique is not in the
    // owned set either: the starter is taken without a second check. The trail comete and the
    // music rock have no starter and end up empty. An empty choice is left as it is and does not
    // count as a change.
    const Row rows[] = {
        {"neon", "eclat", "filet", "synth", "neon", "eclat", "filet", "synth", false},
        {"glace", "eclat", "filet", "", "neon", "eclat", "filet", "", true},
        {"neon", "vortex", "comete", "rock", "neon", "classique", "", "", true},
        {"", "", "", "", "", "", "", "", false},
    };
    for (const Row& r : rows) {
        ZVDataDirCase own;
        ZVOptions o;
        o.skin = r.skin, o.impact_style = r.impact, o.trail_style = r.trail, o.music_style = r.music;
        // An unrelated value away from its default, so that the comparison with the file shows the
        // whole object was saved and not just the cosmetics.
        o.volume_sfx = 0.33;
        EXPECT_EQ(o.drop_unowned(owns, first_starter), r.changed) << r.skin;
        EXPECT_EQ(o.skin, r.want_skin);
        EXPECT_EQ(o.impact_style, r.want_impact);
        EXPECT_EQ(o.trail_style, r.want_trail);
        EXPECT_EQ(o.music_style, r.want_music);
        if (r.changed) {
            EXPECT_EQ(ZVOptions::load_or_new(ZVControls()).to_json(), o.to_json()) << "the file is rewritten";
        } else {
            EXPECT_FALSE(ZVFiles::exists(ZVOptions::path())) << "nothing to save";
        }
    }
    ZVOptions o;
    o.skin = "glace";
    // With no ownership test nothing can be judged, so the unowned skin stays. With an ownership
    // test but no starter lookup, the skin is still dropped and becomes empty.
    EXPECT_FALSE(o.drop_unowned(nullptr, first_starter)) << "no profile: nothing to judge";
    EXPECT_TRUE(o.drop_unowned(owns, nullptr));
    EXPECT_EQ(o.skin, "");
}

TEST_F(Options, LanguageComesFromTheOptionsThenTheProfileThenTheSystem) {
    struct Row {
        const char* stored;
        const char* profile;
        const char* lang_env;
        const char* chosen;
    };
    // The stored language wins, then the profile's, then the one in the environment, where
    // it_IT.UTF-8 is cut to it. French is the last resort, used for the C locale. A stored
    // language that is not known, xx, also gives French and does not pass on to the profile.
    const Row rows[] = {
        {"es", "de", "it_IT.UTF-8", "es"}, {"", "de", "it_IT.UTF-8", "de"},
        {"", "", "it_IT.UTF-8", "it"},     {"", "", "C", "fr"},
        {"xx", "de", "it_IT.UTF-8", "fr"}, {"sn", "", nullptr, "sn"},
    };
    for (const Row& r : rows) {
        // LC_ALL and LC_MESSAGES take precedence over LANG in the usual locale rules, so both are
        // unset; otherwise the settings of the machine could decide the result.
        ZVEnvGuard all("LC_ALL", nullptr);
        ZVEnvGuard messages("LC_MESSAGES", nullptr);
        ZVEnvGuard lang("LANG", r.lang_env);
        ZVOptions o;
        o.locale = r.stored;
        EXPECT_EQ(o.choose_locale(r.profile), r.chosen) << r.stored << "/" << r.profile;
        // The choice is also stored in the options, so the language is settled from then on and
        // not only returned.
        EXPECT_EQ(o.locale, r.chosen);
    }
}

// --- text and interface scale ------------------------------------------------------------------

TEST_F(Options, TextScaleStepsWrapWithinTheFontsCap) {
    struct Row {
        double current;
        int step;
        double cap;
        double next;
    };
    // The steps are 0.85, 1.0, 1.15 and 1.35, less those above the cap, and moves wrap at both
    // ends. A value between steps starts from the nearest: 1.3 counts as 1.35 and wraps to 0.85,
    // and 0.9 counts as 0.85 and goes to 1.0. Step 0 acts like 1, and step 2 moves two places. A
    // cap below the smallest step, such as 0.5, still leaves 0.85.
    const Row rows[] = {
        {1.0, 1, 1.35, 1.15},    {1.0, -1, 1.35, 0.85}, {1.35, 1, 1.35, 0.85}, {0.85, -1, 1.35, 1.35},
        {1.0, 0, 1.35, 1.15},    {0.85, 2, 1.35, 1.15}, {1.3, 1, 1.35, 0.85},  {0.9, 1, 1.35, 1.0},
        {1.0, 1, 1.15, 1.15},    {1.15, 1, 1.15, 0.85}, {1.35, 1, 1.15, 0.85}, {0.85, -1, 1.15, 1.15},
        {1.15, 1, 1.1505, 0.85}, {1.0, 1, 0.5, 0.85},   {2.0, -1, 1.35, 1.15},
    };
    for (const Row& r : rows)
        EXPECT_DOUBLE_EQ(ZVOptions::next_text_scale(r.current, r.step, r.cap), r.next)
            << r.current << " " << r.step << " " << r.cap;
    EXPECT_DOUBLE_EQ(ZVOptions::next_text_scale(1.0, 1), 1.15);
}

TEST_F(Options, AFontCappedAt115ShowsAndStepsWithinIt) {
    const ZVStyleTable table = fonts();
    put_options(R"({"font_style": "wide", "text_scale": 1.35})");
    ZVOptions o = ZVOptions::load_or_new(ZVControls());
    // The player's choice is kept as stored, and the cap is applied only when the scale is used.
    // That is why switching to the uncapped font below brings 1.35 back without a new choice.
    EXPECT_DOUBLE_EQ(o.text_scale, 1.35) << "stored as chosen";
    EXPECT_DOUBLE_EQ(o.effective_text_scale(table), 1.15);
    double cap = ZVFontChoice::max_text_scale(table, o.font_style);
    std::vector<double> seen;
    // Steps from the scale shown on screen, not from the stored 1.35. From 1.15 the next step
    // wraps at once to 0.85, then goes through 1.0 and 1.15 and wraps again.
    double at = o.effective_text_scale(table);
    for (int i = 0; i < 4; ++i) seen.push_back(at = ZVOptions::next_text_scale(at, 1, cap));
    EXPECT_EQ(seen, (std::vector<double>{0.85, 1.0, 1.15, 0.85}));
    o.font_style = "chakra";
    EXPECT_DOUBLE_EQ(o.effective_text_scale(table), 1.35);
    o.font_style = "unknown";
    EXPECT_DOUBLE_EQ(o.effective_text_scale(table), 1.35) << "the fallback font's cap";
}

TEST_F(Options, GuiScaleMultipliesScreenTallnessAndText) {
    const ZVStyleTable table = fonts();
    ZVDeviceFacts phone;
    phone.phone_or_tablet = true, phone.touch_screen = true;
    phone.screen_width_px = 1080, phone.screen_height_px = 2400, phone.screen_dpi = 420;
    ZVDeviceFacts desktop;
    desktop.screen_width_px = 1920, desktop.screen_height_px = 1080, desktop.screen_dpi = 96;
    ZVDeviceFacts small = phone;
    small.screen_dpi = 800;
    ZVDeviceFacts no_size = phone;
    no_size.screen_width_px = 0;

    // The screen diagonal is about 2632 pixels, or 6.27 inches at 420 dots per inch, and 9 / 6.27
    // gives about 1.44. At 800 dots per inch the same pixels would give about 2.74, which is held
    // to 1.6. A desktop, or a screen with no known size, stays at 1.0.
    const double phone_ui = 9.0 / (std::hypot(1080.0, 2400.0) / 420.0);
    struct Row {
        ZVDeviceFacts facts;
        double ui;
    };
    const Row ui_rows[] = {
        {ZVDeviceFacts(), 1.0}, {desktop, 1.0}, {phone, phone_ui}, {small, 1.6}, {no_size, 1.0}};
    for (const Row& r : ui_rows) {
        EXPECT_DOUBLE_EQ(ZVOptions::ui_scale(r.facts), r.ui) << r.facts.screen_dpi;
    }
    EXPECT_GT(phone_ui, 1.0);
    EXPECT_LT(phone_ui, 1.6);

    // A window gains size once its height is more than 1.15 times its width, by 0.28 for each unit
    // of ratio above that. 720 by 1280 has a ratio of 1.78 and gains about 0.176; 400 by 2000
    // would gain 1.078 but is held to 0.182. A width of zero or less gives 1.0, so no ratio is
    // taken from it.
    const std::pair<std::pair<double, double>, double> gains[] = {
        {{1280, 720}, 1.0},         {{1000, 1150}, 1.0}, {{720, 1280}, 1.0 + (1280.0 / 720.0 - 1.15) * 0.28},
        {{400, 2000}, 1.0 + 0.182}, {{0, 800}, 1.0},     {{-5, 800}, 1.0},
    };
    for (const auto& [size, gain] : gains)
        EXPECT_NEAR(ZVOptions::tall_gain(size.first, size.second), gain, 1e-12)
            << size.first << "x" << size.second;

    ZVOptions o;
    o.text_scale = 1.35;
    o.font_style = "wide";
    // Three factors multiply: about 1.44 for the screen, 1.182 for the tall window, which is at
    // its limit, and 1.15 for the text, since the wide font caps the stored 1.35. The result is
    // close to 1.95.
    EXPECT_NEAR(o.gui_scale(phone, table, 1080, 2400), phone_ui * ZVOptions::tall_gain(1080, 2400) * 1.15,
                1e-12);
    o.font_style = "chakra";
    o.text_scale = 1.0;
    EXPECT_DOUBLE_EQ(o.gui_scale(desktop, table, 1280, 720), 1.0);
}

// --- what apply sets ------------------------------------------------------------------------------

TEST_F(Options, VolumesBecomeBusLevels) {
    struct Row {
        double volume;
        bool muted;
        double db;
    };
    // Levels are 20 times the base-10 logarithm of the volume, so 0.5 gives -6.02 and 0.1 gives
    // -20. At 0.001 and below, negative values included, the result is empty and means muted,
    // which avoids the logarithm of zero. The db field of the muted rows is not read.
    const Row rows[] = {{0.0, true, 0},     {0.001, true, 0},      {-1.0, true, 0},
                        {1.0, false, 0.0},  {0.5, false, -6.0206}, {0.0011, false, -59.172},
                        {0.1, false, -20.0}};
    for (const Row& r : rows) {
        std::optional<double> db = ZVOptions::volume_db(r.volume);
        EXPECT_EQ(!db, r.muted) << r.volume;
        if (db) {
            EXPECT_NEAR(*db, r.db, 1e-3) << r.volume;
        }
    }
    ZVOptions o;
    o.volume_master = 1.0, o.volume_music = 0.0, o.volume_sfx = 0.5, o.volume_voice = 0.1;
    // The four buses come in a fixed order, master, music, effects and voice, and are checked by
    // index. The muted flag carries the empty result of volume_db over to the bus.
    std::array<ZVBusLevel, 4> buses = o.audio_values();
    const char* names[] = {"Master", "Musique", "Effets", "Voix"};
    for (size_t i = 0; i < buses.size(); ++i) EXPECT_EQ(buses[i].bus, names[i]);
    EXPECT_FALSE(buses[0].muted);
    EXPECT_TRUE(buses[1].muted);
    EXPECT_NEAR(buses[2].volume_db, -6.0206, 1e-3);
    EXPECT_NEAR(buses[3].volume_db, -20.0, 1e-9);
}

TEST_F(Options, ApplyResolvesTheAutomaticQualityPerDevice) {
    ZVDeviceFacts desktop;
    ZVDeviceFacts basic_browser;
    basic_browser.browser = true, basic_browser.modern_graphics = false;
    ZVDeviceFacts modern_phone;
    modern_phone.phone_or_tablet = true, modern_phone.touch_screen = true;
    struct Row {
        const char* label;
        ZVDeviceFacts facts;
        int quality; // as stored
        int resolved;
        int msaa;
        double scale;
        bool window_mode;
        bool glow;
    };
    // Automatic quality, -1, becomes 2 on the desktop, 1 on the modern phone and 0 in the basic
    // browser. Levels 2, 1 and 0 draw at 1.0, 0.85 and 0.6 of the resolution. Stored antialiasing
    // and the table glow survive only at level 2 with modern graphics, so the basic browser set to
    // high gets full resolution but neither of them.
    const Row rows[] = {
        {"desktop", desktop, -1, 2, 2, 1.0, true, true},
        {"desktop fixed", desktop, 1, 1, 0, 0.85, true, false},
        {"basic browser", basic_browser, -1, 0, 0, 0.6, false, false},
        {"basic browser high", basic_browser, 2, 2, 0, 1.0, false, false},
        {"modern phone", modern_phone, -1, 1, 0, 0.85, false, false},
        {"modern phone high", modern_phone, 2, 2, 2, 1.0, false, true},
    };
    for (const Row& r : rows) {
        ZVDataDirCase own;
        ZVOptions o;
        o.msaa = 2;
        o.quality = r.quality;
        o.fullscreen = true;
        // This call also changes the options: an automatic quality is replaced by the level it
        // resolved to. A save afterwards writes that fixed level, and the reload at the end of the
        // loop confirms it.
        ZVAppliedOptions a = o.apply_values(r.facts);
        EXPECT_EQ(o.quality, r.resolved) << r.label << ": stored as a fixed level";
        EXPECT_EQ(a.quality, r.resolved) << r.label;
        EXPECT_EQ(a.msaa, r.msaa) << r.label;
        EXPECT_DOUBLE_EQ(a.resolution_scale, r.scale) << r.label;
        EXPECT_EQ(a.set_window_mode, r.window_mode) << r.label;
        EXPECT_EQ(a.table_glow, r.glow) << r.label;
        EXPECT_DOUBLE_EQ(a.skin_emission, r.facts.modern_graphics ? 1.0 : 0.55) << r.label;
        // The stored fullscreen choice is passed on even where the window mode is not to be set;
        // set_window_mode tells the caller whether to act on it, and is true only on the desktop
        // rows.
        EXPECT_TRUE(a.fullscreen);
        EXPECT_EQ(ZVOptions::handheld(r.facts), r.facts.browser || r.facts.phone_or_tablet) << r.label;
        ASSERT_TRUE(o.save());
        EXPECT_EQ(ZVOptions::load_or_new(ZVControls()).quality, r.resolved) << r.label;
    }
}
