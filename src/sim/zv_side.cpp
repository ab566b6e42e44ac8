/*
 * Reads, writes and clamps one seat's parameters through the ordered descriptor list, so index,
 * name and array access agree. A side usually starts from the tuning; sanitize then bounds it
 * against the table.
 */
#include "sim/zv_side.hpp"

#include "sim/zv_num.hpp"
#include "sim/zv_tuning.hpp"

namespace {
using Field = zvfields::Field<ZVSide>;

// Every side field is a float.
static_assert([] {
    // The accessors below dereference real unchecked, so a field without it must fail the build.
    for (const Field& f : ZV_SIDE_FIELDS)
        if (!f.real) return false;
    return true;
}());
} // namespace

const char* ZVSide::field_name(int index) {
    return index >= 0 && index < ARRAY_SIZE ? ZV_SIDE_FIELDS[index].name : "";
}

int ZVSide::field_index(std::string_view name) { return zvfields::index_of<ZVSide>(ZV_SIDE_FIELDS, name); }

double ZVSide::get(int index) const {
    return index >= 0 && index < ARRAY_SIZE ? this->*ZV_SIDE_FIELDS[index].real : 0.0;
}

void ZVSide::set(int index, double value) {
    if (index >= 0 && index < ARRAY_SIZE) this->*ZV_SIDE_FIELDS[index].real = value;
}

// Fields not assigned here, the rule fields among them, keep their neutral defaults.
ZVSide ZVSide::from_tuning(const ZVTuning& t) {
    ZVSide s;
    s.mallet_r = t.mallet_r;
    s.mallet_max_speed = t.mallet_max_speed;
    s.mallet_restitution = t.mallet_restitution;
    s.strike_boost = t.strike_boost;
    s.strike_threshold = t.strike_threshold;
    s.goal_half_w = t.goal_half_w;
    s.spin_transfer = t.spin_transfer;
    s.charge_boost = t.charge_boost;
    s.charge_gain = t.charge_gain;
    return s;
}

std::vector<double> ZVSide::to_array() const {
    std::vector<double> out(ARRAY_SIZE);
    write_array(out);
    return out;
}

bool ZVSide::write_array(std::span<double> out) const {
    if (out.size() < static_cast<size_t>(ARRAY_SIZE)) return false;
    for (int i = 0; i < ARRAY_SIZE; ++i) out[static_cast<size_t>(i)] = this->*ZV_SIDE_FIELDS[i].real;
    return true;
}

// Accepts shorter arrays from 6 values up: missing fields keep their present value, and surplus
// values are ignored.
bool ZVSide::from_array(std::span<const double> v) {
    if (v.size() < static_cast<size_t>(FIELD_COUNT)) return false;
    size_t n = v.size() < static_cast<size_t>(ARRAY_SIZE) ? v.size() : ARRAY_SIZE;
    for (size_t i = 0; i < n; ++i) this->*ZV_SIDE_FIELDS[i].real = v[i];
    return true;
}

ZVSide ZVSide::copy() const {
    ZVSide s;
    s.from_array(to_array());
    return s;
}

void ZVSide::sanitize(const ZVTuning& t) {
    using zvnum::clamp;
    // With half_w 0.5 and puck_r 0.04 the radius may reach 0.21. The 0.02 floor keeps the upper
    // bound above 0.015 on narrow tables.
    double room = zvnum::max(t.half_w * 0.5 - t.puck_r, 0.02);
    mallet_r = clamp(mallet_r, 0.015, room);
    goal_half_w = clamp(goal_half_w, 0.02, t.half_w - t.puck_r);
    // Fields without a fixed range, such as spin_transfer, pass through unchanged.
    for (const Field& f : ZV_SIDE_FIELDS)
        if (f.clamped) this->*f.real = clamp(this->*f.real, f.lo, f.hi);
}

// Compares exactly, so even a tiny departure from a default counts. Fields before FIRST_RULE_FIELD
// are ignored.
bool ZVSide::uses_rules() const {
    static constexpr ZVSide NEUTRAL{};
    for (int i = FIRST_RULE_FIELD; i < ARRAY_SIZE; ++i)
        if (this->*ZV_SIDE_FIELDS[i].real != NEUTRAL.*ZV_SIDE_FIELDS[i].real) return true;
    return false;
}
