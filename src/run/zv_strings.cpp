/*
 * Turns the JSON text of the string tables into one sorted map per language code, then answers
 * lookups in a single one of those maps, with no fallback between languages. raw and has both rest
 * on find, for which a missing language and a missing key are the same case.
 */
#include "run/zv_strings.hpp"

#include "base/zv_json.hpp"

std::optional<ZVStrings> ZVStrings::parse(std::string_view text) {
    auto doc = ZVJsonIO::parse(text);
    if (!doc || !doc->is_object()) return std::nullopt;
    ZVStrings strings;
    for (const auto& [code, entries] : doc->items()) {
        if (!entries.is_object()) continue;
        // The table is created before its texts are read, so a language whose object is empty
        // still gets an entry.
        Texts& texts = strings.languages[code];
        for (const auto& [key, value] : entries.items())
            if (value.is_string()) texts[key] = value.get<std::string>();
    }
    return strings;
}

const std::string* ZVStrings::find(std::string_view key, std::string_view code) const {
    auto language = languages.find(code);
    if (language == languages.end()) return nullptr;
    auto text = language->second.find(key);
    return text == language->second.end() ? nullptr : &text->second;
}

std::string ZVStrings::raw(std::string_view key, std::string_view code) const {
    const std::string* text = find(key, code);
    return text ? *text : std::string();
}

bool ZVStrings::has(std::string_view key, std::string_view code) const { return find(key, code) != nullptr; }

std::vector<std::string> ZVStrings::keys(std::string_view code) const {
    std::vector<std::string> out;
    auto language = languages.find(code);
    if (language == languages.end()) return out;
    for (const auto& entry : language->second) out.push_back(entry.first);
    return out;
}
