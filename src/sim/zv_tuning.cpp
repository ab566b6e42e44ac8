#include "sim/zv_tuning.hpp"

#include "sim/zv_num.hpp"

namespace {
const char* const NAMES[ZVTuning::ARRAY_SIZE] = {
    "half_w",
    "half_h",
    "goal_half_w",
    "puck_r",
    "mallet_r",
    "puck_damping",
    "wall_restitution",
    "mallet_restitution",
    "mallet_max_speed",
    "puck_max_speed",
    "puck_sleep_speed",
    "strike_boost",
    "strike_threshold",
    "goals_to_win",
    "goal_pause_ticks",
    "serve_speed",
    "rally_start_speed",
    "rally_ramp_hits",
    "rally_ramp_curve",
    "spin_force",
    "spin_damping",
    "serve_spread",
    "puck_stall_speed",
    "spin_bank",
    "heat_gain",
    "spin_transfer",
    "charge_boost",
    "charge_gain",
    "center_damping",
    "pulse_ticks",
    "pulse_gain",
    "sudden_death_at",
};
} // namespace

const char* ZVTuning::field_name(int index) { return index >= 0 && index < ARRAY_SIZE ? NAMES[index] : ""; }

int ZVTuning::field_index(std::string_view name) {
    for (int i = 0; i < ARRAY_SIZE; ++i)
        if (name == NAMES[i]) return i;
    return -1;
}

bool ZVTuning::is_integer_field(int index) {
    return index == 13 || index == 14 || index == 17 || index == 29 || index == 31;
}

double ZVTuning::get(int index) const {
    if (index < 0 || index >= ARRAY_SIZE) return 0.0;
    return to_array()[static_cast<size_t>(index)];
}

void ZVTuning::set(int index, double value) {
    if (index < 0 || index >= ARRAY_SIZE) return;
    std::vector<double> v = to_array();
    v[static_cast<size_t>(index)] =
        is_integer_field(index) ? static_cast<double>(zvnum::round_half_away(value)) : value;
    from_array(v);
}

std::vector<double> ZVTuning::to_array() const {
    return {half_w,
            half_h,
            goal_half_w,
            puck_r,
            mallet_r,
            puck_damping,
            wall_restitution,
            mallet_restitution,
            mallet_max_speed,
            puck_max_speed,
            puck_sleep_speed,
            strike_boost,
            strike_threshold,
            static_cast<double>(goals_to_win),
            static_cast<double>(goal_pause_ticks),
            serve_speed,
            rally_start_speed,
            static_cast<double>(rally_ramp_hits),
            rally_ramp_curve,
            spin_force,
            spin_damping,
            serve_spread,
            puck_stall_speed,
            spin_bank,
            heat_gain,
            spin_transfer,
            charge_boost,
            charge_gain,
            center_damping,
            static_cast<double>(pulse_ticks),
            pulse_gain,
            static_cast<double>(sudden_death_at)};
}

bool ZVTuning::from_array(std::span<const double> v) {
    if (v.size() < static_cast<size_t>(FIELD_COUNT)) return false;
    double* const floats[ARRAY_SIZE] = {
        &half_w,
        &half_h,
        &goal_half_w,
        &puck_r,
        &mallet_r,
        &puck_damping,
        &wall_restitution,
        &mallet_restitution,
        &mallet_max_speed,
        &puck_max_speed,
        &puck_sleep_speed,
        &strike_boost,
        &strike_threshold,
        nullptr,
        nullptr,
        &serve_speed,
        &rally_start_speed,
        nullptr,
        &rally_ramp_curve,
        &spin_force,
        &spin_damping,
        &serve_spread,
        &puck_stall_speed,
        &spin_bank,
        &heat_gain,
        &spin_transfer,
        &charge_boost,
        &charge_gain,
        &center_damping,
        nullptr,
        &pulse_gain,
        nullptr,
    };
    int64_t* const ints[ARRAY_SIZE] = {
        nullptr,           nullptr,      nullptr, nullptr,          nullptr, nullptr, nullptr,
        nullptr,           nullptr,      nullptr, nullptr,          nullptr, nullptr, &goals_to_win,
        &goal_pause_ticks, nullptr,      nullptr, &rally_ramp_hits, nullptr, nullptr, nullptr,
        nullptr,           nullptr,      nullptr, nullptr,          nullptr, nullptr, nullptr,
        nullptr,           &pulse_ticks, nullptr, &sudden_death_at,
    };
    size_t n = v.size() < static_cast<size_t>(ARRAY_SIZE) ? v.size() : ARRAY_SIZE;
    for (size_t i = 0; i < n; ++i) {
        if (floats[i])
            *floats[i] = v[i];
        else
            *ints[i] = zvnum::trunc(v[i]);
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
    half_w = clamp(half_w, 0.2, 2.0);
    half_h = clamp(half_h, 0.4, 3.0);
    puck_r = clamp(puck_r, 0.01, half_w * 0.25);
    puck_damping = clamp(puck_damping, 0.9, 1.0);
    spin_force = clamp(spin_force, 0.0, 40.0);
    spin_damping = clamp(spin_damping, 0.9, 1.0);
    serve_spread = clamp(serve_spread, 0.0, 1.5);
    puck_stall_speed = clamp(puck_stall_speed, 0.0, 0.5);
    spin_bank = clamp(spin_bank, 0.0, 0.6);
    heat_gain = clamp(heat_gain, 0.0, 0.25);
    spin_transfer = clamp(spin_transfer, 0.0, 1.0);
    charge_boost = clamp(charge_boost, 0.0, 1.0);
    charge_gain = clamp(charge_gain, 0.0, 2.0);
    wall_restitution = clamp(wall_restitution, 0.1, 1.0);
    puck_max_speed = clamp(puck_max_speed, 1.0, 40.0);
    puck_sleep_speed = clamp(puck_sleep_speed, 0.0, 0.1);
    rally_start_speed = clamp(rally_start_speed, 0.5, puck_max_speed);
    rally_ramp_hits = clamp(rally_ramp_hits, int64_t{0}, int64_t{200});
    rally_ramp_curve = clamp(rally_ramp_curve, 0.25, 6.0);
    goals_to_win = clamp(goals_to_win, int64_t{1}, int64_t{30});
    goal_pause_ticks = clamp(goal_pause_ticks, int64_t{1}, int64_t{600});
    serve_speed = clamp(serve_speed, 0.1, puck_max_speed);
    goal_half_w = clamp(goal_half_w, 0.02, half_w - puck_r);
    mallet_r = clamp(mallet_r, 0.015, zvnum::max(half_w * 0.5 - puck_r, 0.02));
    center_damping = clamp(center_damping, 0.9, 1.0);
    pulse_ticks = clamp(pulse_ticks, int64_t{0}, int64_t{7200});
    pulse_gain = clamp(pulse_gain, 1.0, 1.2);
    sudden_death_at = clamp(sudden_death_at, int64_t{0}, int64_t{20});
}
