#pragma once
// Parameters that belong to one seat: its mallet, its super gauge and the rule
// fields powers switch on. Same float-array discipline as the tuning: the order
// of ZV_SIDE_FIELDS below, new fields only ever appended.
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

#include "sim/zv_config.hpp"
#include "sim/zv_field_list.hpp"

struct ZVTuning;

struct ZVSide {
    static constexpr int FIELD_COUNT = 6;
    static constexpr int ARRAY_SIZE = 29;
    static constexpr int FIRST_RULE_FIELD = 12; // rule fields run from here to the end

    double mallet_r = ZVConfig::MALLET_R;
    double mallet_max_speed = ZVConfig::MALLET_MAX_SPEED;
    double mallet_restitution = ZVConfig::MALLET_RESTITUTION;
    double strike_boost = ZVConfig::STRIKE_BOOST;
    double strike_threshold = ZVConfig::STRIKE_THRESHOLD;
    double goal_half_w = ZVConfig::GOAL_HALF_W;
    double super_charge = 1.0;
    double super_power = 1.0;
    double super_span = 1.0;
    double spin_transfer = 0.0;
    double charge_boost = 0.0;
    double charge_gain = 0.0;
    // Rule fields: neutral at these defaults.
    double wall_boost = 1.0;
    double magnet = 0.0;
    double home_damping = 1.0;
    double counter_boost = 1.0;
    double approach_speed = 1.0;
    double own_wall = 1.0;
    double foe_wall = 1.0;
    double quick_goal_points = 1.0;
    double rewinds = 0.0;
    double stakes = 1.0;
    double goal_charge = 0.0;
    double super_recoil = 0.0;
    double firewall = 0.0;
    double ice_ticks = 0.0;
    double foe_slow_ticks = 0.0;
    double pressure = 0.0;
    double super_clock = 0.0;

    static ZVSide from_tuning(const ZVTuning& tuning);
    std::vector<double> to_array() const;
    // Writes the ARRAY_SIZE values into out (which must hold them); false, with
    // nothing written, when it is shorter.
    bool write_array(std::span<double> out) const;
    bool from_array(std::span<const double> values);
    ZVSide copy() const;
    void sanitize(const ZVTuning& tuning);
    // True when any rule field differs from its neutral default.
    bool uses_rules() const;

    static const char* field_name(int index);
    // Index of a named field, or -1.
    static int field_index(std::string_view name);
    double get(int index) const;
    void set(int index, double value);
};

// The side's fields in array order. mallet_r and goal_half_w have ranges that
// depend on the table; ZVSide::sanitize clamps them itself.
inline constexpr zvfields::Field<ZVSide> ZV_SIDE_FIELDS[] = {
    zvfields::real("mallet_r", &ZVSide::mallet_r),
    zvfields::real("mallet_max_speed", &ZVSide::mallet_max_speed, 0.5, 40.0),
    zvfields::real("mallet_restitution", &ZVSide::mallet_restitution, 0.0, 1.0),
    zvfields::real("strike_boost", &ZVSide::strike_boost, 1.0, 4.0),
    zvfields::real("strike_threshold", &ZVSide::strike_threshold, 0.1, zvfields::NO_BOUND),
    zvfields::real("goal_half_w", &ZVSide::goal_half_w),
    zvfields::real("super_charge", &ZVSide::super_charge, 0.25, 3.0),
    zvfields::real("super_power", &ZVSide::super_power, 0.5, 1.8),
    zvfields::real("super_span", &ZVSide::super_span, 0.4, 2.5),
    zvfields::real("spin_transfer", &ZVSide::spin_transfer),
    zvfields::real("charge_boost", &ZVSide::charge_boost),
    zvfields::real("charge_gain", &ZVSide::charge_gain),
    zvfields::real("wall_boost", &ZVSide::wall_boost, 0.5, 1.5),
    zvfields::real("magnet", &ZVSide::magnet, 0.0, 6.0),
    zvfields::real("home_damping", &ZVSide::home_damping, 0.9, 1.0),
    zvfields::real("counter_boost", &ZVSide::counter_boost, 1.0, 3.0),
    zvfields::real("approach_speed", &ZVSide::approach_speed, 0.5, 2.0),
    zvfields::real("own_wall", &ZVSide::own_wall, 0.3, 1.5),
    zvfields::real("foe_wall", &ZVSide::foe_wall, 0.3, 1.5),
    zvfields::real("quick_goal_points", &ZVSide::quick_goal_points, 1.0, 3.0),
    zvfields::real("rewinds", &ZVSide::rewinds, 0.0, 3.0),
    zvfields::real("stakes", &ZVSide::stakes, 1.0, 3.0),
    zvfields::real("goal_charge", &ZVSide::goal_charge, 0.0, 1.0),
    zvfields::real("super_recoil", &ZVSide::super_recoil, 0.0, 600.0),
    zvfields::real("firewall", &ZVSide::firewall, 0.0, 0.3),
    zvfields::real("ice_ticks", &ZVSide::ice_ticks, 0.0, 1200.0),
    zvfields::real("foe_slow_ticks", &ZVSide::foe_slow_ticks, 0.0, 600.0),
    zvfields::real("pressure", &ZVSide::pressure, 0.0, 0.3),
    zvfields::real("super_clock", &ZVSide::super_clock, 0.0, 7200.0),
};

static_assert(std::size(ZV_SIDE_FIELDS) == ZVSide::ARRAY_SIZE, "one descriptor per array entry");
static_assert(sizeof(ZVSide) == sizeof(double) * ZVSide::ARRAY_SIZE, "every member is in the field list");
static_assert(ZVSide::FIELD_COUNT <= ZVSide::FIRST_RULE_FIELD &&
              ZVSide::FIRST_RULE_FIELD < ZVSide::ARRAY_SIZE);
static_assert(zvfields::well_formed<ZVSide>(ZV_SIDE_FIELDS), "each member and name listed once");
static_assert(zvfields::index_of<ZVSide>(ZV_SIDE_FIELDS, "wall_boost") == ZVSide::FIRST_RULE_FIELD);
