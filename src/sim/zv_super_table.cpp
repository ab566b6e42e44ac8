/*
 * Keeps a super's numeric fields in two forms that add fills together: a list searched by name,
 * and arrays indexed by ZVSuperField for the names the step knows. Lookups by name return the
 * caller's fallback when the table is empty or the entry lacks the field.
 */
#include "sim/zv_super_table.hpp"

namespace {
// In ZVSuperField order, since add uses a name's position here as its index into known and has.
const char* const FIELD_NAMES[static_cast<size_t>(ZVSuperField::COUNT)] = {
    "ticks", "speed", "cap",      "aim",   "rail_gain", "accel", "brake",  "curve",  "flips",
    "slow",  "lock",  "ricochet", "ghost", "counter",   "knock", "appeal", "hidden",
};
} // namespace

const char* ZVSuperTable::field_name(ZVSuperField field) {
    size_t i = static_cast<size_t>(field);
    return i < static_cast<size_t>(ZVSuperField::COUNT) ? FIELD_NAMES[i] : "";
}

void ZVSuperEntry::add(std::string field, double value) {
    for (size_t i = 0; i < static_cast<size_t>(ZVSuperField::COUNT); ++i) {
        if (field == FIELD_NAMES[i]) {
            known[i] = value;
            has[i] = true;
        }
    }
    // A repeated field keeps its place in the list and takes the last value, as known does.
    for (auto& f : fields) {
        if (f.first == field) {
            f.second = value;
            return;
        }
    }
    fields.emplace_back(std::move(field), value);
}

std::string_view ZVSuperTable::name(int64_t kind) const {
    const ZVSuperEntry* e = entry(kind);
    return e ? std::string_view(e->name) : std::string_view();
}

double ZVSuperTable::value(int64_t kind, std::string_view field, double fallback) const {
    const ZVSuperEntry* e = entry(kind);
    if (!e) return fallback;
    for (const auto& f : e->fields)
        if (f.first == field) return f.second;
    return fallback;
}

std::shared_ptr<const ZVSuperTable> ZVSuperTable::empty() {
    static const std::shared_ptr<const ZVSuperTable> none = std::make_shared<ZVSuperTable>();
    return none;
}
