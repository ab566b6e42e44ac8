/*
 * Loads a JSON object of styles from the packaged data or from memory and looks up single entries
 * in it. Both loaders end in from_object, which fills entries and the list of ids together, so the
 * two agree. A failed load gives an empty table, not an error, and later lookups then simply find
 * nothing.
 */
#include "run/zv_style_table.hpp"

#include "base/zv_files.hpp"
#include "base/zv_log.hpp"
#include "base/zv_paths.hpp"

namespace {
ZVStyleTable from_object(const ZVOrderedJson& value) {
    ZVStyleTable table;
    // from_text relies on this test, since it checks only that the text parsed; read has already
    // made it.
    if (!value.is_object()) return table;
    table.entries = value;
    for (auto it = value.begin(); it != value.end(); ++it) table.order.push_back(it.key());
    return table;
}
} // namespace

ZVStyleTable ZVStyleTable::read(std::string_view name, std::string_view missing_warning,
                                std::string_view unreadable_warning) {
    std::string path = ZVPaths::data_file(name);
    std::optional<std::string> text = ZVFiles::read_text(path);
    if (!text) {
        ZVLog::warnf(missing_warning, path);
        return {};
    }
    std::optional<ZVOrderedJson> value = ZVJsonIO::parse_ordered(*text);
    if (!value || !value->is_object()) {
        ZVLog::warnf(unreadable_warning, path);
        return {};
    }
    return from_object(*value);
}

ZVStyleTable ZVStyleTable::from_text(std::string_view text) {
    std::optional<ZVOrderedJson> value = ZVJsonIO::parse_ordered(text);
    if (!value) return {};
    return from_object(*value);
}

bool ZVStyleTable::has(std::string_view id) const { return find(id) != nullptr; }

const ZVOrderedJson* ZVStyleTable::find(std::string_view id) const {
    auto it = entries.find(std::string(id));
    // The pointer leads into entries, so it holds only while this table lives and entries stays
    // unchanged.
    return it == entries.end() ? nullptr : &*it;
}

std::string ZVStyleTable::title_of(std::string_view id) const {
    const ZVOrderedJson* entry = find(id);
    if (entry && entry->is_object()) {
        auto t = entry->find("title");
        if (t != entry->end() && t->is_string()) return t->get<std::string>();
    }
    return std::string(id);
}
