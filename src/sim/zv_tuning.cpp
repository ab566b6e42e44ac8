/*
 * Gives access to the tuning's members by index and by name through ZV_TUNING_FIELDS, whose
 * descriptors point at either a real or a whole member. The array form walks the same list, so
 * reading, loading and copying need no code per field. Loading and setting store values without a
 * range check; sanitize applies the ranges.
 */
#include "sim/zv_tuning.hpp"

#include "sim/zv_num.hpp"

namespace {
using Field = zvfields::Field<ZVTuning>;

const Field* field_at(int index) {
    return index >= 0 && index < ZVTuning::ARRAY_SIZE ? &ZV_TUNING_FIELDS[index] : nullptr;
}

double read(const ZVTuning& t, const Field& f) {
    return f.real ? t.*f.real : static_cast<double>(t.*f.whole);
}
} // namespace

const char* ZVTuning::field_name(int index) {
    const Field* f = field_at(index);
    return f ? f->name : "";
}

int ZVTuning::field_index(std::string_view name) {
    return zvfields::index_of<ZVTuning>(ZV_TUNING_FIELDS, name);
}

bool ZVTuning::is_integer_field(int index) {
    const Field* f = field_at(index);
    return f && f->whole;
}

double ZVTuning::get(int index) const {
    const Field* f = field_at(index);
    return f ? read(*this, *f) : 0.0;
}

void ZVTuning::set(int index, double value) {
    const Field* f = field_at(index);
    if (!f) return;
    // Whole fields are rounded here but truncated in from_array: 2.5 becomes 3 here and 2 there.
    if (f->real)
        this->*f->real = value;
    else
        this->*f->whole = zvnum::round_half_away(value);
}

std::vector<double> ZVTuning::to_array() const {
    std::vector<double> out(ARRAY_SIZE);
    write_array(out);
    return out;
}

bool ZVTuning::write_array(std::span<double> out) const {
    if (out.size() < static_cast<size_t>(ARRAY_SIZE)) return false;
    for (int i = 0; i < ARRAY_SIZE; ++i) out[static_cast<size_t>(i)] = read(*this, ZV_TUNING_FIELDS[i]);
    return true;
}

bool ZVTuning::from_array(std::span<const double> v) {
    if (v.size() < static_cast<size_t>(FIELD_COUNT)) return false;
    // With 20 values the fields up to spin_force are set and the later ones stay as they are.
    size_t n = v.size() < static_cast<size_t>(ARRAY_SIZE) ? v.size() : ARRAY_SIZE;
    for (size_t i = 0; i < n; ++i) {
        const Field& f = ZV_TUNING_FIELDS[i];
        if (f.real)
            this->*f.real = v[i];
        else
            this->*f.whole = zvnum::trunc(v[i]);
    }
    return true;
}

ZVTuning ZVTuning::copy() const {
    ZVTuning t;
    t.from_array(to_array());
    return t;
}

void ZVTuning::sanitize() {
    using zvnum::clamp;
    // Fixed ranges first: the ranges below read half_w and puck_max_speed.
    for (const Field& f : ZV_TUNING_FIELDS) {
        if (!f.clamped) continue;
        if (f.real)
            this->*f.real = clamp(this->*f.real, f.lo, f.hi);
        else
            this->*f.whole = clamp(this->*f.whole, static_cast<int64_t>(f.lo), static_cast<int64_t>(f.hi));
    }
    // puck_r is settled before the two limits that subtract it. Being at most a quarter of half_w,
    // it leaves the mallet's upper bound at a quarter of half_w or more: with half_w at its
    // minimum of 0.2, a puck of 0.05 still allows a mallet of 0.05.
    puck_r = clamp(puck_r, 0.01, half_w * 0.25);
    rally_start_speed = clamp(rally_start_speed, 0.5, puck_max_speed);
    serve_speed = clamp(serve_speed, 0.1, puck_max_speed);
    goal_half_w = clamp(goal_half_w, 0.02, half_w - puck_r);
    mallet_r = clamp(mallet_r, 0.015, zvnum::max(half_w * 0.5 - puck_r, 0.02));
}
