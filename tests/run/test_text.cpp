/*
 * Checks how texts are looked up, formatted, put in the plural and matched to a language, then
 * checks the packaged texts themselves. Many tests set a language on a ZVText over a ZVStrings
 * table, read from JSON written for the test or from the packaged file, and compare what t and n
 * return. A lookup goes from the current language to French and then to the key itself. Other
 * tests call the functions that turn counts, language tags and environment variables into plural
 * forms and codes. The last ones join the texts to the powers, supers and simulation values that
 * use them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <regex>
#include <set>

#include "base/zv_paths.hpp"
#include "run/zv_catalogue.hpp"
#include "run/zv_content.hpp"
#include "run/zv_power_levels.hpp"
#include "run/zv_sim_texts.hpp"
#include "run/zv_super.hpp"
#include "run/zv_text.hpp"
#include "sim/zv_ai.hpp"
#include "support/zv_test_text.hpp"
#include "zv_run_fixtures.hpp"

namespace {
class Text : public ::testing::Test {};

// A private table for one test, and a French text over it.
struct TextCase {
    ZVDataDirCase dir;
    // The text reads through this object and holds no copy of it, as FileIsKeptUntilLoadedAgain
    // shows. So strings must live as long as text, and a copied TextCase would have a text still
    // tied to the first one's strings.
    ZVStrings strings;
    ZVText text;
    explicit TextCase(const std::string& json) {
        // The file must be in place before the next line, which reads it without being given a
        // path.
        dir.put(ZVStrings::FILE_NAME, json);
        strings = zv_test_read_strings();
        text = ZVText(strings);
    }
};

// The printf conversions of a text in order ("%s", "%d", "%.1f"), "%%" left out.
std::vector<std::string> placeholders(const std::string& text) {
    // "%%" has to be matched as a unit. A space is a valid flag, so in "%d %% pour %s" the second
    // percent sign would otherwise start a false conversion, "% p". With it, the result is "%d"
    // and "%s".
    static const std::regex CONVERSION(R"(%%|%[-+ #0]*[0-9]*(\.[0-9]+)?[a-zA-Z])");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), CONVERSION); it != std::sregex_iterator();
         ++it) {
        std::string found = it->str();
        if (found != "%%") out.push_back(found);
    }
    return out;
}
} // namespace

// --- lookups -----------------------------------------------------------------

TEST_F(Text, LookupFallsBackToFrenchThenToTheKey) {
    TextCase c(R"({"fr": {"only.fr": "Seulement en français", "both": "Les deux"},
                   "de": {"both": "Beide"}})");
    ASSERT_EQ(c.text.set_locale("de"), "de");
    EXPECT_EQ(c.text.t("only.fr"), "Seulement en français");
    EXPECT_EQ(c.text.t("both"), "Beide");
    EXPECT_EQ(c.text.t("ui.nowhere"), "ui.nowhere");
    c.text.set_locale("fr");
    EXPECT_EQ(c.text.t("both"), "Les deux");
}

TEST_F(Text, ArgumentsFormatOnlyWhenGiven) {
    TextCase c(R"({"fr": {"ui.bonus": "+%d %% pour %s", "ui.ratio": "%.1f"}})");
    // Without arguments the text comes back raw, so even "%%" keeps both signs; it becomes a
    // single one when arguments are formatted.
    EXPECT_EQ(c.text.t("ui.bonus"), "+%d %% pour %s");
    EXPECT_EQ(c.text.t("ui.bonus", 12, "Léa"), "+12 % pour Léa");
    EXPECT_EQ(c.text.t("ui.ratio", 0.5), "0.5");
    // A missing key is formatted like any text.
    EXPECT_EQ(c.text.t("ui.missing %d", 3), "ui.missing 3");
}

TEST_F(Text, TextThatDoesNotFormatComesBackUnformatted) {
    // A wrong argument type, a missing argument and an incomplete conversion. In each case the
    // whole text is returned as written, not a half-filled one.
    TextCase c(R"({"fr": {"wrong.type": "%d pièces", "too.few": "%s contre %s", "bad": "%"}})");
    EXPECT_EQ(c.text.t("wrong.type", "beaucoup"), "%d pièces");
    EXPECT_EQ(c.text.t("too.few", "Léa"), "%s contre %s");
    EXPECT_EQ(c.text.t("bad", 1), "%");
}

TEST_F(Text, CountedGoldUsesEachLanguagesForms) {
    struct Row {
        const char* code;
        int64_t count;
        const char* text;
    };
    // French uses the singular for 0 and for -1, since the sign does not count. English gold reads
    // the same in both forms, so these rows cannot show which form was chosen; the small table
    // below does.
    const Row rows[] = {
        {"fr", 0, "0 pièce d'or"},   {"fr", 1, "1 pièce d'or"}, {"fr", 2, "2 pièces d'or"},
        {"fr", -1, "-1 pièce d'or"}, {"en", 0, "0 gold"},       {"en", 1, "1 gold"},
    };
    ZVText text = zv_test_text();
    for (const Row& r : rows) {
        text.set_locale(r.code);
        EXPECT_EQ(text.n("n.gold", r.count), r.text) << r.code << " " << r.count;
    }
    // English 0 takes "other": a French-only "one" must not capture it.
    TextCase c(R"({"fr": {"n.x.one": "un", "n.x.other": "autre"}, "en": {"n.x.other": "other"}})");
    c.text.set_locale("en");
    EXPECT_EQ(c.text.n("n.x", 0), "other");
    // The wanted form is sought in both languages before "other" is tried. For 1 the form is
    // "one": English lacks it, French has "un", and that wins over the English "other".
    EXPECT_EQ(c.text.n("n.x", 1), "un");
}

TEST_F(Text, CountedTextFallsBackToOtherThenToTheKey) {
    TextCase c(R"({"fr": {"n.foe.one": "%d adversaire", "n.foe.other": "%d adversaires",
                          "n.win.other": "%s : %d victoires", "n.plain": "%d fois"},
                   "ru": {"n.foe.one": "%d соперник"}})");
    c.text.set_locale("ru");
    // Russian puts 21 in "one", which the table has. 5 is "many", found in neither language, so
    // the French "other" is used. With no further arguments, the count itself fills the "%d".
    EXPECT_EQ(c.text.n("n.foe", 21), "21 соперник");
    EXPECT_EQ(c.text.n("n.foe", 5), "5 adversaires") << "no \"many\" anywhere: \"other\" is used";
    // When arguments are given, they alone fill the text and the count just selects the form. That
    // is why 3 is passed twice.
    EXPECT_EQ(c.text.n("n.win", 3, "Léa", 3), "Léa : 3 victoires");
    // No form of this key exists, so the key without a suffix is tried before giving up.
    EXPECT_EQ(c.text.n("n.plain", 4), "4 fois");
    EXPECT_EQ(c.text.n("n.absent", 4), "n.absent");
}

TEST_F(Text, PluralFormsFollowEachLanguagesRule) {
    ZVText text = zv_test_text();
    struct Row {
        const char* code;
        std::vector<int64_t> counts;
        const char* form;
    };
    // In Russian 21 and 101 are "one" but 11 and 111 are "many", so the last two digits matter.
    // Polish keeps "one" for 1 alone and makes 21 "many". An unknown code such as "xx" still gets
    // "one" for 1.
    const std::vector<Row> rows = {
        {"ru", {1, 21, 101, -21}, "one"},
        {"ru", {2, 3, 4, 22, 23, 24}, "few"},
        {"ru", {0, 5, 11, 12, 13, 14, 25, 111}, "many"},
        {"uk", {31}, "one"},
        {"uk", {112}, "many"},
        {"pl", {1}, "one"},
        {"pl", {2, 4, 22, 104}, "few"},
        {"pl", {0, 5, 12, 21, 111}, "many"},
        {"fr", {0, 1, -1}, "one"},
        {"fr", {2, 100}, "other"},
        {"pt", {0}, "one"},
        {"en", {1, -1}, "one"},
        {"en", {0, 2, 21}, "other"},
        {"de", {0}, "other"},
        {"ja", {1, 0}, "other"},
        {"ig", {1}, "other"},
        {"xx", {1}, "one"},
    };
    for (const Row& r : rows)
        for (int64_t n : r.counts) EXPECT_EQ(ZVText::plural_form(n, r.code), r.form) << r.code << " " << n;

    // The magnitude of this count, 9223372036854775808, does not fit in int64_t, so simply
    // negating it would overflow. It ends in 08, which Russian puts in "many".
    EXPECT_EQ(ZVText::plural_form(std::numeric_limits<int64_t>::min(), "ru"), "many");
    text.set_locale("pl");
    EXPECT_EQ(text.plural_form(22), "few") << "the current language by default";
}

// Every language against the class its rule puts it in.
TEST_F(Text, PluralFormsOfEveryLanguage) {
    // Chosen to separate the classes: 0 tells French from English, 21 tells Russian from Polish,
    // and 112 against 22 shows that numbers ending in 12 are not "few". The forms of each rule
    // follow this order.
    const int64_t counts[] = {0, 1, 2, 5, 11, 21, 22, 112};
    struct Rule {
        std::vector<std::string> codes;
        std::vector<std::string> forms; // one per count above
    };
    const std::vector<Rule> rules = {
        {{"ja", "ko", "zh", "id", "vi", "th", "yo", "ms", "my", "ka", "ig"},
         {"other", "other", "other", "other", "other", "other", "other", "other"}},
        {{"fr", "pt", "hi", "bn", "zu", "ln", "am", "mg"},
         {"one", "one", "other", "other", "other", "other", "other", "other"}},
        {{"ru", "uk"}, {"many", "one", "few", "many", "many", "one", "few", "many"}},
        {{"pl"}, {"many", "one", "few", "many", "many", "many", "few", "many"}},
        {{"en", "de", "es", "it", "tr", "ar", "nl", "sv", "fi", "fil", "sw", "ha", "af", "cs", "hu", "ro",
          "da", "no", "el", "ca", "eu", "ta", "te", "ur", "mr", "pa",  "kk", "fa", "he", "om", "so", "sn"},
         {"other", "one", "other", "other", "other", "other", "other", "other"}},
    };
    std::set<std::string> covered;
    for (const Rule& rule : rules) {
        for (const std::string& code : rule.codes) {
            EXPECT_TRUE(covered.insert(code).second) << code << " listed twice";
            for (size_t i = 0; i < std::size(counts); ++i) {
                EXPECT_EQ(ZVText::plural_form(counts[i], code), rule.forms[i]) << code << " " << counts[i];
                EXPECT_EQ(ZVText::plural_form(-counts[i], code), rule.forms[i]) << code << " " << -counts[i];
            }
        }
    }
    // A language added to LOCALES fails here until it is given a class above, and so does a class
    // that names an unsupported code.
    EXPECT_EQ(covered, std::set<std::string>(ZVText::LOCALES.begin(), ZVText::LOCALES.end()));
}

TEST_F(Text, PluralRootDropsOneTrailingForm) {
    // The form must be a whole last part after a dot. "n.other.one" loses just ".one",
    // "ui.someone" has no such part, and a bare "one" has no root before it.
    const std::pair<const char*, const char*> rows[] = {
        {"n.gold.one", "n.gold"},     {"n.gold.few", "n.gold"}, {"n.gold.many", "n.gold"},
        {"n.gold.other", "n.gold"},   {"n.gold", "n.gold"},     {"n.other.one", "n.other"},
        {"ui.someone", "ui.someone"}, {"one", "one"},
    };
    for (const auto& [key, root] : rows) EXPECT_EQ(ZVText::plural_root(key), root) << key;
}

TEST_F(Text, RawHasAndKeysReadOneLanguageOnly) {
    TextCase c(R"({"fr": {"b": "Bé", "a": "A %d", "num": 3}, "en": {"a": "A"}, "de": "nein", "es": {}})");
    c.text.set_locale("en");
    EXPECT_EQ(c.text.strings()->raw("a", "fr"), "A %d");
    EXPECT_EQ(c.text.strings()->raw("b", "en"), "") << "no fallback";
    EXPECT_TRUE(c.text.strings()->has("b", "fr"));
    EXPECT_FALSE(c.text.strings()->has("b", "en"));
    EXPECT_FALSE(c.text.strings()->has("num", "fr")) << "a text that is not a string is left out";
    // Keys come back sorted, not in file order: the file has "b" before "a".
    // FrenchAndEnglishHoldTheSameKeysAndPlaceholders can therefore compare two lists directly.
    EXPECT_EQ(c.text.strings()->keys("fr"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(c.text.strings()->keys("de").empty()) << "a language whose value is not an object is ignored";
    EXPECT_TRUE(c.text.strings()->keys("es").empty());
    EXPECT_TRUE(c.text.strings()->keys("zz").empty());
}

// --- the file ------------------------------------------------------------------

TEST_F(Text, BadFilesWarnAndLeaveEveryKeyBare) {
    struct Row {
        const char* content; // nullptr: no file
        const char* warning;
    };
    const Row rows[] = {
        {nullptr, "Fichier de textes introuvable : "},
        {"{\"fr\": {\"ui.settings.back\": ", "Fichier de textes illisible : "},
        {"[{\"fr\": {\"ui.settings.back\": \"Retour\"}}]", "Fichier de textes illisible : "},
        {"\"fr\"", "Fichier de textes illisible : "},
    };
    for (const Row& r : rows) {
        ZVDataDirCase dir;
        if (r.content) dir.put(ZVStrings::FILE_NAME, r.content);
        const ZVContent content = ZVContent::load(dir.data.path);
        const ZVText text(content.strings);
        std::string path = ZVPaths::data_file(ZVStrings::FILE_NAME);
        // A search and not an equality, because this directory holds no other data file and
        // loading the content warns about those too, supers.json among them.
        EXPECT_NE(dir.warnings().find(r.warning + path), std::string::npos) << dir.warnings();
        EXPECT_EQ(text.t("ui.settings.back"), "ui.settings.back");
        // With no text at all, n returns the key it was given, without a form such as ".other".
        EXPECT_EQ(text.n("n.gold", 2), "n.gold");
        EXPECT_TRUE(content.strings.keys("fr").empty());
    }
}

TEST_F(Text, FileIsKeptUntilLoadedAgain) {
    ZVDataDirCase dir;
    dir.put(ZVStrings::FILE_NAME, R"({"fr": {"k": "avant"}})");
    ZVStrings strings = zv_test_read_strings();
    const ZVText text(strings);
    dir.put(ZVStrings::FILE_NAME, R"({"fr": {"k": "après"}})");
    EXPECT_EQ(text.t("k"), "avant");
    // Assigning to the same object is enough: text sees the new table without being built again.
    // Rewriting the file alone changed nothing.
    strings = zv_test_read_strings();
    EXPECT_EQ(text.t("k"), "après");
    EXPECT_EQ(dir.warnings(), "");
}

// --- languages -----------------------------------------------------------------

TEST_F(Text, LocalesAreDistinctWithANameEach) {
    std::set<std::string_view> codes(ZVText::LOCALES.begin(), ZVText::LOCALES.end());
    // A code listed twice would make the set smaller than 54.
    EXPECT_EQ(codes.size(), 54u);
    EXPECT_EQ(ZVText::LOCALES.front(), ZVText::FALLBACK);
    EXPECT_EQ(ZVText::LOCALES.back(), "sn");
    const std::pair<const char*, const char*> names[] = {
        {"fr", "Français"}, {"ru", "Русский"}, {"fil", "Filipino"}, {"ja", "日本語"}, {"sn", "chiShona"},
        {"xx", "xx"},       {"", ""},
    };
    for (const auto& [code, name] : names) EXPECT_EQ(ZVText::locale_name(code), name) << code;
}

TEST_F(Text, EveryLanguageHasItsOwnName) {
    // Kept in the order of LOCALES, since the loop compares by index. That order is also the one
    // next_locale steps through.
    const std::pair<const char*, const char*> table[] = {
        {"fr", "Français"},   {"en", "English"},       {"de", "Deutsch"},
        {"es", "Español"},    {"it", "Italiano"},      {"pt", "Português"},
        {"pl", "Polski"},     {"ru", "Русский"},       {"tr", "Türkçe"},
        {"ja", "日本語"},     {"ko", "한국어"},        {"zh", "简体中文"},
        {"ar", "العربية"},    {"hi", "हिन्दी"},         {"id", "Bahasa Indonesia"},
        {"vi", "Tiếng Việt"}, {"th", "ไทย"},           {"nl", "Nederlands"},
        {"bn", "বাংলা"},      {"sv", "Svenska"},       {"fi", "Suomi"},
        {"fil", "Filipino"},  {"sw", "Kiswahili"},     {"ha", "Hausa"},
        {"zu", "isiZulu"},    {"ln", "Lingála"},       {"yo", "Yorùbá"},
        {"af", "Afrikaans"},  {"am", "አማርኛ"},          {"uk", "Українська"},
        {"cs", "Čeština"},    {"hu", "Magyar"},        {"ro", "Română"},
        {"da", "Dansk"},      {"no", "Norsk"},         {"el", "Ελληνικά"},
        {"ca", "Català"},     {"eu", "Euskara"},       {"ta", "தமிழ்"},
        {"te", "తెలుగు"},      {"ur", "اردو"},          {"mr", "मराठी"},
        {"pa", "ਪੰਜਾਬੀ"},      {"ms", "Bahasa Melayu"}, {"my", "မြန်မာစာ"},
        {"kk", "Қазақ тілі"}, {"fa", "فارسی"},         {"he", "עברית"},
        {"ka", "ქართული"},    {"ig", "Asụsụ Igbo"},    {"om", "Afaan Oromoo"},
        {"so", "Soomaali"},   {"mg", "Malagasy"},      {"sn", "chiShona"},
    };
    // Must stop the test on a mismatch: the loop runs to LOCALE_COUNT and would read past the end
    // of a shorter table.
    ASSERT_EQ(std::size(table), ZVText::LOCALE_COUNT);
    for (size_t i = 0; i < ZVText::LOCALE_COUNT; ++i) {
        EXPECT_EQ(ZVText::LOCALES[i], table[i].first) << i;
        EXPECT_EQ(ZVText::locale_name(table[i].first), table[i].second) << table[i].first;
    }
}

TEST_F(Text, SetLocaleAcceptsSupportedCodesOnly) {
    ZVText text = zv_test_text();
    const std::pair<const char*, const char*> rows[] = {
        {"de", "de"}, {"fil", "fil"}, {"sn", "sn"}, {"xx", "fr"}, {"DE", "fr"}, {"pt-BR", "fr"}, {"", "fr"},
    };
    for (const auto& [code, now] : rows) {
        // Starting from Russian shows that a refused code switches to French and does not keep the
        // previous language. Codes must match exactly: "DE" and "pt-BR" are refused, and turning
        // such tags into codes is the work of normalize_code.
        text.set_locale("ru");
        EXPECT_EQ(text.set_locale(code), now) << code;
        EXPECT_EQ(text.locale(), now) << code;
    }
}

TEST_F(Text, NextLocaleWrapsBothWays) {
    ZVText text = zv_test_text();
    struct Row {
        const char* from;
        int step;
        const char* to;
    };
    // With 54 languages, a step of 54 returns to the start. From "fr" at index 0, -55 wraps to 53,
    // "sn"; from "mg" at 52, 3 gives 55, which wraps to 1, "en". C++ keeps the sign of a
    // remainder, so negative steps need their own rows.
    const Row rows[] = {
        {"sn", 1, "fr"},  {"fr", -1, "sn"},  {"fr", 1, "en"}, {"fr", 2, "de"},
        {"en", 54, "en"}, {"fr", -55, "sn"}, {"mg", 3, "en"}, {"de", 0, "de"},
    };
    for (const Row& r : rows) {
        text.set_locale(r.from);
        EXPECT_EQ(text.next_locale(r.step), r.to) << r.from << " " << r.step;
        EXPECT_EQ(text.locale(), r.to);
    }
    text.set_locale("fr");
    EXPECT_EQ(text.next_locale(), "en");
}

TEST_F(Text, NormalizeCodeTable) {
    // Blanks around the tag are dropped, case is ignored, and what precedes the first "-" or "_"
    // decides. "in" and "tl" are aliases of "id" and "fil", but only as whole parts: "ind", "tlh"
    // and "inx-en" give nothing. An empty result means that no supported language was named.
    const std::pair<const char*, const char*> rows[] = {
        {"pt-BR", "pt"},   {"zh_TW", "zh"},      {"FIL", "fil"},    {"nb-NO", ""},
        {"in-ID", "id"},   {"in", "id"},         {"in_ID", "id"},   {"tl", "fil"},
        {"tl-PH", "fil"},  {"iw", ""},           {"nb", ""},        {"", ""},
        {"  EN  ", "en"},  {"\tde-AT\n", "de"},  {"en-US_x", "en"}, {"ind", ""},
        {"fil-PH", "fil"}, {"sr-Latn-RS", ""},   {"   ", ""},       {" EN ", "en"},
        {"PT-br", "pt"},   {"zh-Hant-TW", "zh"}, {"no-NO", "no"},   {"NB", ""},
        {"he-IL", "he"},   {"iw-IL", ""},        {"TL", "fil"},     {"In_id", "id"},
        {"tlh", ""},       {"-en", ""},          {"_", ""},         {"inx-en", ""},
    };
    for (const auto& [tag, code] : rows) EXPECT_EQ(ZVText::normalize_code(tag), code) << "[" << tag << "]";
}

TEST_F(Text, DetectLocaleReadsTheSystemLocale) {
    struct Row {
        const char* lc_all;
        const char* lc_messages;
        const char* lang;
        const char* code;
    };
    // LC_ALL comes before LC_MESSAGES, and LC_MESSAGES before LANG; an empty value counts as
    // unset. The encoding after "." and the modifier after "@" are ignored.
    const Row rows[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "de"},
        {"pt_BR.UTF-8", nullptr, "de_DE.UTF-8", "pt"},
        {nullptr, "ru_RU.KOI8-R", "de_DE.UTF-8", "ru"},
        {"", "", "es_ES", "es"},
        {nullptr, nullptr, "ca_ES@valencia", "ca"},
        {nullptr, nullptr, "tl_PH.UTF-8", "fil"},
        {nullptr, nullptr, "nb_NO.UTF-8", "fr"},
        {nullptr, nullptr, "C", "fr"},
        {nullptr, nullptr, "POSIX", "fr"},
        {nullptr, nullptr, "", "fr"},
        {nullptr, nullptr, nullptr, "fr"},
        // C and POSIX name no language and are passed over; any other value set
        // decides, even one naming an unsupported language.
        {"C.UTF-8", nullptr, "de_DE.UTF-8", "de"},
        {"C", "POSIX", "it_IT.UTF-8", "it"},
        {nullptr, "POSIX", "C", "fr"},
        {"nb_NO.UTF-8", nullptr, "de_DE.UTF-8", "fr"},
        {nullptr, "sv_SE.UTF-8", "C.UTF-8", "sv"},
        {nullptr, nullptr, "  PT_br.utf8", "pt"},
    };
    for (const Row& r : rows) {
        // All three variables are set up for each row, otherwise a value from the machine running
        // the tests could decide the result.
        ZVEnvGuard all("LC_ALL", r.lc_all);
        ZVEnvGuard messages("LC_MESSAGES", r.lc_messages);
        ZVEnvGuard lang("LANG", r.lang);
        EXPECT_EQ(ZVText::detect_locale(), r.code) << (r.lang ? r.lang : "(none)");
    }
    // The web functions report nothing here with an empty code, where detect_locale would answer
    // "fr".
    EXPECT_EQ(ZVText::detect_web_url_locale(), "");
    EXPECT_EQ(ZVText::detect_web_locale(), "");
}

// --- the packaged texts ----------------------------------------------------------

TEST_F(Text, FrenchAndEnglishHoldTheSameKeysAndPlaceholders) {
    std::vector<std::string> fr = zv_test_strings().keys("fr");
    ASSERT_FALSE(fr.empty());
    EXPECT_EQ(fr, zv_test_strings().keys("en"));
    for (const std::string& key : fr) {
        // A key missing in English has already failed the comparison above, so it is not reported
        // a second time.
        if (!zv_test_strings().has(key, "en")) continue;
        // Order matters as well as type, because arguments are passed by position. If one language
        // had "%s %d" and the other "%d %s", the same call would leave one of them unformatted.
        EXPECT_EQ(placeholders(zv_test_strings().raw(key, "fr")),
                  placeholders(zv_test_strings().raw(key, "en")))
            << key;
    }
}

TEST_F(Text, EveryPowerSuperAndUsedKeyHasAFrenchText) {
    std::vector<std::string> needed = {"ui.hud.level",     "ui.gate.title", "ui.gate.working",
                                       "ui.gate.noref",    "ui.gate.same",  "ui.gate.diff",
                                       "ui.settings.back", "n.gold.one",    "n.gold.other"};
    const ZVContent content = ZVContent::load();
    const ZVCatalogue& catalogue = content.catalogue;
    // These checks stop the test early: an empty catalogue would add no keys to the list, and the
    // loop would pass without having tested any power.
    ASSERT_TRUE(catalogue.errors.empty());
    ASSERT_FALSE(catalogue.powers().empty());
    for (const ZVPower& p : catalogue.powers()) {
        needed.push_back("power." + p.id + ".title");
        needed.push_back("power." + p.id + ".desc");
        needed.push_back("family." + std::string(ZVPower::family_key(p.family)));
    }
    ASSERT_GT(ZVSuper::count(content), 0);
    for (int i = 0; i < ZVSuper::count(content); ++i) {
        needed.push_back("super." + ZVSuper::name_of(content, i) + ".title");
        needed.push_back(ZVSuper::desc_key(content, i));
    }
    for (const std::string& key : needed) {
        EXPECT_TRUE(zv_test_strings().has(key, "fr")) << key;
        EXPECT_FALSE(zv_test_strings().raw(key, "fr").empty()) << key;
    }
    // These texts are filled with fixed arguments, so their conversions are pinned down exactly
    // and not just compared between languages.
    EXPECT_EQ(placeholders(zv_test_strings().raw("ui.gate.diff", "fr")), std::vector<std::string>{"%s"});
    EXPECT_EQ(placeholders(zv_test_strings().raw("ui.hud.level", "fr")),
              (std::vector<std::string>{"%s", "%d"}));
}

// --- the texts of other types ------------------------------------------------------

TEST_F(Text, SimulationValuesHaveTheirTexts) {
    ZVText text = zv_test_text();
    ZVPower power;
    power.id = "grand_maillet";
    power.family = ZVPower::Family::MALLET;
    EXPECT_EQ(ZVSimTexts::power_title(text, power), "Grand maillet");
    EXPECT_EQ(ZVSimTexts::power_description(text, power), "Ton maillet est plus large.");
    EXPECT_EQ(ZVSimTexts::family_name(text, power.family), "Maillet");
    EXPECT_EQ(ZVSimTexts::style_label(text, ZVAi::Style::WALL), "Mur");
    EXPECT_EQ(ZVSimTexts::style_label(text, ZVAi::Style::METRONOME), "Métronome");
    // A value outside the enumeration gets the label of BALANCED, not an empty text or a bare key.
    EXPECT_EQ(ZVSimTexts::style_label(text, static_cast<ZVAi::Style>(99)),
              ZVSimTexts::style_label(text, ZVAi::Style::BALANCED));
    // The level is added after the title by ZVPowerLevels, and its abbreviation follows the
    // language too: "niv. 2" in French, "lv. 2" in English.
    power.level_tag = 2;
    EXPECT_EQ(ZVPowerLevels::title(text, power), "Grand maillet niv. 2");
    text.set_locale("en");
    EXPECT_EQ(ZVSimTexts::style_label(text, ZVAi::Style::SLEEPER), "Sleeper");
    EXPECT_EQ(ZVPowerLevels::title(text, power), "Big Mallet lv. 2");
    power.id = "nowhere";
    EXPECT_EQ(ZVSimTexts::power_title(text, power), "power.nowhere.title");
}

TEST_F(Text, SuperTitleComesFromTheTextsThenTheFieldThenTheName) {
    {
        // The inner block ends the life of this directory before the packaged content is loaded
        // below.
        ZVDataDirCase dir;
        dir.put("supers.json", R"({"a": {"title": "Champ A"}, "b": {"title": "Champ B"}, "c": {}})");
        dir.put(ZVStrings::FILE_NAME,
                R"({"fr": {"super.a.title": "Alpha"}, "de": {"super.b.title": "Beta"}})");
        const ZVContent content = ZVContent::load(dir.data.path);
        ZVText text(content.strings);
        EXPECT_EQ(ZVSuper::title_of(content, text, 0), "Alpha");
        // "b" has a German text, but the current language is French, so the title field is used.
        // "c" has neither text nor field and falls back to its name.
        EXPECT_EQ(ZVSuper::title_of(content, text, 1), "Champ B");
        EXPECT_EQ(ZVSuper::title_of(content, text, 2), "c");
        text.set_locale("de");
        // The French text still comes before the title field: "a" has no German text and gives
        // "Alpha", not "Champ A".
        EXPECT_EQ(ZVSuper::title_of(content, text, 0), "Alpha");
        EXPECT_EQ(ZVSuper::title_of(content, text, 1), "Beta");
    }
    const ZVContent content = ZVContent::load();
    ZVText text(content.strings, "en");
    EXPECT_EQ(ZVSuper::title_of(content, text, 0), "Comet");
    text.set_locale("fr");
    // The title field of the first packaged super must agree with its French text, or the fallback
    // would show a different name.
    EXPECT_EQ(ZVSuper::title_of(content, text, 0), ZVSuper::title_field(content, 0));
}
