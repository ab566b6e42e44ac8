#pragma once
// The identifiers the glyph widget draws; every icon a data file names must be one.
#include <set>
#include <string>

inline const std::set<std::string>& zv_glyph_ids() {
    static const std::set<std::string> ids = {
        "puck",        "gauge",       "gauge_full",   "gauge_low",  "gauge_bolt",   "gauge_long",  "gauge_hot",
        "gauge_cold",  "gauge_trade", "gauge_burst",  "puck_small", "puck_big",     "spin",        "spin_soft",
        "spin_dead",   "rail_spin",   "air",          "legs",       "hip",          "ice",         "speed",
        "mallet",      "mallet_wide", "mallet_small", "bolt",       "wide",         "narrow",      "long",
        "rail",        "goal_small",  "goal_wide",    "clock",      "scales",       "mallet_ring", "mallet_heavy",
        "clock_short", "clock_long",  "bolt_double",  "serve",      "rail_dead",    "slow",        "runaway",
        "pact",        "gamble",      "ricochet",     "magnet",     "puck_cold",    "counter",     "cat_reflex",
        "fist",        "rail_magnet", "dead_zone",    "neon_pulse", "sudden_death", "golden_goal", "rewind",
        "all_in",      "vampire",     "core_heat"};
    return ids;
}
