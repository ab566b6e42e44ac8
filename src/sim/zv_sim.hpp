#pragma once
// The fixed step: advances a match state by exactly one tick of 1/60 s from one
// input per seat. Local play, the host, the predicting client, replays and the
// verification tools all call this same step, and it must give the same bits on
// every machine.
#include <cstdint>
#include <span>

#include "sim/zv_input.hpp"

class ZVState;
struct ZVTuning;
struct ZVSide;

class ZVSim {
public:
    static constexpr double MID_EPS = 0.00001;

    static void step(ZVState& s, const ZVInput& in0, const ZVInput& in1);
    // inputs[i] is seat i's; seats past the end keep their mallet velocity.
    static void step_all(ZVState& s, std::span<const ZVInput> inputs);

    static double clamp_target_x(const ZVTuning& t, const ZVSide& side, double x);
    static double clamp_target_y(const ZVTuning& t, const ZVSide& side, int64_t team, double y);

    // --- pieces of the step, public for the tests and the tools ------------
    static void set_mallet_velocity(ZVState& s, int64_t seat, double tx, double ty);
    static void advance_mallets(ZVState& s, double dt);
    static int64_t substep_count(const ZVState& s);
    static void steer_spin(ZVState& s);
    static void side_rails(ZVState& s);
    // True when a goal was scored or cancelled (the substep loop ends).
    static bool end_walls(ZVState& s);
    static bool goal_allowed(const ZVState& s, int64_t team);
    static void score(ZVState& s, int64_t scorer);
    static void clamp_puck_speed(ZVState& s);
    static void stall_watch(ZVState& s);
    static double wall_factor(const ZVState& s);
    // Whether seat is on the other team than the current super's owner.
    static bool foe_of_super(const ZVState& s, int64_t seat);

    // Mallet contacts and overlap resolution.
    static void mallet_contact(ZVState& s, int64_t seat);
    static void resolve_overlaps(ZVState& s);
    static void free_from_mallet(ZVState& s, int64_t seat);
    static void release_ghost(ZVState& s);
    static void free_from_pinch(ZVState& s);

    // Supers.
    static int64_t draw_kind(ZVState& s);
    static void fill_super_queue(ZVState& s);
    static void settle_gauges(ZVState& s);
    static void launch_super(ZVState& s, int64_t seat);
    static void advance_super(ZVState& s, std::span<const ZVInput> inputs);
};
