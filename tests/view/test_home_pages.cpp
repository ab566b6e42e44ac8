// The home, settings, credits and room-code pages as rows, and the settings'
// steps, slides and reset, without a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_log.hpp"
#include "run/zv_content.hpp"
#include "run/zv_controls.hpp"
#include "run/zv_options.hpp"
#include "run/zv_profile.hpp"
#include "support/zv_temp_dir.hpp"
#include "support/zv_test_text.hpp"
#include "view/zv_home_pages.hpp"

namespace {

// Keeps the page's order and includes the headers, so comparing the result checks both which rows
// exist and where they stand.
std::vector<std::string> ids(const ZVMenuPage& p) {
    std::vector<std::string> out;
    for (const ZVMenuRow& r : p.rows) out.push_back(r.id);
    return out;
}

// Loaded on the first call and shared by the tests that follow. It is const, so no test can change
// what another one sees.
const ZVContent& content() {
    static const ZVContent c = ZVContent::load();
    return c;
}

// --- home -------------------------------------------------------------------------------

TEST(HomePage, RowsInOrderWithAndWithoutAMatch) {
    ZVProfile profile(content());
    ZVHomeFacts f;
    const std::vector<std::string> idle = {"play",      "rewards", "training",       "duo",   "ascension",
                                           "online",    "ranked",  "ranked_duo",     "daily", "lan",
                                           "versus",    "doubles", "doubles_online", "room",  "room_watch",
                                           "room_join", "update",  "settings",       "quit"};
    ZVMenuPage home = ZVHomePages::home(zv_test_text(), profile, f);
    EXPECT_EQ(ids(home), idle);
    // With no match under way there is nothing to go back to, so the home page has no back text.
    EXPECT_TRUE(home.back.empty());
    f.match_under_way = true;
    ZVMenuPage pause = ZVHomePages::home(zv_test_text(), profile, f);
    std::vector<std::string> paused = idle;
    paused.insert(paused.begin(), "resume");
    // The iterator is taken afresh after the first insertion, which may have moved the vector's
    // storage. One before the end puts "abandon" just above "quit".
    paused.insert(paused.end() - 1, "abandon");
    EXPECT_EQ(ids(pause), paused);
    EXPECT_EQ(pause.back, zv_test_text().t("ui.menu.resume"));
    // The match is still under way here, so the two rows must be missing from the pause form of
    // the page too.
    f.browser = true;
    const ZVMenuPage page = ZVHomePages::home(zv_test_text(), profile, f);
    EXPECT_EQ(page.find("update"), nullptr);
    EXPECT_EQ(page.find("quit"), nullptr);
}

// Rows that open a page or a mode but show a value are action rows: a press
// on a value row would only step it, and those pages would be unreachable.
TEST(HomePage, RewardsAndRoomRowsAreActionsThatShowAValue) {
    ZVProfile profile(content());
    ZVHomeFacts f;
    f.room_code = "AB2";
    ZVMenuPage home = ZVHomePages::home(zv_test_text(), profile, f);
    const ZVMenuRow* rewards = home.find("rewards");
    ASSERT_NE(rewards, nullptr);
    EXPECT_EQ(rewards->kind, ZVMenuRowKind::ACTION);
    EXPECT_NE(rewards->value.find("XP"), std::string::npos);
    // A ratio of zero or more draws a bar and a negative one means none, as for the vsync row in
    // the settings. The bar alone does not make the row a slider, which is what the next check
    // holds.
    EXPECT_GE(rewards->ratio, 0.0f); // a bar that only shows the progress
    EXPECT_FALSE(rewards->slider());
    for (const char* id : {"room_join", "room_watch"}) {
        const ZVMenuRow* row = home.find(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_EQ(row->kind, ZVMenuRowKind::ACTION) << id;
        EXPECT_EQ(row->value, "AB2") << id;
        EXPECT_TRUE(row->typing) << id;
    }
    // An empty code shows six middle dots, one for each character that a full code has.
    f.room_code.clear();
    EXPECT_EQ(ZVHomePages::home(zv_test_text(), profile, f).find("room_join")->value,
              "\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7");
}

TEST(HomePage, DifficultyIsDimmedUntilALevelIsUnlocked) {
    ZVProfile profile(content());
    ZVHomeFacts f;
    // A newly made profile has no level unlocked, so there is nothing to choose and the row is
    // dimmed.
    EXPECT_TRUE(ZVHomePages::home(zv_test_text(), profile, f).find("ascension")->dim);
    // With 3 levels unlocked and 9 chosen, the shown value is brought down to 3, hence "(3 / 3)".
    profile.unlocked = 3;
    f.chosen_ascension = 9; // shown within 0..unlocked
    // The page is kept in a local because the row pointer taken from it is used in several
    // statements.
    const ZVMenuPage page = ZVHomePages::home(zv_test_text(), profile, f);
    const ZVMenuRow* row = page.find("ascension");
    EXPECT_FALSE(row->dim);
    // Unlike the rewards and room rows, this one opens nothing: a press is meant to step its
    // value.
    EXPECT_EQ(row->kind, ZVMenuRowKind::VALUE);
    EXPECT_NE(row->value.find("(3 / 3)"), std::string::npos) << row->value;
}

// --- settings ---------------------------------------------------------------------------

TEST(SettingsPage, PhonesAndBrowsersLeaveRowsOut) {
    ZVProfile profile(content());
    ZVOptions o;
    // Facts left at their defaults describe a desktop, the case that shows the most rows.
    ZVSettingsFacts desktop;
    ZVMenuPage p = ZVHomePages::settings(zv_test_text(), o, content(), profile, desktop);
    for (const char* id : {"fullscreen", "portrait", "update"}) EXPECT_NE(p.find(id), nullptr) << id;
    // "credits" and "back" close the page in that order, so a new setting has to go above them.
    EXPECT_EQ(ids(p).back(), "back");
    EXPECT_EQ(ids(p)[ids(p).size() - 2], "credits");
    ZVSettingsFacts phone;
    // A phone loses the two window rows but keeps "update"; a browser, checked below, loses all
    // three.
    phone.device.phone_or_tablet = true;
    p = ZVHomePages::settings(zv_test_text(), o, content(), profile, phone);
    EXPECT_EQ(p.find("fullscreen"), nullptr);
    EXPECT_EQ(p.find("portrait"), nullptr);
    EXPECT_NE(p.find("update"), nullptr);
    ZVSettingsFacts browser;
    browser.device.browser = true;
    p = ZVHomePages::settings(zv_test_text(), o, content(), profile, browser);
    for (const char* id : {"fullscreen", "portrait", "update"}) EXPECT_EQ(p.find(id), nullptr) << id;
}

TEST(SettingsPage, ValuesShowTheirPlaceInTheirRange) {
    ZVProfile profile(content());
    ZVOptions o;
    o.volume_music = 0.7;
    // The pitch runs from 25 to 89 degrees, so 57 is the middle: (57 - 25) / 64 = 0.5.
    o.camera_pitch = 57.0;
    o.touch_offset = 220.0;
    // The option holds the number of a choice, not a count of samples: choice 2 is shown as 4×.
    o.msaa = 2;
    o.quality = -1;
    ZVMenuPage p = ZVHomePages::settings(zv_test_text(), o, content(), profile, {});
    EXPECT_EQ(p.find("music")->value, "70 %");
    EXPECT_FLOAT_EQ(p.find("music")->ratio, 0.7f);
    EXPECT_EQ(p.find("pitch")->value, "57\u00B0");
    EXPECT_FLOAT_EQ(p.find("pitch")->ratio, 0.5f);
    EXPECT_EQ(p.find("touch")->value, "220 px");
    EXPECT_EQ(p.find("msaa")->value, "4\u00D7");
    // An automatic quality shows the level a desktop gets.
    EXPECT_EQ(p.find("quality")->value, zv_test_text().t("ui.quality.high"));
    EXPECT_EQ(p.find("h_sound")->kind, ZVMenuRowKind::HEADER);
    // A row that is only on or off has no place in a range, and a negative ratio says so.
    EXPECT_LT(p.find("vsync")->ratio, 0.0f);
}

// One press on a settings row: set prepares the options, step is +1 or -1, and get reads the
// option back as a double so that one table can cover numbers, choices and switches. Both are
// plain function pointers, so the lambdas in the table cannot capture anything.
struct StepCase {
    const char* name;
    const char* id;
    int step;
    void (*set)(ZVOptions&);
    double (*get)(const ZVOptions&);
    double expected;
    // Most rows only change an option, so COMMIT is the default, and a case names its effect only
    // when it expects another one.
    ZVSettingEffect effect = ZVSettingEffect::COMMIT;
};

// Used by the TEST_P below only. The plain TEST of the same suite name further down does not
// derive from it.
class SettingsStep : public testing::TestWithParam<StepCase> {};

TEST_P(SettingsStep, ChangesTheOption) {
    const StepCase& c = GetParam();
    ZVOptions o;
    c.set(o);
    // Every item counts as owned here, so no case can fail for lack of ownership; the music style
    // test covers that side.
    const ZVSettingEffect e = ZVHomePages::step(o, c.id, c.step, content(), ZVDeviceFacts{},
                                                [](std::string_view, std::string_view) { return true; });
    EXPECT_EQ(e, c.effect);
    // Compared with a tolerance because sums such as 0.8 + 0.05 are not exact in binary.
    EXPECT_NEAR(c.get(o), c.expected, 1e-9);
}

// Three kinds of row behave differently at their ends. Ranges stop: a voice volume of 0.02 goes
// down to 0, and a pitch of 88 goes up to 89. Choices go round: quality 0 steps down to 2, and
// msaa 2 steps up to 0. Switches flip whichever way they are pressed, as vsync does with -1. Rows
// that open a picker report it, and a header reports NONE.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsStep,
    testing::Values(
        StepCase{"MasterUp", "master", 1, [](ZVOptions& o) { o.volume_master = 0.8; },
                 [](const ZVOptions& o) { return o.volume_master; }, 0.85},
        StepCase{"MasterStaysAtOne", "master", 1, [](ZVOptions& o) { o.volume_master = 1.0; },
                 [](const ZVOptions& o) { return o.volume_master; }, 1.0},
        StepCase{"VoiceStaysAtZero", "voice", -1, [](ZVOptions& o) { o.volume_voice = 0.02; },
                 [](const ZVOptions& o) { return o.volume_voice; }, 0.0},
        StepCase{"PulseByATenth", "pulse", -1, [](ZVOptions& o) { o.light_pulse = 1.0; },
                 [](const ZVOptions& o) { return o.light_pulse; }, 0.9},
        StepCase{"PitchStaysBelow89", "pitch", 1, [](ZVOptions& o) { o.camera_pitch = 88.0; },
                 [](const ZVOptions& o) { return o.camera_pitch; }, 89.0},
        StepCase{"PitchStaysAbove25", "pitch", -1, [](ZVOptions& o) { o.camera_pitch = 25.0; },
                 [](const ZVOptions& o) { return o.camera_pitch; }, 25.0},
        StepCase{"SensitivityDown", "sensitivity", -1, [](ZVOptions& o) { o.mouse_sensitivity = 0.0005; },
                 [](const ZVOptions& o) { return o.mouse_sensitivity; }, 0.0005},
        StepCase{"TouchUp", "touch", 1, [](ZVOptions& o) { o.touch_offset = 215.0; },
                 [](const ZVOptions& o) { return o.touch_offset; }, 220.0},
        StepCase{"QualityFromAutomaticWraps", "quality", 1, [](ZVOptions& o) { o.quality = -1; },
                 [](const ZVOptions& o) { return double(o.quality); }, 0.0},
        StepCase{"QualityDown", "quality", -1, [](ZVOptions& o) { o.quality = 0; },
                 [](const ZVOptions& o) { return double(o.quality); }, 2.0},
        StepCase{"MsaaWraps", "msaa", 1, [](ZVOptions& o) { o.msaa = 2; },
                 [](const ZVOptions& o) { return double(o.msaa); }, 0.0},
        StepCase{"VsyncToggles", "vsync", -1, [](ZVOptions& o) { o.vsync = true; },
                 [](const ZVOptions& o) { return double(o.vsync); }, 0.0},
        StepCase{"SendToggles", "send_replays", 1, [](ZVOptions& o) { o.send_replays = true; },
                 [](const ZVOptions& o) { return double(o.send_replays); }, 0.0},
        // The font's cap: Noto Sans Bold allows 1.15 at most, so 1.15 wraps to 0.85.
        StepCase{"TextScaleWrapsUnderTheFontsCap", "text_scale", 1,
                 [](ZVOptions& o) {
                     o.font_style = "noto_sans_bold";
                     // Stored above the font's cap on purpose: the step has to land on a size this
                     // font allows, and 0.85 shows that it went round the end.
                     o.text_scale = 1.35;
                 },
                 [](const ZVOptions& o) { return o.text_scale; }, 0.85, ZVSettingEffect::TEXT_SCALE},
        StepCase{"PortraitAsksForTheWindow", "portrait", 1, [](ZVOptions& o) { o.portrait = false; },
                 [](const ZVOptions& o) { return double(o.portrait); }, 1.0, ZVSettingEffect::PORTRAIT},
        StepCase{"SkinOpensAPicker", "skin", 1, [](ZVOptions&) {}, [](const ZVOptions&) { return 0.0; }, 0.0,
                 ZVSettingEffect::PICKER},
        StepCase{"LocaleOpensAPicker", "locale", -1, [](ZVOptions&) {}, [](const ZVOptions&) { return 0.0; },
                 0.0, ZVSettingEffect::PICKER},
        StepCase{"HeaderDoesNothing", "h_sound", 1, [](ZVOptions&) {}, [](const ZVOptions&) { return 0.0; },
                 0.0, ZVSettingEffect::NONE}),
    [](const testing::TestParamInfo<StepCase>& p) { return std::string(p.param.name); });

// Walks the list with a gap in it: from the first style a step up must skip the second, which is
// not owned, and reach the third. The next step up goes round to the first, and a step down from
// there goes back to the third.
TEST(SettingsStep, MusicStyleMovesAmongTheOwnedOnesAndWraps) {
    const std::vector<std::string>& all = content().music_styles;
    // Three styles are the fewest that leave an unowned one between two owned ones.
    ASSERT_GE(all.size(), 3u);
    // Only the first and the third are owned.
    auto owns = [&](std::string_view, std::string_view id) { return id == all[0] || id == all[2]; };
    ZVOptions o;
    o.music_style = "";
    EXPECT_EQ(ZVHomePages::step(o, "music_style", 1, content(), {}, owns), ZVSettingEffect::COMMIT);
    EXPECT_EQ(o.music_style, all[0]); // not among them: counting from the first
    ZVHomePages::step(o, "music_style", 1, content(), {}, owns);
    EXPECT_EQ(o.music_style, all[2]);
    ZVHomePages::step(o, "music_style", 1, content(), {}, owns);
    EXPECT_EQ(o.music_style, all[0]);
    ZVHomePages::step(o, "music_style", -1, content(), {}, owns);
    EXPECT_EQ(o.music_style, all[2]);
    // With nothing owned there is nowhere to go: the step reports NONE and leaves the current
    // style as it was, rather than emptying it.
    auto none = [](std::string_view, std::string_view) { return false; };
    EXPECT_EQ(ZVHomePages::step(o, "music_style", 1, content(), {}, none), ZVSettingEffect::NONE);
    EXPECT_EQ(o.music_style, all[2]);
}

// The position is a fraction of the row's own range, not the value itself: 0.5 on the pitch gives
// 25 + 0.5 × 64 = 57 degrees, and 1.0 on the sensitivity gives its upper end, 0.02.
TEST(SettingsSlide, SlidersSetTheirRangeAndOthersRefuse) {
    ZVOptions o;
    EXPECT_TRUE(ZVHomePages::slide(o, "sfx", 0.25));
    EXPECT_DOUBLE_EQ(o.volume_sfx, 0.25);
    EXPECT_TRUE(ZVHomePages::slide(o, "pitch", 0.5));
    EXPECT_DOUBLE_EQ(o.camera_pitch, 57.0);
    EXPECT_TRUE(ZVHomePages::slide(o, "sensitivity", 1.0));
    EXPECT_DOUBLE_EQ(o.mouse_sensitivity, 0.02);
    // A drag may go past the end of the bar. 2.0 counts as 1.0, which gives the largest offset,
    // 220.
    EXPECT_TRUE(ZVHomePages::slide(o, "touch", 2.0)); // clamped
    EXPECT_DOUBLE_EQ(o.touch_offset, 220.0);
    // Switches and picker rows have no range to slide over, so they answer false.
    EXPECT_FALSE(ZVHomePages::slide(o, "vsync", 0.5));
    EXPECT_FALSE(ZVHomePages::slide(o, "locale", 0.5));
}

// A reset must not overturn the player's refusal to send replays (nor the
// language or the graphics quality).
TEST(SettingsReset, KeepsLanguageQualityAndSendReplays) {
    const ZVControls controls = ZVControls::load_default();
    // Both answers are tried because one of them equals the default: with that one alone, a reset
    // that overwrote the choice would go unnoticed.
    for (bool send : {false, true}) {
        ZVOptions o = ZVOptions::from_controls(controls);
        o.locale = "en";
        o.quality = 0;
        o.send_replays = send;
        // The volume and the skin are moved away from their defaults so that the reset has
        // something to undo. The test would otherwise pass even if reset did nothing.
        o.volume_master = 0.1;
        o.skin = "other";
        ZVHomePages::reset(o, controls);
        EXPECT_EQ(o.locale, "en");
        EXPECT_EQ(o.quality, 0);
        EXPECT_EQ(o.send_replays, send);
        EXPECT_DOUBLE_EQ(o.volume_master, ZVOptions::from_controls(controls).volume_master);
        EXPECT_EQ(o.skin, ZVOptions::from_controls(controls).skin);
    }
}

// --- credits ----------------------------------------------------------------------------

TEST(CreditsPage, SectionsBecomeHeadersAndLinesValueRows) {
    // The bare 7 among the lines and the string among the sections are left out without making the
    // rest of the file fail to parse.
    std::optional<ZVCredits> credits = ZVCredits::parse(R"({"sections": [
        {"titre": "Polices", "lignes": [{"nom": "Noto Sans", "auteur": "Noto", "licence": "OFL 1.1"},
                                        {"nom": "Sans auteur", "auteur": "", "licence": "CC0"}, 7]},
        {"titre": "Bruitages", "lignes": []}, "not a section"]})");
    ASSERT_TRUE(credits);
    ZVMenuPage p = ZVHomePages::credits(zv_test_text(), *credits, "v1");
    // Row ids come from the title as written in the file and the line's place in its section, so
    // they do not change with the language. A section with no lines still gets its header.
    EXPECT_EQ(ids(p), (std::vector<std::string>{"h_Polices", "c_Polices_0", "c_Polices_1", "h_Bruitages"}));
    EXPECT_EQ(p.rows[0].label, zv_test_text().t("ui.credits.fonts"));
    EXPECT_EQ(p.rows[0].kind, ZVMenuRowKind::HEADER);
    EXPECT_EQ(p.rows[1].label, "Noto Sans  \u2014  Noto");
    EXPECT_EQ(p.rows[1].value, "OFL 1.1");
    // With an empty author the label is the name alone, without the dash that joins the two in the
    // row above.
    EXPECT_EQ(p.rows[2].label, "Sans auteur");
    EXPECT_EQ(p.rows[3].label, "Bruitages"); // an unknown title as written
    EXPECT_EQ(p.title, "CRÉDITS");
    EXPECT_EQ(p.back, "Réglages");
    EXPECT_EQ(p.subtitle, "v1");
}

