#pragma once
// The player-facing texts, one table per language, read from strings.json in
// the packaged data. A text is looked up by a dotted key ("ui.map.gold",
// "n.gold") in the current language, then in French, then it is the key
// itself. One table and one current language for the whole program, used from
// the main thread; the file is read on the first lookup and kept. It is the
// one packaged table outside ZVContent: hundreds of interface call sites read
// it, so it stays process-wide until they are given a text context.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/zv_format.hpp"

class ZVText {
public:
    static constexpr const char* FILE_NAME = "strings.json";
    static constexpr const char* FALLBACK = "fr";
    static constexpr size_t LOCALE_COUNT = 54;

    // Cycling order and the language picker's order.
    static constexpr std::array<std::string_view, LOCALE_COUNT> LOCALES = {
        "fr", "en", "de", "es", "it", "pt", "pl", "ru",  "tr", "ja", "ko", "zh", "ar", "hi",
        "id", "vi", "th", "nl", "bn", "sv", "fi", "fil", "sw", "ha", "zu", "ln", "yo", "af",
        "am", "uk", "cs", "hu", "ro", "da", "no", "el",  "ca", "eu", "ta", "te", "ur", "mr",
        "pa", "ms", "my", "kk", "fa", "he", "ka", "ig",  "om", "so", "mg", "sn"};
    // Each language's name in its own script, in the order of LOCALES.
    static constexpr std::array<std::string_view, LOCALE_COUNT> LOCALE_NAMES = {
        "Français",     "English",  "Deutsch",    "Español",       "Italiano",
        "Português",    "Polski",   "Русский",    "Türkçe",        "日本語",
        "한국어",       "简体中文", "العربية",    "हिन्दी",         "Bahasa Indonesia",
        "Tiếng Việt",   "ไทย",      "Nederlands", "বাংলা",         "Svenska",
        "Suomi",        "Filipino", "Kiswahili",  "Hausa",         "isiZulu",
        "Lingála",      "Yorùbá",   "Afrikaans",  "አማርኛ",          "Українська",
        "Čeština",      "Magyar",   "Română",     "Dansk",         "Norsk",
        "Ελληνικά",     "Català",   "Euskara",    "தமிழ்",          "తెలుగు",
        "اردو",         "मराठी",    "ਪੰਜਾਬੀ",      "Bahasa Melayu", "မြန်မာစာ",
        "Қазақ тілі",   "فارسی",    "עברית",      "ქართული",       "Asụsụ Igbo",
        "Afaan Oromoo", "Soomaali", "Malagasy",   "chiShona"};

    // --- table and language ----------------------------------------------------
    // (Re)reads the file; every lookup calls it once when nothing was read yet.
    // A missing or malformed file leaves every table empty.
    static void load_table();
    // A supported code becomes current, anything else selects French; returns
    // the code now current.
    static std::string set_locale(std::string_view code);
    static std::string locale();
    // Moves the current language along LOCALES by step, wrapping both ways.
    static std::string next_locale(int step = 1);
    // The language's own name, or the code itself when it is not supported.
    static std::string locale_name(std::string_view code);

    // --- choosing a language ---------------------------------------------------
    // A language tag ("pt-BR", "zh_TW", " EN ") as a supported code, or "".
    static std::string normalize_code(std::string_view tag);
    // Browser only (elsewhere ""): the page address's "lang" or "locale".
    static std::string detect_web_url_locale();
    // Browser only (elsewhere ""): the address, then the stored choice, then
    // the browser's languages.
    static std::string detect_web_locale();
    // The browser's choice, else the system locale's language, else "fr".
    static std::string detect_locale();

    // --- lookups ---------------------------------------------------------------
    // The text of key. Only with arguments is it formatted (printf-style); a
    // text that does not format with them comes back unformatted.
    template <class... A>
    static std::string t(std::string_view key, const A&... args);
    // The plural form of key for count ("n.gold" -> "n.gold.one"...), with the
    // given arguments or, when there are none, the count alone.
    template <class... A>
    static std::string n(std::string_view key, int64_t count, const A&... args);
    // "one", "few", "many" or "other" for count in code (empty: the current
    // language).
    static std::string plural_form(int64_t count, std::string_view code = {});
    // key without a trailing ".one", ".few", ".many" or ".other".
    static std::string plural_root(std::string_view key);

    // --- one language's table, no fallback ---------------------------------------
    static std::string raw(std::string_view key, std::string_view code);
    static bool has(std::string_view key, std::string_view code);
    static std::vector<std::string> keys(std::string_view code);

private:
    // The unformatted text: current language, French, then the key.
    static std::string _lookup(std::string_view key);
    // The key whose text n() formats for count.
    static std::string _counted_key(std::string_view key, int64_t count);
};

template <class... A>
std::string ZVText::t(std::string_view key, const A&... args) {
    if constexpr (sizeof...(A) == 0) {
        return _lookup(key);
    } else {
        return ZVFormat::sprintf(_lookup(key), args...);
    }
}

template <class... A>
std::string ZVText::n(std::string_view key, int64_t count, const A&... args) {
    std::string chosen = _counted_key(key, count);
    if constexpr (sizeof...(A) == 0) {
        return t(chosen, count);
    } else {
        return t(chosen, args...);
    }
}
