/*
 * Chooses a language and resolves text keys in it. A ZVText keeps only a pointer to the caller's
 * ZVStrings, so that table must outlive it, and its current code is set through
 * supported_or_french or from LOCALES, which keeps it a supported one. Detection passes the tags
 * it finds through normalize_code and only returns a code; the caller has to hand it to an object.
 * For a count, plural_form names a form, _counted_key picks an existing key for it, and _lookup
 * fetches the text.
 */
#include "run/zv_text.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {
// The match is exact, so codes must already be in lower case. The position also indexes
// LOCALE_NAMES, which is why both arrays must keep the same order.
int locale_index(std::string_view code) {
    for (size_t i = 0; i < ZVText::LOCALES.size(); ++i)
        if (ZVText::LOCALES[i] == code) return static_cast<int>(i);
    return -1;
}

bool supported(std::string_view code) { return locale_index(code) >= 0; }

// The prefix must be the whole tag or end at a separator: "tl-ph" matches "tl", but "tlh" does
// not.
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
    // The encoding goes before the test below, so "C.UTF-8" is recognised as "C". A name with
    // neither mark is kept whole.
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX") return {};
    return name;
}
} // namespace

// --- table and language ----------------------------------------------------

ZVText::ZVText(const ZVStrings& strings, std::string_view code)
    : _strings(&strings), _locale(supported_or_french(code)) {}

std::string ZVText::set_locale(std::string_view code) {
    _locale = supported_or_french(code);
    return _locale;
}

std::string ZVText::next_locale(int step) {
    int count = static_cast<int>(LOCALES.size());
    int at = std::max(locale_index(_locale), 0);
    // Reducing step first keeps the sum small for a step of any size, and adding count lifts a
    // negative remainder. From index 0 a step of -1 gives -1, then 53, the last language.
    int next = ((at + step % count) % count + count) % count;
    _locale = std::string(LOCALES[static_cast<size_t>(next)]);
    return _locale;
}

bool ZVText::has(std::string_view key) const { return _strings && _strings->has(key, _locale); }

bool ZVText::has_or_french(std::string_view key) const {
    return _strings && (_strings->has(key, _locale) || _strings->has(key, FALLBACK));
}

std::string ZVText::supported_or_french(std::string_view code) {
    return supported(code) ? std::string(code) : std::string(FALLBACK);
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
    // The tag has a character that is not a space by now, so the second search cannot fail.
    tag = tag.substr(first, tag.find_last_not_of(SPACE) - first + 1);
    std::string lower(tag);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');

    // The retired tags are tested before the supported ones, because neither "tl" nor "in" is in
    // LOCALES and both would otherwise be rejected.
    if (auto now = renamed(lower); !now.empty()) return std::string(now);
    if (supported(lower)) return lower;
    // Only the part before the first separator of either kind is kept: "pt-br" gives "pt" and
    // "zh_tw" gives "zh".
    std::string_view head = lower;
    head = head.substr(0, head.find('-'));
    head = head.substr(0, head.find('_'));
    if (auto now = renamed(head); !now.empty()) return std::string(now);
    return supported(head) ? std::string(head) : std::string();
}

#ifdef __EMSCRIPTEN__
namespace {

// The snippets below return a malloc'd UTF-8 copy (the caller frees it), or
// null; any error inside the page gives null.
EM_JS(char*, zv_page_text, (const char* what), {
    var copy = function(s) {
        s = String(s || "");
        // The extra byte is for the terminating zero that stringToUTF8 writes.
        var size = lengthBytesUTF8(s) + 1;
        var out = _malloc(size);
        if (out) stringToUTF8(s, out, size);
        return out;
    };
    var own = function(read) {
        // Reading storage or another window can throw. Each read has its own try, so a failure in
        // this page still lets the parent be asked.
        try {
            var v = read(window);
            if (v) return v;
        } catch (e) {
        }
        // A page inside a frame: the parent page's, when it may be read.
        try {
            if (window.parent && window.parent != window) return read(window.parent) || "";
        } catch (e) {
        }
        return "";
    };
    try {
        var kind = UTF8ToString(what);
        if (kind == 'address') {
            // The parent page's address only when this one has no query.
            var search = window.location.search;
            // A parent of another origin throws here; search then stays empty and the result is an
            // empty text, not null.
            try {
                if (!search && window.parent && window.parent != window)
                    search = window.parent.location.search;
            } catch (e) {
            }
            var q = new URLSearchParams(search || "");
            return copy(q.get('lang') || q.get('locale') || "");
        }
        if (kind == 'stored')
            return copy(own(function(w) { return w.localStorage.getItem('zv_lang') || ""; }));
        if (kind == 'browser') {
            var n = navigator, tags = [];
            // The tags are collected in order of preference. Repeats do no harm, since the reader
            // stops at the first one it can use.
            if (n.languages)
                for (var i = 0; i < n.languages.length; ++i) tags.push(n.languages[i]);
            [ n.language, n.userLanguage, n.browserLanguage, n.systemLanguage ].forEach(function(t) {
                if (t) tags.push(t);
            });
            return copy(tags.join(','));
        }
        return 0;
    } catch (e) {
        return 0;
    }
});

EM_JS(void, zv_page_remember_locale, (const char* code), {
    try {
        window.localStorage.setItem('zv_lang', UTF8ToString(code));
    } catch (e) {
    }
});

std::string page_text(const char* what) {
    char* text = zv_page_text(what);
    if (!text) return {};
    // The text is copied before its buffer, allocated with _malloc on the page's side, is freed.
    std::string out(text);
    std::free(text);
    return out;
}

} // namespace

