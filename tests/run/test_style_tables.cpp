/*
 * Checks how skins, impact styles and trail styles are read from JSON tables, which defaults fill
 * the gaps, and what colours, sizes and opacities are computed from them. The loader tests run the
 * same steps on all three families through Family records, with a temporary data folder for each
 * round. The tests on single styles parse short JSON texts in place and compare the results with
 * hand-worked numbers. The last group loads the packaged files and demands more than the loaders
 * do: keys that could fall back to a default must be written out there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_paths.hpp"
#include "run/zv_color.hpp"
#include "run/zv_content.hpp"
#include "run/zv_impact_style.hpp"
#include "run/zv_skin.hpp"
#include "run/zv_trail_style.hpp"
#include "zv_run_fixtures.hpp"

namespace {
// Holds no state; it just gives the tests a common name. Whatever a test needs, it builds itself,
// so the tests can run in any order.
class StyleTables : public ::testing::Test {};

// value() throws on a malformed text, so a typing error in an expected colour stops the test
// instead of comparing with some other colour.
ZVColor hex(const char* text) { return ZVColor::from_hex(text).value(); }

// The tolerance absorbs float rounding yet stays far below one step of an eight-bit channel, which
// is 1/255 or about 0.0039. The four checks do not stop at the first miss, so one run shows all
// the channels that differ.
void expect_near(const ZVColor& got, const ZVColor& want, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, 1e-5) << what;
    EXPECT_NEAR(got.g, want.g, 1e-5) << what;
    EXPECT_NEAR(got.b, want.b, 1e-5) << what;
    EXPECT_NEAR(got.a, want.a, 1e-5) << what;
}

ZVOrderedJson parse(const char* text) { return ZVJsonIO::parse_ordered(text).value(); }

// False for a missing key, a value that is not text and text that does not parse as a colour. The
// null test must come first, as it protects the two that follow.
bool is_hex(const ZVOrderedJson& obj, const char* key) {
    const ZVOrderedJson* v = zvjson::find(obj, key);
    return v && v->is_string() && ZVColor::from_hex(v->get<std::string>()).has_value();
}

// A number in quotes does not count, which matters because the loaders ignore it too: a "cycle" of
// "5" leaves the rotation off.
bool is_number(const ZVOrderedJson& obj, const char* key) {
    const ZVOrderedJson* v = zvjson::find(obj, key);
    return v && v->is_number();
}

// An empty title is refused along with a missing one, since it would leave a blank name.
bool is_text(const ZVOrderedJson& obj, const char* key) {
    const ZVOrderedJson* v = zvjson::find(obj, key);
    return v && v->is_string() && !v->get<std::string>().empty();
}

// One style family as the loader tests see it.
struct Family {
    // Appears in failure messages alone, to tell which family a shared test was running.
    const char* name;
    const char* file;
    // The id whose description stands in for an unknown one, when the file has it.
    const char* fallback;
    // Title of the style built into the program, which is used when the file lacks the fallback id
    // as well.
    const char* builtin_title;
    // Warning text in which replace_path puts the full path of the file at %s; the same goes for
    // the next field.
    const char* missing;
    const char* unreadable;
    // Gives a reference into the content it is handed, so that ZVContent must stay alive for as
    // long as the table is used. The tests keep it in a named local for this reason.
    std::function<const ZVStyleTable&(const ZVContent&)> table;
    std::function<std::string(const ZVStyleTable&, std::string_view)> title_of;
    // The loaded record's id and title.
    std::function<std::pair<std::string, std::string>(const ZVStyleTable&, std::string_view)> load;
};

// The table lambdas spell out their reference return type on purpose. Without it they would return
// a copy, and the reference that std::function hands on would point to a temporary already
// destroyed. The load lambdas reduce three different record types to an id and title pair, so that
// one test can compare them all.
std::vector<Family> families() {
    return {
        {"skins", ZVSkin::FILE_NAME, ZVSkin::FALLBACK, "Néon", "Fichier d'habillages introuvable : %s",
         "Fichier d'habillages illisible : %s",
         [](const ZVContent& c) -> const ZVStyleTable& { return c.skins; }, ZVSkin::title_of,
         [](const ZVStyleTable& t, std::string_view id) {
             ZVSkin s = ZVSkin::load_skin(t, id);
             return std::make_pair(s.id, s.title);
         }},
        {"impacts", ZVImpactStyle::FILE_NAME, ZVImpactStyle::FALLBACK, "Classique",
         "Fichier de styles d'impact introuvable : %s", "Fichier de styles d'impact illisible : %s",
         [](const ZVContent& c) -> const ZVStyleTable& { return c.impacts; }, ZVImpactStyle::title_of,
         [](const ZVStyleTable& t, std::string_view id) {
             ZVImpactStyle s = ZVImpactStyle::load_style(t, id);
             return std::make_pair(s.id, s.title);
         }},
        {"trails", ZVTrailStyle::FILE_NAME, ZVTrailStyle::FALLBACK, "Filet",
         "Fichier de styles de traînée introuvable : %s", "Fichier de styles de traînée illisible : %s",
         [](const ZVContent& c) -> const ZVStyleTable& { return c.trails; }, ZVTrailStyle::title_of,
         [](const ZVStyleTable& t, std::string_view id) {
             ZVTrailStyle s = ZVTrailStyle::load_style(t, id);
             return std::make_pair(s.id, s.title);
         }},
    };
}

// The 2 is the length of "%s". A format without that mark makes replace throw, because find then
// returns npos.
std::string replace_path(std::string format, const std::string& path) {
    return format.replace(format.find("%s"), 2, path);
}
} // namespace

// --- loading, shared by the three families -------------------------------------

TEST_F(StyleTables, IdsKeepFileOrderAndTitlesFallBackToTheId) {
    for (const Family& f : families()) {
        // Made anew inside the loop, so that the file and the warnings of one family are not seen
        // by the next.
        ZVDataDirCase dir;
        std::string fb = f.fallback;
        // The ids are deliberately not in alphabetical order: for skins a sorted table would give
        // alpha, neon, zeta, where the file order is zeta, neon, alpha.
        dir.put(f.file, R"({"zeta": {"title": "Zêta"}, ")" + fb + R"(": {}, "alpha": {"title": 7}})");
        const ZVContent content = ZVContent::load(dir.data.path);
        const ZVStyleTable& t = f.table(content);
        EXPECT_EQ(t.order, (std::vector<std::string>{"zeta", fb, "alpha"})) << f.name;
        EXPECT_EQ(f.title_of(t, "zeta"), "Zêta") << f.name;
        EXPECT_EQ(f.title_of(t, "alpha"), "alpha") << f.name << ": a title that is not text";
        EXPECT_EQ(f.title_of(t, fb), fb) << f.name << ": a description without title";
        EXPECT_EQ(f.title_of(t, "absent"), "absent") << f.name;
        EXPECT_EQ(f.load(t, "zeta"), std::make_pair(std::string("zeta"), std::string("Zêta"))) << f.name;
        // title_of hands back the id it was asked for, but loading goes further and returns the
        // fallback's own record. That record is {} here, so its title is its id and not the
        // built-in title.
        EXPECT_EQ(f.load(t, "absent"), std::make_pair(fb, fb)) << f.name << ": an unknown id is the fallback";
    }
}

TEST_F(StyleTables, WithoutTheFallbackAnUnknownIdGetsTheBuiltInStyle) {
    for (const Family& f : families()) {
        ZVDataDirCase dir;
        // The table is valid but has neither the id asked for nor the fallback, which leaves the
        // built-in style as the last resort.
        dir.put(f.file, R"({"autre": {"title": "Autre"}})");
        const ZVContent content = ZVContent::load(dir.data.path);
        const ZVStyleTable& t = f.table(content);
        EXPECT_EQ(f.load(t, "inconnu"), std::make_pair(std::string(f.fallback), std::string(f.builtin_title)))
            << f.name;
        // An absent id is normally its own title, as the test above shows; the fallback id is the
        // exception and gets the built-in title.
        EXPECT_EQ(f.title_of(t, f.fallback), f.builtin_title) << f.name;
        // A file without the fallback style is still a good file, so no warning may name it.
        EXPECT_TRUE(lines_naming(dir.warnings(), f.file).empty()) << f.name;
    }
}

TEST_F(StyleTables, MissingOrUnreadableFilesWarnOnceAndLeaveTheTableEmpty) {
    for (const Family& f : families()) {
        // The null entry means that no file is written. The cast gives it the type of the other
        // entries, since a braced list of nullptr and strings has no common type to deduce. "[1,
        // 2]" and "\"neon\"" are valid JSON but not objects, and they count as unreadable just
        // like the truncated and the empty text.
        for (const char* content :
             {static_cast<const char*>(nullptr), "[1, 2]", "{\"a\": ", "", "\"neon\""}) {
            ZVDataDirCase dir;
            if (content) dir.put(f.file, content);
            const ZVContent loaded = ZVContent::load(dir.data.path);
            const ZVStyleTable& t = f.table(loaded);
            std::string expected =
                replace_path(content ? f.unreadable : f.missing, ZVPaths::data_file(f.file));
            EXPECT_TRUE(t.order.empty()) << f.name;
            EXPECT_EQ(f.load(t, "x"), std::make_pair(std::string(f.fallback), std::string(f.builtin_title)))
                << f.name;
            // Equality with a single line, not a search, is what proves that the warning comes
            // once.
            EXPECT_EQ(lines_naming(dir.warnings(), f.file), expected + "\n")
                << f.name << " / " << (content ? content : "(absent)");
        }
    }
}

// --- skins -----------------------------------------------------------------------

TEST_F(StyleTables, SkinReadsEveryKeyAndKeepsOnlyObjectParts) {
    // Covers both ways of writing a colour, with and without "#", and with six or eight digits.
    // The parts after the felt are an empty object, a text, a number, a list and an object with a
    // bad colour; the objects are kept and the rest dropped.
    ZVSkin s = ZVSkin::from_json("lave", parse(R"({
        "title": "Lave", "background": "#102030", "ambient": "ffeedd80", "ambient_energy": 0.9, "cycle": 0.3,
        "felt": {"albedo": "ff0000", "roughness": 0.2, "metallic": 0.7, "energy": 1.5, "glow": "00ff00"},
        "rail": {}, "line": "ffffff", "goal": 3, "puck": [], "mallet0": {"albedo": "nothex"}})"));
    EXPECT_EQ(s.id, "lave");
    EXPECT_EQ(s.title, "Lave");
    EXPECT_EQ(s.background, hex("102030"));
    EXPECT_EQ(s.ambient, hex("ffeedd80"));
    EXPECT_DOUBLE_EQ(s.ambient_energy, 0.9);
    EXPECT_DOUBLE_EQ(s.cycle, 0.3);
    const ZVSkinPart* felt = s.part("felt");
    ASSERT_NE(felt, nullptr);
    EXPECT_EQ(felt->albedo, hex("ff0000"));
    EXPECT_DOUBLE_EQ(felt->roughness, 0.2);
    EXPECT_DOUBLE_EQ(felt->metallic, 0.7);
    EXPECT_DOUBLE_EQ(felt->energy, 1.5);
    EXPECT_EQ(felt->glow, hex("00ff00"));
    const ZVSkinPart* rail = s.part("rail");
    ASSERT_NE(rail, nullptr) << "an empty object is a part with every default";
    EXPECT_EQ(rail->albedo, hex("808080"));
    EXPECT_DOUBLE_EQ(rail->roughness, 0.55);
    EXPECT_DOUBLE_EQ(rail->metallic, 0.0);
    EXPECT_DOUBLE_EQ(rail->energy, 0.0);
    EXPECT_EQ(rail->glow, hex("000000"));
    // The first three have a value that is not an object and mallet1 is not in the text at all;
    // both situations give the same null.
    for (const char* dropped : {"line", "goal", "puck", "mallet1"})
        EXPECT_EQ(s.part(dropped), nullptr) << dropped;
    ASSERT_NE(s.part("mallet0"), nullptr);
    EXPECT_EQ(s.part("mallet0")->albedo, hex("808080")) << "a bad hex colour takes the key's default";
    // A name outside the list of parts is answered with null as well, so callers need one test for
    // all these cases.
    EXPECT_EQ(s.part("not_a_part"), nullptr);
}

TEST_F(StyleTables, SkinDefaultsAndTheBuiltInSkin) {
    // Two ways to reach the defaults, parsing an empty object and building a skin directly, must
    // agree. They differ in the name: the parsed skin takes its title from the id it was given,
    // the other one is "neon" with the title "Néon".
    ZVSkin empty = ZVSkin::from_json("vide", parse("{}"));
    ZVSkin builtin;
    for (const ZVSkin* s : {&empty, &builtin}) {
        EXPECT_EQ(s->background, hex("080c10"));
        EXPECT_EQ(s->ambient, hex("5c8ca8"));
        EXPECT_DOUBLE_EQ(s->ambient_energy, 0.55);
        EXPECT_DOUBLE_EQ(s->cycle, 0.0);
        EXPECT_FALSE(s->cycles());
        // Neither skin has a part of its own, so whatever is drawn with them relies on the grey
        // that material() supplies.
        for (std::string_view p : ZVSkin::PARTS) EXPECT_EQ(s->part(p), nullptr) << p;
    }
    EXPECT_EQ(empty.title, "vide");
    EXPECT_EQ(builtin.id, "neon");
    EXPECT_EQ(builtin.title, "Néon");
}

TEST_F(StyleTables, AnyPositiveCycleTurnsTheHueRotationOn) {
    // The test is strictly greater than zero, so 0 and -1 both leave the rotation off, and the
    // text "5" is not converted to a number.
    for (auto [text, on] : std::vector<std::pair<const char*, bool>>{{"{}", false},
                                                                     {R"({"cycle": 0})", false},
                                                                     {R"({"cycle": -1})", false},
                                                                     {R"({"cycle": "5"})", false},
                                                                     {R"({"cycle": 0.3})", true},
                                                                     {R"({"cycle": 5.0})", true}}) {
        EXPECT_EQ(ZVSkin::from_json("s", parse(text)).cycles(), on) << text;
    }
}

TEST_F(StyleTables, LoadSkinFallsBackToNeonThenToTheDefaults) {
    // Three kinds of entries: the fallback, a normal skin, and an id whose value is not an object.
    const ZVStyleTable skins =
        ZVStyleTable::from_text(R"({"neon": {"title": "Néon", "felt": {"albedo": "112233"}},
                                   "bois": {"title": "Bois", "rail": {"albedo": "804020"}},
                                   "nombre": 12})");
    ZVSkin bois = ZVSkin::load_skin(skins, "bois");
    EXPECT_EQ(bois.id, "bois");
    ASSERT_NE(bois.part("rail"), nullptr);
    // The fallback replaces a whole skin and does not fill gaps: "bois" has no felt, and the one
    // of "neon" is not lent to it.
    EXPECT_EQ(bois.part("felt"), nullptr);
    ZVSkin unknown = ZVSkin::load_skin(skins, "inconnu");
    EXPECT_EQ(unknown.id, "neon");
    ASSERT_NE(unknown.part("felt"), nullptr);
    EXPECT_EQ(unknown.part("felt")->albedo, hex("112233"));
    ZVSkin number = ZVSkin::load_skin(skins, "nombre");
    EXPECT_EQ(number.id, "nombre") << "the file has the id, though its description is not an object";
    EXPECT_EQ(number.title, "nombre");
    EXPECT_EQ(number.part("felt"), nullptr);
}

TEST_F(StyleTables, MaterialsScaleTheEmissionAndFillMissingPartsWithGrey) {
    // The energies 2.0, 0.0 and -1.0 sit on both sides of the limit for emission, and "goal" is
    // left out to reach the grey default.
    ZVSkin s = ZVSkin::from_json("s", parse(R"({
        "rail": {"albedo": "ff8040", "roughness": 0.3, "metallic": 0.4, "energy": 2.0, "glow": "3ecbe3"},
        "felt": {"albedo": "204060", "energy": 0.0, "glow": "ffffff"},
        "line": {"energy": -1.0}})"));
    ZVMaterialParams rail = s.material("rail", ZVSkin::EMISSION_SCALE_BLOOM);
    EXPECT_EQ(rail.albedo, hex("ff8040"));
    EXPECT_DOUBLE_EQ(rail.roughness, 0.3);
    EXPECT_DOUBLE_EQ(rail.metallic, 0.4);
    EXPECT_EQ(rail.emission, hex("3ecbe3"));
    // The energy comes through unchanged, so the scale used with bloom is 1.
    EXPECT_DOUBLE_EQ(rail.emission_energy, 2.0);
    EXPECT_TRUE(rail.emission_enabled);
    // A white glow is not enough: without a positive energy the emission stays off, and the
    // negative energy of the line is treated likewise.
    EXPECT_FALSE(s.material("felt", ZVSkin::EMISSION_SCALE_BLOOM).emission_enabled);
    EXPECT_FALSE(s.material("line", ZVSkin::EMISSION_SCALE_BLOOM).emission_enabled);
    ZVMaterialParams grey = s.material("goal", ZVSkin::EMISSION_SCALE_BLOOM);
    EXPECT_EQ(grey.albedo, hex("808080"));
    EXPECT_DOUBLE_EQ(grey.roughness, 0.55);
    EXPECT_FALSE(grey.emission_enabled);

    // Without bloom the same part gets 0.55 of its energy: 2.0 becomes 1.1.
    EXPECT_DOUBLE_EQ(s.material("rail", ZVSkin::EMISSION_SCALE_NO_BLOOM).emission_energy, 2.0 * 0.55);
}

TEST_F(StyleTables, DarkenedScalesOnlyTheAlbedo) {
    ZVSkin s = ZVSkin::from_json(
        "s", parse(R"({"mallet0": {"albedo": "c86420", "energy": 1.0, "glow": "ff0000"}})"));
    // An amount of 0.25 leaves 0.75 of each albedo channel. Red is c8, or 200/255, about 0.784,
    // and becomes about 0.588; the opacity stays at 1.
    ZVMaterialParams knob = s.darkened("mallet0", 0.25, ZVSkin::EMISSION_SCALE_BLOOM);
    ZVMaterialParams body = s.material("mallet0", ZVSkin::EMISSION_SCALE_BLOOM);
    expect_near(knob.albedo, {body.albedo.r * 0.75f, body.albedo.g * 0.75f, body.albedo.b * 0.75f, 1.0f},
                "25 %");
    EXPECT_EQ(knob.emission, body.emission);
    EXPECT_DOUBLE_EQ(knob.emission_energy, body.emission_energy);
    // Exact equality is fair here, as an amount of 0 multiplies by 1 and brings no rounding.
    EXPECT_EQ(s.darkened("mallet0", 0.0, ZVSkin::EMISSION_SCALE_BLOOM).albedo, body.albedo);
    expect_near(s.darkened("mallet0", 1.0, ZVSkin::EMISSION_SCALE_BLOOM).albedo, {0, 0, 0, 1}, "fully dark");
}

TEST_F(StyleTables, ShownColourBlendsTowardTheGlowByTheClampedEnergy) {
    // The energy, clamped to 0 to 1, is the share of the glow. From black to white, 0.25 gives a
    // grey of 0.25; 4.0 counts as 1 and shows the pure red glow; -2.0 counts as 0 and leaves
    // 336699 as it is. A part that is missing or unknown shows magenta.
    ZVSkin s = ZVSkin::from_json("s", parse(R"({
        "felt": {"albedo": "000000", "energy": 0.0, "glow": "ffffff"},
        "rail": {"albedo": "000000", "energy": 0.25, "glow": "ffffff"},
        "line": {"albedo": "000000", "energy": 4.0, "glow": "ff0000"},
        "goal": {"albedo": "336699", "energy": -2.0, "glow": "ffffff"}})"));
    struct Case {
        const char* part;
        ZVColor want;
    };
    for (const Case& c :
         {Case{"felt", hex("000000")}, Case{"rail", {0.25f, 0.25f, 0.25f, 1.0f}}, Case{"line", hex("ff0000")},
          Case{"goal", hex("336699")}, Case{"puck", ZVColor::magenta()}, Case{"nothing", ZVColor::magenta()}})
        expect_near(s.shown_color(c.part), c.want, c.part);
}

TEST_F(StyleTables, DuelSkinsUseTheBossSkinsThenTheRank) {
    // In file order these are the indexes 0 to 4, which the ranks below count through.
    ZVStyleTable skins = ZVStyleTable::from_text(
        R"({"neon": {}, "ebene_neon": {}, "magma_vif": {}, "bleu_klein_vif": {}, "sable": {}})");
    struct Case {
        bool boss;
        int64_t act, rank;
        const char* want;
    };
    // For a boss the act chooses and is clamped: 7 counts as 2 and -1 as 0. Otherwise the rank
    // wraps around the five skins: 5 gives index 0, 13 gives 3, and -1 gives 4, the last one. A
    // plain % would leave -1 negative.
    for (const Case& c :
         {Case{true, 0, 3, "ebene_neon"}, Case{true, 1, 3, "magma_vif"}, Case{true, 2, 3, "bleu_klein_vif"},
          Case{true, 7, 0, "bleu_klein_vif"}, Case{true, -1, 0, "ebene_neon"}, Case{false, 0, 0, "neon"},
          Case{false, 2, 4, "sable"}, Case{false, 0, 5, "neon"}, Case{false, 0, 13, "bleu_klein_vif"},
          Case{false, 0, -1, "sable"}})
        EXPECT_EQ(ZVSkin::duel_skin(skins, c.boss, c.act, c.rank, "choisi"), c.want)
            << c.boss << " act " << c.act << " rank " << c.rank;

    // With three skins left, rank 2 is "sable". The two checks share that rank, so the second
    // result shows that a boss skin which exists wins over it.
    skins = ZVStyleTable::from_text(R"({"neon": {}, "magma_vif": {}, "sable": {}})");
    EXPECT_EQ(ZVSkin::duel_skin(skins, true, 0, 2, "choisi"), "sable")
        << "act 0's boss skin is absent: the rank decides";
    EXPECT_EQ(ZVSkin::duel_skin(skins, true, 1, 2, "choisi"), "magma_vif");

    // An empty table leaves nothing for the rank to wrap around, so the skin passed in by the
    // caller comes back.
    skins = ZVStyleTable::from_text("{}");
    EXPECT_EQ(ZVSkin::duel_skin(skins, true, 0, 2, "choisi"), "choisi") << "no skin at all";
}

// --- colours ---------------------------------------------------------------------

TEST_F(StyleTables, HexColoursParseSixOrEightDigits) {
    struct Case {
        const char* text;
        bool ok;
        ZVColor want;
    };
    // The refused texts have three, none, seven or wrong characters. "ff 800" has the right length
    // of six but holds a space, so counting characters is not enough to accept a colour.
    for (const Case& c : {Case{"ff8000", true, {1.0f, 128 / 255.0f, 0.0f, 1.0f}},
                          Case{"#FF8000", true, {1.0f, 128 / 255.0f, 0.0f, 1.0f}},
                          Case{"00000080", true, {0.0f, 0.0f, 0.0f, 128 / 255.0f}}, Case{"fff", false, {}},
                          Case{"", false, {}}, Case{"#", false, {}}, Case{"gg0000", false, {}},
                          Case{"ff80001", false, {}}, Case{"ff 800", false, {}}}) {
        std::optional<ZVColor> got = ZVColor::from_hex(c.text);
        // ASSERT and not EXPECT, because the next line reads the optional when the text should
        // have parsed.
        ASSERT_EQ(got.has_value(), c.ok) << c.text;
        if (c.ok) expect_near(*got, c.want, c.text);
    }
    EXPECT_EQ(ZVColor::hex_or("bad", "3fb6ff"), hex("3fb6ff"));
    // Opacity is written when it is not full: six digits come back as six, and 80 at the end
    // survives the round trip.
    EXPECT_EQ(hex("3ecbe3").to_hex(), "3ecbe3");
    EXPECT_EQ(hex("3ecbe380").to_hex(), "3ecbe380");
}

TEST_F(StyleTables, HueRotationKeepsSaturationValueAndOpacity) {
    struct Case {
        ZVColor from;
        double degrees;
        ZVColor want;
    };
    const ZVColor red = hex("ff0000"), green = hex("00ff00"), blue = hex("0000ff");
    // Angles wrap in both directions: -120 lands where 240 does and 480 where 120 does. In the
    // last case the colour has a hue of 20, and three full turns plus 60 bring it to 80. The
    // largest channel 0.8 moves from red to green, the smallest stays 0.2, and red becomes 0.2 +
    // 0.6 * 40/60 = 0.6.
    for (const Case& c :
         {Case{red, 120, green}, Case{red, 240, blue}, Case{red, -120, blue}, Case{red, 480, green},
          Case{red, 360, red}, Case{red, 0, red}, Case{red, 60, hex("ffff00")},
          Case{{1.0f, 0.0f, 0.0f, 0.4f}, 120, {0.0f, 1.0f, 0.0f, 0.4f}},
          Case{{0.5f, 0.25f, 0.25f, 1.0f}, 180, {0.25f, 0.5f, 0.5f, 1.0f}},
          Case{{0.8f, 0.4f, 0.2f, 1.0f}, 360 * 3 + 60, {0.6f, 0.8f, 0.2f, 1.0f}}})
        expect_near(c.from.hue_rotated(c.degrees), c.want,
                    c.from.to_hex() + " by " + std::to_string(c.degrees));

    // Greys and near-greys do not move, whatever the angle.
    for (const ZVColor grey :
         {hex("808080"), hex("000000"), hex("ffffff"), ZVColor{0.5f, 0.5f, 0.5002f, 1.0f}})
        EXPECT_EQ(grey.hue_rotated(97.0), grey) << grey.to_hex();
    // Just above the grey threshold the colour turns.
    ZVColor tinted{0.5f, 0.5f, 0.502f, 1.0f};
    // Blue differs by 0.002 here, against 0.0002 in the colour that must stay still, so the
    // threshold lies between the two.
    EXPECT_NE(tinted.hue_rotated(97.0), tinted);
}

TEST_F(StyleTables, HueShiftedPartsTurnAlbedoAndGlow) {
    ZVSkin s =
        ZVSkin::from_json("s", parse(R"({"rail": {"albedo": "ff0000", "glow": "0000ff", "energy": 1}})"));
    // Albedo and glow turn by the same angle: red goes to green, and blue at 240 passes 360 and
    // ends as red. The result is a separate part with its energy unchanged.
    ZVSkinPart turned = s.hue_shifted("rail", 120);
    expect_near(turned.albedo, hex("00ff00"), "albedo");
    expect_near(turned.glow, hex("ff0000"), "glow");
    EXPECT_DOUBLE_EQ(turned.energy, 1.0);
    EXPECT_EQ(s.hue_shifted("felt", 120).albedo, hex("808080")) << "a missing part is grey and stays so";
}

// --- impact and trail styles -----------------------------------------------------

TEST_F(StyleTables, ImpactStyleKeysAndDefaults) {
    // An empty description shows the default of each key; changing one in the program alters the
    // look of styles that leave that key out.
    ZVImpactStyle d = ZVImpactStyle::from_json("d", parse("{}"));
    EXPECT_EQ(d.title, "d");
    EXPECT_EQ(d.accent, hex("ffffff"));
    EXPECT_DOUBLE_EQ(d.mix, 0.0);
    EXPECT_EQ(d.burst, 1);
    EXPECT_DOUBLE_EQ(d.decay, 3.4);
    EXPECT_DOUBLE_EQ(d.scale_min, 0.5);
    EXPECT_DOUBLE_EQ(d.scale_grow, 2.6);
    EXPECT_DOUBLE_EQ(d.alpha_max, 0.85);
    EXPECT_DOUBLE_EQ(d.shake_mult, 1.0);
    EXPECT_DOUBLE_EQ(d.inner_radius, 0.035);
    EXPECT_DOUBLE_EQ(d.outer_radius, 0.055);

    ZVImpactStyle s = ZVImpactStyle::from_json("s", parse(R"({"title": "S", "accent": "ff0000", "mix": 0.5,
        "burst": 3, "decay": 2.0, "scale_min": 0.4, "scale_grow": 3.0, "alpha_max": 0.7, "shake_mult": 1.5,
        "inner_radius": 0.03, "outer_radius": 0.06})"));
    EXPECT_EQ(s.title, "S");
    EXPECT_EQ(s.burst, 3);
    EXPECT_DOUBLE_EQ(s.decay, 2.0);
    // The accent takes the share given by mix: at 0.5, blue and the red accent meet halfway. The
    // cushion uses half of that share, 0.25, and so stays closer to the colour passed in.
    expect_near(s.impact_color(hex("0000ff")), {0.5f, 0.0f, 0.5f, 1.0f}, "impact tint");
    expect_near(s.cushion_color(hex("0000ff")), {0.25f, 0.0f, 0.75f, 1.0f}, "cushion tint, half the mix");
    // A power of 2.0 counts as 1.0, and the shake is 0.067 times the style's factor of 1.5, about
    // 0.1.
    EXPECT_DOUBLE_EQ(s.shake(2.0), (0.012 + 0.055) * 1.5) << "power clamped";
    EXPECT_DOUBLE_EQ(s.start_scale(0.5), 0.4 + 0.25);
    // The flag reverses the growth: with true, 0.25 counts as 0.75 of the way and the scale is
    // 2.65, with false it counts as 0.25 and the scale is 1.15.
    EXPECT_DOUBLE_EQ(s.ring_scale(0.25, true), 0.4 + 0.75 * 3.0);
    EXPECT_DOUBLE_EQ(s.ring_scale(0.25, false), 0.4 + 0.25 * 3.0);
    EXPECT_DOUBLE_EQ(s.ring_alpha(0.5), 0.35);
    // The factor 3.4 is the largest scale of the ring, 0.4 + 3.0, which makes the reach 0.255.
    EXPECT_NEAR(s.reach(), (0.045 + 0.03) * 3.4, 1e-12);
    // A negative count is raised to 0, which differs from the default of 1 for a missing key.
    EXPECT_EQ(ZVImpactStyle::from_json("n", parse(R"({"burst": -2})")).burst, 0);
    EXPECT_DOUBLE_EQ(ZVImpactStyle::echo_life(0), 1.0);
    EXPECT_DOUBLE_EQ(ZVImpactStyle::echo_life(2), 1.0 - 0.6);
}

TEST_F(StyleTables, WidestImpactReachCoversEveryStyleWithAFloor) {
    // Style "a" has a scale of zero and so reaches nowhere, which leaves "b" to decide the result
    // even though it comes second.
    ZVStyleTable impacts = ZVStyleTable::from_text(
        R"({"a": {"scale_min": 0.0, "scale_grow": 0.0}, "b": {"outer_radius": 0.1}})");
    ZVImpactStyle b = ZVImpactStyle::load_style(impacts, "b");
    EXPECT_DOUBLE_EQ(ZVImpactStyle::widest_reach(impacts), b.reach());
    impacts = ZVStyleTable::from_text(R"({"a": {"scale_min": 0.0, "scale_grow": 0.0}})");
    // With the zero-scale style alone, the floor of 0.01 takes the place of a reach of 0.
    EXPECT_DOUBLE_EQ(ZVImpactStyle::widest_reach(impacts), 0.01);
}

TEST_F(StyleTables, TrailStyleKeysDefaultsAndRibbon) {
    ZVTrailStyle d = ZVTrailStyle::from_json("d", parse("{}"));
    EXPECT_EQ(d.title, "d");
    EXPECT_EQ(d.cold, hex("3fb6ff"));
    EXPECT_EQ(d.hot, hex("fff0d8"));
    EXPECT_DOUBLE_EQ(d.width_mult, 1.0);
    EXPECT_DOUBLE_EQ(d.alpha_mult, 1.0);
    EXPECT_DOUBLE_EQ(d.taper, 2.0);

    ZVTrailStyle s = ZVTrailStyle::from_json("s", parse(R"({"title": "S", "cold": "000000", "hot": "ffffff",
        "width_mult": 2.0, "alpha_mult": 0.5, "taper": 3.0})"));
    EXPECT_EQ(s.title, "S");
    expect_near(s.color(0.5), {0.5f, 0.5f, 0.5f, 1.0f}, "half heat");
    // The taper is an exponent: 0.5 cubed is 0.125. With the 0.9 and the style's alpha_mult of 0.5
    // that makes 0.05625.
    EXPECT_DOUBLE_EQ(s.opacity(0.5, 1.0), 0.125 * 0.9 * 0.5);
    EXPECT_DOUBLE_EQ(s.opacity(0.0, 0.0), 0.0) << "the tail fades out";
    // The ribbon keeps a minimum half width of 0.008 after the style's factor of 2, and reaches
    // 0.064 when both arguments are 1.
    EXPECT_DOUBLE_EQ(s.half_width(0.0, 0.0), 0.004 * 2.0);
    EXPECT_NEAR(s.half_width(1.0, 1.0), (0.004 + 0.028) * 2.0, 1e-12);
    // Compared as floats because the channel is stored as one; the double 0.225 would not match it
    // exactly.
    EXPECT_FLOAT_EQ(s.vertex_color(1.0, 0.0).a, static_cast<float>(0.45 * 0.5));
}

// --- the packaged files ----------------------------------------------------------

TEST_F(StyleTables, PackagedSkinsHoldTheRequiredSkinsWithEveryPart) {
    const ZVContent content = ZVContent::load();
    const ZVStyleTable& skins = content.skins;
    std::vector<std::string> ids = skins.order;
    EXPECT_GE(ids.size(), 12u);
    std::set<std::string> have(ids.begin(), ids.end());
    // The fallback and the three boss skins that duel_skin looks up by name. If one of the boss
    // skins were missing, its act would quietly take a skin by rank instead.
    for (const char* id : {"neon", "ebene_neon", "magma_vif", "bleu_klein_vif"})
        EXPECT_TRUE(have.count(id)) << id;
    std::set<std::string> titles;
    for (const std::string& id : ids) {
        // The pointer can be followed unchecked, because the ids come from the same table's own
        // order.
        const ZVOrderedJson& d = *skins.find(id);
        EXPECT_TRUE(is_text(d, "title")) << id;
        titles.insert(ZVSkin::title_of(skins, id));
        EXPECT_TRUE(is_hex(d, "background")) << id;
        EXPECT_TRUE(is_hex(d, "ambient")) << id;
        EXPECT_TRUE(is_number(d, "ambient_energy")) << id;
        // The one optional key: leaving it out means no rotation, but when present it must be a
        // number, as any other value would be ignored without notice.
        if (zvjson::find(d, "cycle")) {
            EXPECT_TRUE(is_number(d, "cycle")) << id;
        }
        for (std::string_view part : ZVSkin::PARTS) {
            const ZVOrderedJson* p = zvjson::find(d, part);
            // Has to stop the test, since the checks below follow p. The loader itself would
            // accept the gap and draw the part grey or magenta.
            ASSERT_TRUE(p && p->is_object()) << id << " / " << part;
            EXPECT_TRUE(is_hex(*p, "albedo") && is_hex(*p, "glow")) << id << " / " << part;
            for (const char* key : {"roughness", "metallic", "energy"})
                EXPECT_TRUE(is_number(*p, key)) << id << " / " << part << " / " << key;
        }
        ZVSkin s = ZVSkin::load_skin(skins, id);
        // An unknown id would come back as the fallback, so getting the same id shows that the
        // skin itself was loaded.
        EXPECT_EQ(s.id, id);
        for (std::string_view part : ZVSkin::PARTS) EXPECT_NE(s.shown_color(part), ZVColor::magenta()) << id;
    }
    // The set drops repeated titles, so equal sizes mean that no two skins share one.
    EXPECT_EQ(titles.size(), ids.size()) << "every skin has its own title";
    EXPECT_TRUE(skins.has(ZVSkin::FALLBACK));
}

TEST_F(StyleTables, PackagedImpactAndTrailStylesHoldEveryKey) {
    struct Case {
        // A reference, so the content loaded below has to outlive the cases; it is declared before
        // the loop for that reason.
        const ZVStyleTable& table;
        const char* fallback;
        std::vector<const char*> colours, numbers;
    };
    const ZVContent content = ZVContent::load();
    for (const Case& c : {Case{content.impacts,
                               ZVImpactStyle::FALLBACK,
                               {"accent"},
                               {"mix", "burst", "decay", "scale_min", "scale_grow", "alpha_max", "shake_mult",
                                "inner_radius", "outer_radius"}},
                          Case{content.trails,
                               ZVTrailStyle::FALLBACK,
                               {"cold", "hot"},
                               {"width_mult", "alpha_mult", "taper"}}}) {
        EXPECT_GE(c.table.order.size(), 6u) << c.fallback;
        // The fallback must come from the file, or unknown ids would get the built-in style
        // instead.
        EXPECT_TRUE(c.table.has(c.fallback));
        std::set<std::string> titles;
        for (const std::string& id : c.table.order) {
            const ZVOrderedJson& d = *c.table.find(id);
            EXPECT_TRUE(is_text(d, "title")) << id;
            titles.insert(c.table.title_of(id));
            for (const char* key : c.colours) EXPECT_TRUE(is_hex(d, key)) << id << " / " << key;
            for (const char* key : c.numbers) EXPECT_TRUE(is_number(d, key)) << id << " / " << key;
        }
        EXPECT_EQ(titles.size(), c.table.order.size()) << c.fallback;
    }
    // The checks above look at the types of the values; these look at the ranges, on the records
    // as loaded.
    for (const std::string& id : content.impacts.order) {
        ZVImpactStyle s = ZVImpactStyle::load_style(content.impacts, id);
        // Stricter than the loader, which accepts 0.
        EXPECT_GE(s.burst, 1) << id;
        EXPECT_GT(s.decay, 0.0) << id;
        // The inner edge must lie strictly inside the outer one, otherwise the ring would have no
        // width.
        EXPECT_LT(s.inner_radius, s.outer_radius) << id;
    }
}

TEST_F(StyleTables, PackagedAudioManifestNamesTheMusicStyles) {
    std::optional<ZVOrderedJson> doc = ZVJsonIO::read_file_ordered(ZVPaths::data_file("audio.json"));
    ASSERT_TRUE(doc && doc->is_object());
    const ZVOrderedJson* music = zvjson::find(*doc, "music");
    ASSERT_TRUE(music && music->is_object());
    const ZVOrderedJson* styles = zvjson::find(*music, "styles");
    ASSERT_TRUE(styles && styles->is_object());
    EXPECT_GE(styles->size(), 4u);
    std::set<std::string> titles;
    // Written with iterators because the style's name, needed in the messages, comes from key().
    for (auto it = styles->begin(); it != styles->end(); ++it) {
        ASSERT_TRUE(it->is_object()) << it.key();
        EXPECT_TRUE(is_text(*it, "title")) << it.key();
        titles.insert(zvjson::string(*it, "title", ""));
        const ZVOrderedJson* layers = zvjson::find(*it, "layers");
        const ZVOrderedJson* enter = zvjson::find(*it, "enter");
        // Both pointers are followed on the next line, so a missing or wrongly typed list must end
        // the test here.
        ASSERT_TRUE(layers && layers->is_array() && enter && enter->is_array()) << it.key();
        // More thresholds than layers are accepted; fewer would leave a layer without one.
        EXPECT_GE(enter->size(), layers->size()) << it.key() << ": one threshold per layer";
        EXPECT_TRUE(is_number(*it, "bpm")) << it.key();
    }
    EXPECT_EQ(titles.size(), styles->size());
    // Ties two parts of the manifest together: renaming a style without changing "default" fails
    // here.
    EXPECT_TRUE(styles->contains(zvjson::string(*music, "default", ""))) << "the default names a style";
    for (const char* key : {"sfx", "voice"}) {
        const ZVOrderedJson* v = zvjson::find(*doc, key);
        EXPECT_TRUE(v && v->is_object()) << key;
    }
    const ZVOrderedJson* per_skin = zvjson::find(*music, "per_skin");
    EXPECT_TRUE(per_skin && per_skin->is_object());
}
