#pragma once
// Parameters that belong to one seat: its mallet, its super gauge and the rule
// fields powers switch on. Same float-array discipline as the tuning.
#include <span>
#include <string_view>
#include <vector>

#include "sim/zv_config.hpp"

struct ZVTuning;

struct ZVSide {
    static constexpr int FIELD_COUNT = 6;
    static constexpr int ARRAY_SIZE = 29;

    double mallet_r = ZVConfig::MALLET_R;                     // 0
    double mallet_max_speed = ZVConfig::MALLET_MAX_SPEED;     // 1
    double mallet_restitution = ZVConfig::MALLET_RESTITUTION; // 2
    double strike_boost = ZVConfig::STRIKE_BOOST;             // 3
    double strike_threshold = ZVConfig::STRIKE_THRESHOLD;     // 4
    double goal_half_w = ZVConfig::GOAL_HALF_W;               // 5
    double super_charge = 1.0;                                // 6
    double super_power = 1.0;                                 // 7
    double super_span = 1.0;                                  // 8
    double spin_transfer = 0.0;                               // 9
    double charge_boost = 0.0;                                // 10
    double charge_gain = 0.0;                                 // 11
    // Rule fields (12 ... 28): neutral at these defaults.
    double wall_boost = 1.0;        // 12
    double magnet = 0.0;            // 13
    double home_damping = 1.0;      // 14
    double counter_boost = 1.0;     // 15
    double approach_speed = 1.0;    // 16
    double own_wall = 1.0;          // 17
    double foe_wall = 1.0;          // 18
    double quick_goal_points = 1.0; // 19
    double rewinds = 0.0;           // 20
    double stakes = 1.0;            // 21
    double goal_charge = 0.0;       // 22
    double super_recoil = 0.0;      // 23
    double firewall = 0.0;          // 24
    double ice_ticks = 0.0;         // 25
    double foe_slow_ticks = 0.0;    // 26
    double pressure = 0.0;          // 27
    double super_clock = 0.0;       // 28

    static ZVSide from_tuning(const ZVTuning& tuning);
    std::vector<double> to_array() const;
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
