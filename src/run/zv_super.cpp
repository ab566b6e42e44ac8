/*
 * Fills two forms of the super table from one JSON text, the raw document and a list of named
 * numbers, and answers queries by index. parse adds one entry per key in document order, and of
 * goes from an index through its name back to the raw description. Titles and glyphs come from the
 * raw document, value from the numeric table.
 */
#include "run/zv_super.hpp"

#include "run/zv_content.hpp"
#include "run/zv_text.hpp"

namespace {
// The upper bound comes first so that an empty table ends at 0, not -1. With 3 entries, 7 becomes
// 2 and -4 becomes 0.
int clamp_index(int index, int count) {
    if (index >= count) index = count - 1;
    if (index < 0) index = 0;
    return index;
}
} // namespace

bool ZVSuper::parse(const std::string& text, ZVOrderedJson& raw, ZVSuperTable& table) {
    // Both outputs are emptied before parsing, so a failure leaves nothing from an earlier call.
    raw = ZVOrderedJson::object();
    table.entries.clear();
    auto doc = ZVJsonIO::parse_ordered(text);
    if (!doc || !doc->is_object()) return false;
    raw = std::move(*doc);
    for (const auto& [name, fields] : raw.items()) {
        ZVSuperEntry entry;
        entry.name = name;
        // A value that is not an object still gets an entry, without fields; skipping it would
        // shift the index of every later kind.
        if (fields.is_object()) {
            for (const auto& [field, v] : fields.items())
                if (auto number = zvjson::number_or_bool(v)) entry.add(field, *number);
        }
        table.entries.push_back(std::move(entry));
    }
    return true;
}

std::vector<std::string> ZVSuper::ids(const ZVContent& content) {
    std::vector<std::string> out;
    for (const auto& e : content.supers->entries) out.push_back(e.name);
    return out;
}

int ZVSuper::count(const ZVContent& content) { return static_cast<int>(content.supers->size()); }

std::string ZVSuper::name_of(const ZVContent& content, int index) {
    return std::string(content.supers->name(index));
}

ZVOrderedJson ZVSuper::of(const ZVContent& content, int index) {
    int n = count(content);
    if (n == 0) return ZVOrderedJson::object();
    const ZVOrderedJson& raw = content.supers_raw;
    auto it = raw.find(name_of(content, clamp_index(index, n)));
    if (it == raw.end() || !it->is_object()) return ZVOrderedJson::object();
    return *it;
}

std::string ZVSuper::title_of(const ZVContent& content, const ZVText& text, int index) {
    std::string key = "super." + name_of(content, index) + ".title";
    if (text.has_or_french(key)) return text.t(key);
    return title_field(content, index);
}

std::string ZVSuper::desc_key(const ZVContent& content, int index) {
    return "super." + name_of(content, index) + ".desc";
}

std::string ZVSuper::glyph_of(const ZVContent& content, int index) {
    return zvjson::string(of(content, index), "glyph", "gamble");
}

std::string ZVSuper::title_field(const ZVContent& content, int index) {
    return zvjson::string(of(content, index), "title", name_of(content, index));
}

double ZVSuper::value(const ZVContent& content, int index, const std::string& field, double fallback) {
    return content.supers->value(index, field, fallback);
}
