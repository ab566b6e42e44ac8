#pragma once
// Table-wide physics and match parameters shared by every seat of a match.
// The float-array form (the order of ZV_TUNING_FIELDS below) is what HELLO
// packets and replays carry: new fields are only ever appended.
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

#include "sim/zv_config.hpp"
#include "sim/zv_field_list.hpp"

struct ZVTuning {
    static constexpr int FIELD_COUNT = 19; // entries an array must hold at least
    static constexpr int ARRAY_SIZE = 32;  // entries to_array writes

    double half_w = ZVConfig::HALF_W;
    double half_h = ZVConfig::HALF_H;
    double goal_half_w = ZVConfig::GOAL_HALF_W;
    double puck_r = ZVConfig::PUCK_R;
    double mallet_r = ZVConfig::MALLET_R;
    double puck_damping = ZVConfig::PUCK_DAMPING;
    double wall_restitution = ZVConfig::WALL_RESTITUTION;
    double mallet_restitution = ZVConfig::MALLET_RESTITUTION;
    double mallet_max_speed = ZVConfig::MALLET_MAX_SPEED;
    double puck_max_speed = ZVConfig::PUCK_MAX_SPEED;
    double puck_sleep_speed = ZVConfig::PUCK_SLEEP_SPEED;
    double strike_boost = ZVConfig::STRIKE_BOOST;
    double strike_threshold = ZVConfig::STRIKE_THRESHOLD;
    int64_t goals_to_win = ZVConfig::GOALS_TO_WIN;
    int64_t goal_pause_ticks = ZVConfig::GOAL_PAUSE_TICKS;
    double serve_speed = ZVConfig::SERVE_SPEED;
    double rally_start_speed = ZVConfig::RALLY_START_SPEED;
    int64_t rally_ramp_hits = ZVConfig::RALLY_RAMP_HITS;
    double rally_ramp_curve = ZVConfig::RALLY_RAMP_CURVE;
    double spin_force = 0.0;
    double spin_damping = 0.985;
    double serve_spread = 0.0;
    double puck_stall_speed = 0.0;
    double spin_bank = 0.0;
    double heat_gain = 0.0;
    double spin_transfer = 0.0;
    double charge_boost = 0.0;
    double charge_gain = 0.0;
    double center_damping = 1.0;
    int64_t pulse_ticks = 0;
    double pulse_gain = 1.0;
    int64_t sudden_death_at = 0;

    std::vector<double> to_array() const;
    // Writes the ARRAY_SIZE values into out (which must hold them); false, with
    // nothing written, when it is shorter.
    bool write_array(std::span<double> out) const;
    // False, with nothing changed, below FIELD_COUNT values; extra values are
    // ignored, missing trailing fields keep their current values. Integer fields
    // take the value truncated toward zero.
    bool from_array(std::span<const double> values);
    ZVTuning copy() const;
    // Clamps every field into its range: the fixed ranges of the field list
    // first, then the ranges that depend on fields already clamped.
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

// The tuning's fields in array order. Ranges whose bounds depend on other
// fields (puck_r, goal_half_w, mallet_r, rally_start_speed, serve_speed) are
// clamped by ZVTuning::sanitize itself, after the fixed ones.
inline constexpr zvfields::Field<ZVTuning> ZV_TUNING_FIELDS[] = {
    zvfields::real("half_w", &ZVTuning::half_w, 0.2, 2.0),
    zvfields::real("half_h", &ZVTuning::half_h, 0.4, 3.0),
    zvfields::real("goal_half_w", &ZVTuning::goal_half_w),
    zvfields::real("puck_r", &ZVTuning::puck_r),
    zvfields::real("mallet_r", &ZVTuning::mallet_r),
    zvfields::real("puck_damping", &ZVTuning::puck_damping, 0.9, 1.0),
    zvfields::real("wall_restitution", &ZVTuning::wall_restitution, 0.1, 1.0),
    zvfields::real("mallet_restitution", &ZVTuning::mallet_restitution),
    zvfields::real("mallet_max_speed", &ZVTuning::mallet_max_speed),
    zvfields::real("puck_max_speed", &ZVTuning::puck_max_speed, 1.0, 40.0),
    zvfields::real("puck_sleep_speed", &ZVTuning::puck_sleep_speed, 0.0, 0.1),
    zvfields::real("strike_boost", &ZVTuning::strike_boost),
    zvfields::real("strike_threshold", &ZVTuning::strike_threshold),
    zvfields::whole("goals_to_win", &ZVTuning::goals_to_win, 1, 30),
    zvfields::whole("goal_pause_ticks", &ZVTuning::goal_pause_ticks, 1, 600),
    zvfields::real("serve_speed", &ZVTuning::serve_speed),
    zvfields::real("rally_start_speed", &ZVTuning::rally_start_speed),
    zvfields::whole("rally_ramp_hits", &ZVTuning::rally_ramp_hits, 0, 200),
    zvfields::real("rally_ramp_curve", &ZVTuning::rally_ramp_curve, 0.25, 6.0),
    zvfields::real("spin_force", &ZVTuning::spin_force, 0.0, 40.0),
    zvfields::real("spin_damping", &ZVTuning::spin_damping, 0.9, 1.0),
    zvfields::real("serve_spread", &ZVTuning::serve_spread, 0.0, 1.5),
    zvfields::real("puck_stall_speed", &ZVTuning::puck_stall_speed, 0.0, 0.5),
    zvfields::real("spin_bank", &ZVTuning::spin_bank, 0.0, 0.6),
    zvfields::real("heat_gain", &ZVTuning::heat_gain, 0.0, 0.25),
    zvfields::real("spin_transfer", &ZVTuning::spin_transfer, 0.0, 1.0),
    zvfields::real("charge_boost", &ZVTuning::charge_boost, 0.0, 1.0),
    zvfields::real("charge_gain", &ZVTuning::charge_gain, 0.0, 2.0),
    zvfields::real("center_damping", &ZVTuning::center_damping, 0.9, 1.0),
    zvfields::whole("pulse_ticks", &ZVTuning::pulse_ticks, 0, 7200),
    zvfields::real("pulse_gain", &ZVTuning::pulse_gain, 1.0, 1.2),
    zvfields::whole("sudden_death_at", &ZVTuning::sudden_death_at, 0, 20),
};

static_assert(std::size(ZV_TUNING_FIELDS) == ZVTuning::ARRAY_SIZE, "one descriptor per array entry");
static_assert(sizeof(ZVTuning) == sizeof(double) * ZVTuning::ARRAY_SIZE, "every member is in the field list");
static_assert(ZVTuning::FIELD_COUNT <= ZVTuning::ARRAY_SIZE);
static_assert(zvfields::well_formed<ZVTuning>(ZV_TUNING_FIELDS), "each member and name listed once");
static_assert(zvfields::index_of<ZVTuning>(ZV_TUNING_FIELDS, "rally_ramp_curve") == ZVTuning::FIELD_COUNT - 1,
              "the shortest array a tuning accepts ends with the original fields");
