#pragma once
// The super table as the simulation reads it: entries in file order (an entry's
// index is its kind), each with its numeric fields. Shared, read-only, by every
// state that refers to it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Fields the step reads, compiled once per entry so the step never looks a
// name up.
enum class ZVSuperField : int {
    TICKS,
    SPEED,
    CAP,
    AIM,
    RAIL_GAIN,
    ACCEL,
    BRAKE,
    CURVE,
    FLIPS,
    SLOW,
    LOCK,
    RICOCHET,
    GHOST,
    COUNTER,
    KNOCK,
    APPEAL,
    HIDDEN,
    COUNT
};

struct ZVSuperEntry {
    std::string name;
    // Every numeric field of the entry (booleans as 1 or 0), in file order.
    std::vector<std::pair<std::string, double>> fields;
    std::array<double, static_cast<size_t>(ZVSuperField::COUNT)> known{};
    std::array<bool, static_cast<size_t>(ZVSuperField::COUNT)> has{};

    void add(std::string field, double value);
};

class ZVSuperTable {
public:
    std::vector<ZVSuperEntry> entries;

    int64_t size() const { return static_cast<int64_t>(entries.size()); }
    // Kind clamped into the table; nullptr when the table is empty.
    const ZVSuperEntry* entry(int64_t kind) const {
        if (entries.empty()) return nullptr;
        if (kind < 0) kind = 0;
        if (kind >= size()) kind = size() - 1;
        return &entries[static_cast<size_t>(kind)];
    }
    std::string_view name(int64_t kind) const;
    double value(int64_t kind, std::string_view field, double fallback) const;
    double value(int64_t kind, ZVSuperField field, double fallback) const {
        const ZVSuperEntry* e = entry(kind);
        size_t i = static_cast<size_t>(field);
        if (!e || i >= e->has.size()) return fallback;
        return e->has[i] ? e->known[i] : fallback;
    }

    static const char* field_name(ZVSuperField field);
    static std::shared_ptr<const ZVSuperTable> empty();
};
