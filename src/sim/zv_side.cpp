#include "sim/zv_side.hpp"

#include "sim/zv_num.hpp"
#include "sim/zv_tuning.hpp"

namespace {
const char* const NAMES[ZVSide::ARRAY_SIZE] = {
    "mallet_r",      "mallet_max_speed", "mallet_restitution", "strike_boost", "strike_threshold",
    "goal_half_w",   "super_charge",     "super_power",        "super_span",   "spin_transfer",
    "charge_boost",  "charge_gain",      "wall_boost",         "magnet",       "home_damping",
    "counter_boost", "approach_speed",   "own_wall",           "foe_wall",     "quick_goal_points",
    "rewinds",       "stakes",           "goal_charge",        "super_recoil", "firewall",
    "ice_ticks",     "foe_slow_ticks",   "pressure",           "super_clock",
};

// Fields in array order; the one table both directions of the array form use.
double ZVSide::*const FIELDS[ZVSide::ARRAY_SIZE] = {
    &ZVSide::mallet_r,
    &ZVSide::mallet_max_speed,
    &ZVSide::mallet_restitution,
    &ZVSide::strike_boost,
    &ZVSide::strike_threshold,
    &ZVSide::goal_half_w,
    &ZVSide::super_charge,
    &ZVSide::super_power,
    &ZVSide::super_span,
    &ZVSide::spin_transfer,
    &ZVSide::charge_boost,
    &ZVSide::charge_gain,
    &ZVSide::wall_boost,
    &ZVSide::magnet,
    &ZVSide::home_damping,
    &ZVSide::counter_boost,
    &ZVSide::approach_speed,
    &ZVSide::own_wall,
    &ZVSide::foe_wall,
    &ZVSide::quick_goal_points,
    &ZVSide::rewinds,
    &ZVSide::stakes,
    &ZVSide::goal_charge,
    &ZVSide::super_recoil,
    &ZVSide::firewall,
    &ZVSide::ice_ticks,
    &ZVSide::foe_slow_ticks,
    &ZVSide::pressure,
    &ZVSide::super_clock,
};
} // namespace

const char* ZVSide::field_name(int index) { return index >= 0 && index < ARRAY_SIZE ? NAMES[index] : ""; }

int ZVSide::field_index(std::string_view name) {
    for (int i = 0; i < ARRAY_SIZE; ++i)
        if (name == NAMES[i]) return i;
    return -1;
}

double ZVSide::get(int index) const { return index >= 0 && index < ARRAY_SIZE ? this->*FIELDS[index] : 0.0; }

void ZVSide::set(int index, double value) {
    if (index >= 0 && index < ARRAY_SIZE) this->*FIELDS[index] = value;
}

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
    for (int i = 0; i < ARRAY_SIZE; ++i) out[i] = this->*FIELDS[i];
    return out;
}

bool ZVSide::from_array(std::span<const double> v) {
    if (v.size() < static_cast<size_t>(FIELD_COUNT)) return false;
    size_t n = v.size() < static_cast<size_t>(ARRAY_SIZE) ? v.size() : ARRAY_SIZE;
    for (size_t i = 0; i < n; ++i) this->*FIELDS[i] = v[i];
    return true;
}

ZVSide ZVSide::copy() const {
    ZVSide s;
    s.from_array(to_array());
    return s;
}

void ZVSide::sanitize(const ZVTuning& t) {
    using zvnum::clamp;
    double room = zvnum::max(t.half_w * 0.5 - t.puck_r, 0.02);
    mallet_r = clamp(mallet_r, 0.015, room);
    mallet_max_speed = clamp(mallet_max_speed, 0.5, 40.0);
    mallet_restitution = clamp(mallet_restitution, 0.0, 1.0);
    strike_boost = clamp(strike_boost, 1.0, 4.0);
    strike_threshold = strike_threshold > 0.1 ? strike_threshold : 0.1;
    goal_half_w = clamp(goal_half_w, 0.02, t.half_w - t.puck_r);
    super_charge = clamp(super_charge, 0.25, 3.0);
    super_power = clamp(super_power, 0.5, 1.8);
    super_span = clamp(super_span, 0.4, 2.5);
    wall_boost = clamp(wall_boost, 0.5, 1.5);
    magnet = clamp(magnet, 0.0, 6.0);
    home_damping = clamp(home_damping, 0.9, 1.0);
    counter_boost = clamp(counter_boost, 1.0, 3.0);
    approach_speed = clamp(approach_speed, 0.5, 2.0);
    own_wall = clamp(own_wall, 0.3, 1.5);
    foe_wall = clamp(foe_wall, 0.3, 1.5);
    quick_goal_points = clamp(quick_goal_points, 1.0, 3.0);
    rewinds = clamp(rewinds, 0.0, 3.0);
    stakes = clamp(stakes, 1.0, 3.0);
    goal_charge = clamp(goal_charge, 0.0, 1.0);
    super_recoil = clamp(super_recoil, 0.0, 600.0);
    firewall = clamp(firewall, 0.0, 0.3);
    ice_ticks = clamp(ice_ticks, 0.0, 1200.0);
    foe_slow_ticks = clamp(foe_slow_ticks, 0.0, 600.0);
    pressure = clamp(pressure, 0.0, 0.3);
    super_clock = clamp(super_clock, 0.0, 7200.0);
}

bool ZVSide::uses_rules() const {
    return wall_boost != 1.0 || magnet != 0.0 || home_damping != 1.0 || counter_boost != 1.0 ||
           approach_speed != 1.0 || own_wall != 1.0 || foe_wall != 1.0 || quick_goal_points != 1.0 ||
           rewinds != 0.0 || stakes != 1.0 || goal_charge != 0.0 || super_recoil != 0.0 || firewall != 0.0 ||
           ice_ticks != 0.0 || foe_slow_ticks != 0.0 || pressure != 0.0 || super_clock != 0.0;
}