// Counts how often part occurs in the current log file, whatever the level of the line, and a line
// holding it twice counts twice. A log that cannot be read counts as 0.
int warnings_with(std::string_view part) {
    std::optional<std::string> log = ZVFiles::read_text(ZVLog::current_path());
    if (!log) return 0;
    int n = 0;
    for (size_t at = log->find(part); at != std::string::npos; at = log->find(part, at + 1)) ++n;
    return n;
}

TEST(CreditsPage, AMissingOrMalformedFileGivesNoRowsAndOneWarning) {
    // Keeps the expected warnings out of the test output; they still have to reach the log file,
    // where they are counted. The loop uses EXPECT and not ASSERT, which would return from the
    // test before stderr is turned back on.
    ZVLog::set_stderr(false);
    // The empty text stands for a missing file, since nothing is written for it. The others are a
    // wrong type for "sections", an array at the top, and text that is not JSON.
    for (const char* text : {"", "{\"sections\": 3}", "[1, 2]", "{broken"}) {
        ZVTempDir dir;
        ZVContent c;
        c.data_dir = dir.path.string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before load opens the file.
        if (*text) std::ofstream(dir.file(ZVCredits::FILE_NAME)) << text;
        // The log goes on growing through the rounds and from other tests, so only the difference
        // from this count means anything.
        const int before = warnings_with("crédits");
        ZVCredits credits = ZVCredits::load(c);
        EXPECT_TRUE(credits.sections.empty()) << text;
        EXPECT_EQ(warnings_with("crédits"), before + 1) << text;
        EXPECT_TRUE(ZVHomePages::credits(zv_test_text(), credits, "v").rows.empty());
    }
    ZVLog::set_stderr(true);
}

