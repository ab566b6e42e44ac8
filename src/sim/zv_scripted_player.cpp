/*
 * Holds each target for 6 to 26 calls, then chases the puck or picks a random point.
 */
#include "sim/zv_scripted_player.hpp"

#include "sim/zv_num.hpp"
#include "sim/zv_state.hpp"

ZVInput ZVScriptedPlayer::think(const ZVState& s) {
    hold -= 1;
    if (hold <= 0) {
        hold = rng.next_range(6, 26);
        const ZVTuning& t = *s.tuning;
        // Two draws in three chase; the branches use different numbers of draws, which shifts all
        // later choices.
        if (rng.next_range(0, 2) > 0) {
            target.x = zvnum::clamp(s.puck_x, -t.half_w, t.half_w);
            double depth = rng.next_float() * 0.35;
            target.y = side == 0 ? s.puck_y - depth : s.puck_y + depth;
        } else {
            target.x = (rng.next_float() * 2.0 - 1.0) * t.half_w;
            target.y = rng.next_float() * t.half_h;
            if (side == 0) target.y = -target.y;
        }
    }
    return target;
}
