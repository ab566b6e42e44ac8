#pragma once
// Fixed constants of the table simulation and its two phase enumerations.
// Most constants are the defaults of tuning fields; a few are read by the step.
#include <cstdint>

struct ZVConfig {
    static constexpr int64_t TICK_RATE = 60;
    static constexpr double DT = 1.0 / 60.0;
    static constexpr int64_t MAX_SUBSTEPS = 16;
    static constexpr double HALF_W = 0.6;
    static constexpr double HALF_H = 1.1;
    static constexpr double GOAL_HALF_W = 0.18;
    static constexpr double PUCK_R = 0.04;
    static constexpr double MALLET_R = 0.052;
    static constexpr double PUCK_DAMPING = 0.9985;
    static constexpr double WALL_RESTITUTION = 0.92;
    static constexpr double MALLET_RESTITUTION = 0.95;
    static constexpr double STRIKE_BOOST = 1.35;
    static constexpr double STRIKE_THRESHOLD = 3.0;
    static constexpr double MALLET_MAX_SPEED = 8.0;
    static constexpr double PUCK_MAX_SPEED = 10.5;
    static constexpr double RALLY_START_SPEED = 3.5;
    static constexpr int64_t RALLY_RAMP_HITS = 16;
    static constexpr double RALLY_RAMP_CURVE = 2.4;
    static constexpr double PUCK_SLEEP_SPEED = 0.004;
    static constexpr int64_t GOALS_TO_WIN = 7;
    static constexpr int64_t GOAL_PAUSE_TICKS = 90;
    static constexpr double SERVE_SPEED = 0.9;
    static constexpr int64_t STALL_TICKS = 240;
    static constexpr double SUPER_CHARGE_RATE = 0.024;
    static constexpr double SUPER_CHARGE_FLOOR = 0.025;
    static constexpr int64_t SUPER_ARM_TICKS = 24;
    static constexpr double SUPER_SPEED_MULT = 2.0;
    static constexpr int64_t SUPER_FAST_TICKS = 90;
};

// Values travel in snapshots and replays: never renumber.
enum class Phase : int64_t { PLAY = 0, GOAL_PAUSE = 1, FINISHED = 2 };
enum class Super : int64_t { NONE = 0, ARMING = 1, FIRED = 2 };