std::string ZVText::detect_web_url_locale() {
    const std::string value = page_text("address");
    return value.empty() ? std::string() : normalize_code(value);
}

std::string ZVText::detect_web_locale() {
    if (std::string code = detect_web_url_locale(); !code.empty()) return code;
    // A stored value that names no supported language falls through to the browser's list.
    if (std::string code = normalize_code(page_text("stored")); !code.empty()) return code;
    const std::string tags = page_text("browser");
    std::string_view rest = tags;
    // Takes the first usable tag: "xx,pt-BR,en" skips "xx" and returns "pt".
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        if (std::string code = normalize_code(rest.substr(0, comma)); !code.empty()) return code;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return {};
}

void ZVText::remember_web_locale(std::string_view code) {
    // Only an exact supported code is stored; a tag such as "pt-BR" has to be normalized first.
    if (!supported(code)) return;
    zv_page_remember_locale(std::string(code).c_str());
}
#else
std::string ZVText::detect_web_url_locale() { return {}; }

std::string ZVText::detect_web_locale() { return {}; }

void ZVText::remember_web_locale(std::string_view) {}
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
        // The first variable that names a language decides, even when that language is not
        // supported: LC_ALL=sr_RS gives French although LANG may hold de_DE.
        return code.empty() ? std::string(FALLBACK) : code;
    }
    return FALLBACK;
}

// --- lookups ---------------------------------------------------------------

std::string ZVText::_lookup(std::string_view key) const {
    if (_strings) {
        // The test is on the pointer, so an empty text in the current language counts as found and
        // does not fall back to French.
        if (const std::string* text = _strings->find(key, _locale)) return *text;
        if (const std::string* text = _strings->find(key, FALLBACK)) return *text;
    }
    return std::string(key);
}

std::string ZVText::_counted_key(std::string_view key, int64_t count) const {
    std::string base(key);
    // In Russian, "n.gold" with 3 tries "n.gold.few", then "n.gold.other", then plain "n.gold". If
    // that is absent too, the lookup shows the key itself.
    std::string form = base + "." + plural_form(count);
    if (has_or_french(form)) return form;
    std::string other = base + ".other";
    if (has_or_french(other)) return other;
    return base;
}

std::string ZVText::plural_form(int64_t count, std::string_view code) {
    // The magnitude as unsigned, so that the most negative count has one too.
    uint64_t n = count < 0 ? 0 - static_cast<uint64_t>(count) : static_cast<uint64_t>(count);
    auto among = [&](std::initializer_list<std::string_view> codes) {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    };
    uint64_t units = n % 10, hundreds = n % 100;
    // Despite its name, hundreds holds the last two digits. So 3 and 22 are few, while 13 and 112
    // are not.
    bool few = units >= 2 && units <= 4 && !(hundreds >= 12 && hundreds <= 14);

    if (among({"ja", "ko", "zh", "id", "vi", "th", "yo", "ms", "my", "ka", "ig"})) return "other";
    // These languages count zero as singular, unlike the last rule, where 0 gives "other".
    if (among({"fr", "pt", "hi", "bn", "zu", "ln", "am", "mg"})) return n < 2 ? "one" : "other";
    if (among({"ru", "uk"})) {
        // 1, 21 and 101 give "one"; 11 and 111 do not, and end up as "many".
        if (units == 1 && hundreds != 11) return "one";
        return few ? "few" : "many";
    }
    if (code == "pl") {
        // Only 1 itself is singular here, so 21 gives "many", where the rule above gives "one".
        if (n == 1) return "one";
        return few ? "few" : "many";
    }
    return n == 1 ? "one" : "other";
}

std::string ZVText::plural_root(std::string_view key) {
    // At most one ending is removed: "n.gold.one" becomes "n.gold", and a key without such an
    // ending comes back whole.
    for (std::string_view form : {".one", ".few", ".many", ".other"}) {
        if (key.size() >= form.size() && key.substr(key.size() - form.size()) == form)
            return std::string(key.substr(0, key.size() - form.size()));
    }
    return std::string(key);
}