// Every font the game ships is credited.
TEST(CreditsPage, ThePackagedFileCreditsEveryFontFamily) {
    ZVCredits credits = ZVCredits::load(content());
    auto fonts = std::find_if(credits.sections.begin(), credits.sections.end(),
                              [](const ZVCreditSection& s) { return s.title == "Polices"; });
    // An ASSERT because the loop below reads through the iterator, which must not be done at the
    // end of the list.
    ASSERT_NE(fonts, credits.sections.end());
    std::string names;
    for (const ZVCreditLine& l : fonts->lines) {
        // Bars on both sides make the search match whole names: "|Noto Sans|" is not found inside
        // "|Noto Sans Thai|", so a family cannot pass on the credit of a longer one.
        names += "|" + l.name + "|";
        EXPECT_EQ(l.licence, "SIL Open Font License 1.1") << l.name;
    }
    for (const std::string& id : content().fonts.order) {
        const ZVOrderedJson* entry = content().fonts.find(id);
        ASSERT_NE(entry, nullptr);
        // Gathers the font's own file and then its fallbacks, because a fallback needs its credit
        // as much as the font that uses it.
        std::vector<std::string> files{zvjson::string(*entry, "res", "")};
        // The list is optional: a font without fallbacks is checked for its own file alone.
        if (const ZVOrderedJson* list = zvjson::find(*entry, "fallbacks"))
            for (const auto& f : *list) files.push_back(f.get<std::string>());
        // Taken by value because the name is cut down in place. A name without a folder is kept
        // whole by the first cut, as npos + 1 is 0.
        for (std::string f : files) {
            // "fonts/NotoSansThai-Bold.ttf" -> "Noto Sans Thai"
            f = f.substr(f.find('/') + 1);
            // Cuts at the first dash or dot, so the weight and the extension both go:
            // "NotoSansThai-Bold.ttf" leaves "NotoSansThai".
            f = f.substr(0, f.find_first_of("-."));
            std::string family;
            for (char ch : f) {
                // A capital after a small letter starts a word: "NotoSansCJK" -> "Noto Sans CJK".
                if (std::isupper(static_cast<unsigned char>(ch)) && !family.empty() &&
                    std::islower(static_cast<unsigned char>(family.back())))
                    family += ' ';
                family += ch;
            }
            EXPECT_NE(names.find("|" + family + "|"), std::string::npos) << family;
        }
    }
}

