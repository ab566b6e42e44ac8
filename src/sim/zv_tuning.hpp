#pragma once
// Table-wide physics and match parameters shared by every seat of a match.
// The float-array form (field order below) is what HELLO packets and replays
// carry: new fields are only ever appended.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "sim/zv_config.hpp"

struct ZVTuning {
    static constexpr int FIELD_COUNT = 19; // entries an array must hold at least
    static constexpr int ARRAY_SIZE = 32;  // entries to_array writes

    double half_w = ZVConfig::HALF_W;                         // 0
    double half_h = ZVConfig::HALF_H;                         // 1
    double goal_half_w = ZVConfig::GOAL_HALF_W;               // 2
    double puck_r = ZVConfig::PUCK_R;                         // 3
    double mallet_r = ZVConfig::MALLET_R;                     // 4
    double puck_damping = ZVConfig::PUCK_DAMPING;             // 5
    double wall_restitution = ZVConfig::WALL_RESTITUTION;     // 6
    double mallet_restitution = ZVConfig::MALLET_RESTITUTION; // 7
    double mallet_max_speed = ZVConfig::MALLET_MAX_SPEED;     // 8
    double puck_max_speed = ZVConfig::PUCK_MAX_SPEED;         // 9
    double puck_sleep_speed = ZVConfig::PUCK_SLEEP_SPEED;     // 10
    double strike_boost = ZVConfig::STRIKE_BOOST;             // 11
    double strike_threshold = ZVConfig::STRIKE_THRESHOLD;     // 12
    int64_t goals_to_win = ZVConfig::GOALS_TO_WIN;            // 13
    int64_t goal_pause_ticks = ZVConfig::GOAL_PAUSE_TICKS;    // 14
    double serve_speed = ZVConfig::SERVE_SPEED;               // 15
    double rally_start_speed = ZVConfig::RALLY_START_SPEED;   // 16
    int64_t rally_ramp_hits = ZVConfig::RALLY_RAMP_HITS;      // 17
    double rally_ramp_curve = ZVConfig::RALLY_RAMP_CURVE;     // 18
    double spin_force = 0.0;                                  // 19
    double spin_damping = 0.985;                              // 20
    double serve_spread = 0.0;                                // 21
    double puck_stall_speed = 0.0;                            // 22
    double spin_bank = 0.0;                                   // 23
    double heat_gain = 0.0;                                   // 24
    double spin_transfer = 0.0;                               // 25
    double charge_boost = 0.0;                                // 26
    double charge_gain = 0.0;                                 // 27
    double center_damping = 1.0;                              // 28
    int64_t pulse_ticks = 0;                                  // 29
    double pulse_gain = 1.0;                                  // 30
    int64_t sudden_death_at = 0;                              // 31

    std::vector<double> to_array() const;
    // False, with nothing changed, below FIELD_COUNT values; extra values are
    // ignored, missing trailing fields keep their current values. Integer fields
    // take the value truncated toward zero.
    bool from_array(std::span<const double> values);
    ZVTuning copy() const;
    // Clamps every field into its range, each clamp seeing the earlier ones.
    void sanitize();

    // Field names in array order (the packaged tuning record is keyed by them).
    static const char* field_name(int index);
    // Index of a named field, or -1.
    static int field_index(std::string_view name);
    static bool is_integer_field(int index);
    // A field by index as a float; set stores integer fields rounded to the
    // nearest integer, halves away from zero. Out-of-range indices: 0, ignored.
    double get(int index) const;
    void set(int index, double value);
};
