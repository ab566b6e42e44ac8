// ZVSuper::parse on arbitrary bytes. A refused text leaves both outputs empty;
// an accepted one gives one entry per key of the object, in file order, and
// every lookup (by name, by ZVSuperField, out-of-range kinds) agrees with the
// raw JSON the client reads titles and glyphs from.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "run/zv_super.hpp"
#include "zv_fuzz_check.hpp"

namespace {
constexpr size_t FIELD_COUNT = static_cast<size_t>(ZVSuperField::COUNT);
const double NONE = std::numeric_limits<double>::quiet_NaN();

// Kinds outside the table read as its first or last entry.
void check_clamped_kinds(const ZVSuperTable& table) {
    const int64_t last = table.size() - 1;
    for (int64_t below : {int64_t{-1}, INT64_MIN}) {
        ZV_FUZZ_CHECK(table.entry(below) == table.entry(0));
        ZV_FUZZ_CHECK(table.name(below) == table.name(0));
    }
    for (int64_t above : {table.size(), INT64_MAX}) {
        ZV_FUZZ_CHECK(table.entry(above) == table.entry(last));
        ZV_FUZZ_CHECK(table.name(above) == table.name(last));
    }
    for (size_t f = 0; f < FIELD_COUNT; ++f) {
        auto field = static_cast<ZVSuperField>(f);
        ZV_FUZZ_CHECK(zvfuzz::same(table.value(-1, field, NONE), table.value(0, field, NONE)));
        ZV_FUZZ_CHECK(zvfuzz::same(table.value(INT64_MAX, field, NONE), table.value(last, field, NONE)));
    }
}

void check_entry(const ZVSuperTable& table, int64_t kind, const ZVOrderedJson& fields) {
    const ZVSuperEntry* entry = table.entry(kind);
    size_t numeric = 0;
    if (fields.is_object()) {
        for (const auto& [field, value] : fields.items()) {
            std::optional<double> number = zvjson::number_or_bool(value);
            double got = table.value(kind, field, NONE);
            if (number) {
                ++numeric;
                ZV_FUZZ_CHECK(zvfuzz::same(got, *number));
            } else {
                ZV_FUZZ_CHECK(zvfuzz::same(got, NONE));
            }
        }
    }
    ZV_FUZZ_CHECK(entry->fields.size() == numeric);
    std::set<std::string_view> names;
    for (const auto& f : entry->fields) ZV_FUZZ_CHECK(names.insert(f.first).second);

    // The step reads known fields by index, the rest of the game by name: the
    // two must never disagree.
    for (size_t f = 0; f < FIELD_COUNT; ++f) {
        auto field = static_cast<ZVSuperField>(f);
        double by_name = table.value(kind, ZVSuperTable::field_name(field), NONE);
        ZV_FUZZ_CHECK(zvfuzz::same(table.value(kind, field, NONE), by_name));
        ZV_FUZZ_CHECK(entry->has[f] == !zvfuzz::same(by_name, NONE));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    // Outputs from an earlier load: parse must replace them, never add to them.
    ZVOrderedJson raw = {{"stale", {{"ticks", 1}}}};
    ZVSuperTable table;
    table.entries.emplace_back();
    table.entries.back().name = "stale";

    bool accepted = ZVSuper::parse(text, raw, table);
    std::optional<ZVOrderedJson> doc = ZVJsonIO::parse_ordered(text);
    ZV_FUZZ_CHECK(accepted == (doc && doc->is_object()));
    if (!accepted) {
        ZV_FUZZ_CHECK(raw.is_object() && raw.empty());
        ZV_FUZZ_CHECK(table.size() == 0 && table.entry(0) == nullptr && table.name(0).empty());
        ZV_FUZZ_CHECK(zvfuzz::same(table.value(0, "ticks", NONE), NONE));
        ZV_FUZZ_CHECK(zvfuzz::same(table.value(0, ZVSuperField::TICKS, NONE), NONE));
        return 0;
    }

    ZV_FUZZ_CHECK(raw == *doc);
    ZV_FUZZ_CHECK(table.size() == static_cast<int64_t>(raw.size()));
    int64_t kind = 0;
    std::set<std::string_view> names;
    for (const auto& [name, fields] : raw.items()) {
        ZV_FUZZ_CHECK(table.name(kind) == name);
        ZV_FUZZ_CHECK(names.insert(table.name(kind)).second);
        check_entry(table, kind, fields);
        ++kind;
    }
    if (table.size() > 0) check_clamped_kinds(table);
    return 0;
}
