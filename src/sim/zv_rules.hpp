#pragma once
// Every rule a power can switch on through a side or tuning field, as hooks the
// step calls at fixed points. At neutral field values each hook is neutral, so
// the plain game runs the same code.
#include <cstdint>

class ZVState;

class ZVRules {
public:
    static constexpr int64_t COUNTER_TICKS = 9;
    static constexpr int64_t QUICK_GOAL_TICKS = 180;
    static constexpr int64_t REWIND_TICKS = 180;
    static constexpr double MAGNET_REACH = 3.0;
    static constexpr double CENTER_BAND = 0.15;
    static constexpr double FIREWALL_FLOOR = 0.6;
    static constexpr double SLOWED = 0.6;
    static constexpr double ICE_FRICTION = 0.1;

    static bool puck_in_half_of(const ZVState& s, int64_t seat);
    static bool puck_comes_toward(const ZVState& s, int64_t seat);

    static void on_play_resumed(ZVState& s);
    static void attract(ZVState& s);
    static double mallet_ceiling(const ZVState& s, int64_t seat, double ceiling);
    static double rail_factor(const ZVState& s);
    static double on_hit(ZVState& s, int64_t seat, bool striking);
    static bool rewound(ZVState& s, int64_t scorer);
    static int64_t goal_points(const ZVState& s, int64_t scorer);
    static void on_goal(ZVState& s, int64_t scorer);
    static bool sudden_death(const ZVState& s, int64_t score0_before, int64_t score1_before);
    static void on_super(ZVState& s, int64_t seat);
    static double damping(const ZVState& s);
    static void pulse(ZVState& s);
    static void clock(ZVState& s);
};
