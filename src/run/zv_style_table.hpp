#pragma once
// A packaged table of cosmetic styles: one JSON object from style id to its
// description, file order kept. Skins, impact styles and trail styles are all
// read this way; the rewards catalogue and the options only need their ids.
#include <string>
#include <string_view>
#include <vector>

#include "base/zv_json.hpp"

struct ZVStyleTable {
    ZVOrderedJson entries = ZVOrderedJson::object();
    std::vector<std::string> order;

    // Reads name from the packaged data. A missing file logs missing_warning,
    // content that is not an object unreadable_warning (each with the path);
    // both leave the table empty.
    static ZVStyleTable read(std::string_view name, std::string_view missing_warning,
                             std::string_view unreadable_warning);
    // The same from text already in memory (tests); no warning.
    static ZVStyleTable from_text(std::string_view text);

    bool has(std::string_view id) const;
    // The description of id, or nullptr.
    const ZVOrderedJson* find(std::string_view id) const;
    // The entry's "title" when it is a string, else the id.
    std::string title_of(std::string_view id) const;
};
