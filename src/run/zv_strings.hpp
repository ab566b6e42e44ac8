#pragma once
// The player-facing texts of every language, as read from strings.json in the
// packaged data: one table per language code, each a dotted key ("ui.map.gold",
// "n.gold.one") to its text. Part of the packaged content (ZVContent::strings);
// a lookup with a current language and the French fallback is a ZVText.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ZVStrings {
    static constexpr const char* FILE_NAME = "strings.json";

    using Texts = std::map<std::string, std::string, std::less<>>;
    std::map<std::string, Texts, std::less<>> languages;

    // The tables of a file's text; nullopt when it is not a JSON object. A
    // language that is not an object and a text that is not a string are left out.
    static std::optional<ZVStrings> parse(std::string_view text);

    // --- one language's table, no fallback ---------------------------------------
    const std::string* find(std::string_view key, std::string_view code) const;
    std::string raw(std::string_view key, std::string_view code) const;
    bool has(std::string_view key, std::string_view code) const;
    std::vector<std::string> keys(std::string_view code) const;
};
