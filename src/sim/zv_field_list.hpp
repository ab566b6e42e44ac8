#pragma once
// The descriptor lists that give a parameter record (ZVTuning, ZVSide) its
// float-array form: one entry per field in array order, with its name, its
// member and the range sanitize clamps it into. Array order is part of the wire
// and replay formats: entries are only ever appended.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

namespace zvfields {

inline constexpr double NO_BOUND = std::numeric_limits<double>::infinity();

template <typename Record>
struct Field {
    const char* name;
    double Record::*real = nullptr;   // set for float fields
    int64_t Record::*whole = nullptr; // set for integer fields (the array carries them as floats)
    // The range sanitize clamps into when it depends on no other field; fields
    // with clamped false stay free or get a clamp written out by hand.
    bool clamped = false;
    double lo = -NO_BOUND;
    double hi = NO_BOUND;
};

template <typename Record>
constexpr Field<Record> real(const char* name, double Record::*member) {
    return {name, member, nullptr, false};
}

template <typename Record>
constexpr Field<Record> real(const char* name, double Record::*member, double lo, double hi) {
    return {name, member, nullptr, true, lo, hi};
}

template <typename Record>
constexpr Field<Record> whole(const char* name, int64_t Record::*member, double lo, double hi) {
    return {name, nullptr, member, true, lo, hi};
}

// Compile-time checks of a list: every entry names exactly one member, no two
// entries share a member or a name. Together with sizeof(Record) == 8 * size it
// proves the list covers the record.
template <typename Record>
constexpr bool well_formed(std::span<const Field<Record>> fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field<Record>& f = fields[i];
        if ((f.real == nullptr) == (f.whole == nullptr)) return false;
        if (f.clamped && !(f.lo <= f.hi)) return false;
        for (size_t j = 0; j < i; ++j) {
            const Field<Record>& g = fields[j];
            if (std::string_view(f.name) == std::string_view(g.name)) return false;
            if (f.real != nullptr && f.real == g.real) return false;
            if (f.whole != nullptr && f.whole == g.whole) return false;
        }
    }
    return true;
}

// Index of a named field, or -1.
template <typename Record>
constexpr int index_of(std::span<const Field<Record>> fields, std::string_view name) {
    for (size_t i = 0; i < fields.size(); ++i)
        if (name == fields[i].name) return static_cast<int>(i);
    return -1;
}

} // namespace zvfields
