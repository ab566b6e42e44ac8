#include "run/zv_text.hpp"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "base/zv_files.hpp"
#include "base/zv_json.hpp"
#include "base/zv_log.hpp"
#include "base/zv_paths.hpp"

namespace {
using Texts = std::map<std::string, std::string, std::less<>>;

struct Table {
    bool loaded = false;
    std::map<std::string, Texts, std::less<>> languages;
    std::string current = ZVText::FALLBACK;
};

Table& table() {
    static Table t;
    return t;
}

Table& loaded_table() {
    if (!table().loaded) ZVText::load_table();
    return table();
}

int locale_index(std::string_view code) {
    for (size_t i = 0; i < ZVText::LOCALES.size(); ++i)
        if (ZVText::LOCALES[i] == code) return static_cast<int>(i);
    return -1;
}

bool supported(std::string_view code) { return locale_index(code) >= 0; }

const std::string* find_text(std::string_view key, std::string_view code) {
    const Table& t = loaded_table();
    auto language = t.languages.find(code);
    if (language == t.languages.end()) return nullptr;
    auto text = language->second.find(key);
    return text == language->second.end() ? nullptr : &text->second;
}

bool in_current_or_french(std::string_view key) {
    return find_text(key, table().current) || find_text(key, ZVText::FALLBACK);
}

bool starts_with_tag(std::string_view tag, std::string_view prefix) {
    return tag == prefix || (tag.size() > prefix.size() && tag.substr(0, prefix.size()) == prefix &&
                             (tag[prefix.size()] == '-' || tag[prefix.size()] == '_'));
}

// The two retired tags that browsers and systems still send.
std::string_view renamed(std::string_view tag) {
    if (starts_with_tag(tag, "tl")) return "fil";
    if (starts_with_tag(tag, "in")) return "id";
    return {};
}

// The language part of a POSIX locale name ("de_DE.UTF-8", "sr_RS@latin");
// empty for the C and POSIX locales, which name no language.
std::string_view system_language(std::string_view name) {
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX") return {};
    return name;
}
} // namespace

// --- table and language ----------------------------------------------------

void ZVText::load_table() {
    Table& t = table();
    t.loaded = true;
    t.languages.clear();
    std::string path = ZVPaths::data_file(FILE_NAME);
    auto text = ZVFiles::read_text(path);
    if (!text) {
        ZVLog::warnf("Fichier de textes introuvable : %s", path);
        return;
    }
    auto doc = ZVJsonIO::parse(*text);
    if (!doc || !doc->is_object()) {
        ZVLog::warnf("Fichier de textes illisible : %s", path);
        return;
    }
    for (const auto& [code, entries] : doc->items()) {
        if (!entries.is_object()) continue;
        Texts& texts = t.languages[code];
        for (const auto& [key, value] : entries.items())
            if (value.is_string()) texts[key] = value.get<std::string>();
    }
}

std::string ZVText::set_locale(std::string_view code) {
    table().current = supported(code) ? std::string(code) : std::string(FALLBACK);
    return table().current;
}

std::string ZVText::locale() { return table().current; }

std::string ZVText::next_locale(int step) {
    int count = static_cast<int>(LOCALES.size());
    int at = std::max(locale_index(table().current), 0);
    int next = ((at + step % count) % count + count) % count;
    table().current = std::string(LOCALES[static_cast<size_t>(next)]);
    return table().current;
}

std::string ZVText::locale_name(std::string_view code) {
    int at = locale_index(code);
    return std::string(at < 0 ? code : LOCALE_NAMES[static_cast<size_t>(at)]);
}

// --- choosing a language ---------------------------------------------------

std::string ZVText::normalize_code(std::string_view tag) {
    const std::string_view SPACE = " \t\r\n\f\v";
    size_t first = tag.find_first_not_of(SPACE);
    if (first == std::string_view::npos) return {};
    tag = tag.substr(first, tag.find_last_not_of(SPACE) - first + 1);
    std::string lower(tag);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');

    if (auto now = renamed(lower); !now.empty()) return std::string(now);
    if (supported(lower)) return lower;
    std::string_view head = lower;
    head = head.substr(0, head.find('-'));
    head = head.substr(0, head.find('_'));
    if (auto now = renamed(head); !now.empty()) return std::string(now);
    return supported(head) ? std::string(head) : std::string();
}