// --- room code --------------------------------------------------------------------------

TEST(RoomCode, OnlyRoomCharactersUpToSix) {
    std::string code;
    // Traced: a and b are stored as A and B, then 1, i, 0 and O are refused, 2, z, z and 9 fill
    // the code up to six, and x finds no room.
    for (char c : std::string("ab1i0O2zz9x")) ZVHomePages::type_room_char(code, c);
    EXPECT_EQ(code, "AB2ZZ9"); // no 1, I, 0 or O; full at six
    // A is a valid room character, so it is the full code that refuses it here.
    EXPECT_FALSE(ZVHomePages::type_room_char(code, 'A'));
}

TEST(RoomCode, TheCharacterRowShowsTheCurrentCharacter) {
    // There are 32 room characters, the 26 letters and 10 digits less I, O, 0 and 1, so position
    // 33 is 33 - 32 = 1, which counted from zero is B.
    ZVMenuPage p = ZVHomePages::room_code(zv_test_text(), "AB", 33); // wraps to the second
    ASSERT_NE(p.find("code_add"), nullptr);
    EXPECT_EQ(p.find("code_add")->value, "B");
    EXPECT_TRUE(p.find("code_char")->slider());
    // The places still to fill are shown as underscores, so the subtitle has six marks whatever
    // the length of the code.
    EXPECT_EQ(p.subtitle, "A B _ _ _ _");
}

} // namespace
