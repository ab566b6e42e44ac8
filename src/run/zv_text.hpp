#pragma once
// The player-facing texts in one language: a content's string table and a
// current language, held by whatever shows text (the client's controller and
// screens, a run, a tool). A text is looked up by a dotted key ("ui.map.gold",
// "n.gold") in the current language, then in French, then it is the key
// itself; without a table every text is its key. The language rules that need
// no table (supported codes, their names, plural forms, detection) are static.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/zv_format.hpp"
#include "run/zv_strings.hpp"

class ZVText {
public:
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

    ZVText() = default;
    // A supported code becomes current, anything else selects French.
    explicit ZVText(const ZVStrings& strings, std::string_view code = FALLBACK);

    // --- table and language ----------------------------------------------------
    const ZVStrings* strings() const { return _strings; }
    // A supported code becomes current, anything else selects French; returns
    // the code now current.
    std::string set_locale(std::string_view code);
    const std::string& locale() const { return _locale; }
    // Moves the current language along LOCALES by step, wrapping both ways.
    std::string next_locale(int step = 1);
    // Whether the current language's own table holds key (no fallback).
    bool has(std::string_view key) const;
    // Whether the current language or French holds key.
    bool has_or_french(std::string_view key) const;

    // The code itself when supported, else French.
    static std::string supported_or_french(std::string_view code);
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
    // Browser only (elsewhere nothing): keeps the player's pick as the page's
    // stored choice ("zv_lang"), which the next visit's detection reads.
    static void remember_web_locale(std::string_view code);

    // --- lookups ---------------------------------------------------------------
    // The text of key. Only with arguments is it formatted (printf-style); a
    // text that does not format with them comes back unformatted.
    template <class... A>
    std::string t(std::string_view key, const A&... args) const;
    // The plural form of key for count ("n.gold" -> "n.gold.one"...), with the
    // given arguments or, when there are none, the count alone.
    template <class... A>
    std::string n(std::string_view key, int64_t count, const A&... args) const;
    // "one", "few", "many" or "other" for count in the current language.
    std::string plural_form(int64_t count) const { return plural_form(count, _locale); }
    // The same in code.
    static std::string plural_form(int64_t count, std::string_view code);
    // key without a trailing ".one", ".few", ".many" or ".other".
    static std::string plural_root(std::string_view key);

private:
    // The unformatted text: current language, French, then the key.
    std::string _lookup(std::string_view key) const;
    // The key whose text n() formats for count.
    std::string _counted_key(std::string_view key, int64_t count) const;

    const ZVStrings* _strings = nullptr;
    std::string _locale = FALLBACK;
};

template <class... A>
std::string ZVText::t(std::string_view key, const A&... args) const {
    if constexpr (sizeof...(A) == 0) {
        return _lookup(key);
    } else {
        return ZVFormat::sprintf(_lookup(key), args...);
    }
}

template <class... A>
std::string ZVText::n(std::string_view key, int64_t count, const A&... args) const {
    std::string chosen = _counted_key(key, count);
    if constexpr (sizeof...(A) == 0) {
        return t(chosen, count);
    } else {
        return t(chosen, args...);
    }
}