#ifdef __EMSCRIPTEN__
// TODO(browser): read "lang", then "locale", from the page's query string (the
// parent page's when the own one is empty inside a frame) with EM_JS, catching
// every error on the page side; until then the browser build uses the stored
// option or "fr".
std::string ZVText::detect_web_url_locale() { return {}; }

// TODO(browser): address, then localStorage "zv_lang" (own page, then parent),
// then navigator.languages, language and the vendor fields; "" until written.
std::string ZVText::detect_web_locale() { return {}; }
#else
std::string ZVText::detect_web_url_locale() { return {}; }

std::string ZVText::detect_web_locale() { return {}; }
#endif

std::string ZVText::detect_locale() {
    std::string web = detect_web_locale();
    if (!web.empty()) return web;
    // The usual precedence, except that a variable holding the C or POSIX
    // locale names no language and is passed over.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        std::string_view language = value ? system_language(value) : std::string_view();
        if (language.empty()) continue;
        std::string code = normalize_code(language);
        return code.empty() ? std::string(FALLBACK) : code;
    }
    return FALLBACK;
}

// --- lookups ---------------------------------------------------------------

std::string ZVText::_lookup(std::string_view key) {
    if (const std::string* text = find_text(key, table().current)) return *text;
    if (const std::string* text = find_text(key, FALLBACK)) return *text;
    return std::string(key);
}

std::string ZVText::_counted_key(std::string_view key, int64_t count) {
    std::string base(key);
    std::string form = base + "." + plural_form(count);
    if (in_current_or_french(form)) return form;
    std::string other = base + ".other";
    if (in_current_or_french(other)) return other;
    return base;
}

std::string ZVText::plural_form(int64_t count, std::string_view code) {
    if (code.empty()) code = table().current;
    // The magnitude as unsigned, so that the most negative count has one too.
    uint64_t n = count < 0 ? 0 - static_cast<uint64_t>(count) : static_cast<uint64_t>(count);
    auto among = [&](std::initializer_list<std::string_view> codes) {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    };
    uint64_t units = n % 10, hundreds = n % 100;
    bool few = units >= 2 && units <= 4 && !(hundreds >= 12 && hundreds <= 14);

    if (among({"ja", "ko", "zh", "id", "vi", "th", "yo", "ms", "my", "ka", "ig"})) return "other";
    if (among({"fr", "pt", "hi", "bn", "zu", "ln", "am", "mg"})) return n < 2 ? "one" : "other";
    if (among({"ru", "uk"})) {
        if (units == 1 && hundreds != 11) return "one";
        return few ? "few" : "many";
    }
    if (code == "pl") {
        if (n == 1) return "one";
        return few ? "few" : "many";
    }
    return n == 1 ? "one" : "other";
}

std::string ZVText::plural_root(std::string_view key) {
    for (std::string_view form : {".one", ".few", ".many", ".other"}) {
        if (key.size() >= form.size() && key.substr(key.size() - form.size()) == form)
            return std::string(key.substr(0, key.size() - form.size()));
    }
    return std::string(key);
}

// --- one language's table, no fallback ---------------------------------------

std::string ZVText::raw(std::string_view key, std::string_view code) {
    const std::string* text = find_text(key, code);
    return text ? *text : std::string();
}

bool ZVText::has(std::string_view key, std::string_view code) { return find_text(key, code) != nullptr; }

std::vector<std::string> ZVText::keys(std::string_view code) {
    std::vector<std::string> out;
    const Table& t = loaded_table();
    auto language = t.languages.find(code);
    if (language == t.languages.end()) return out;
    for (const auto& entry : language->second) out.push_back(entry.first);
    return out;
}
