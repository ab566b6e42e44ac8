// A wider determinism check than the gate: matches with spin, serve spread,
// every rule field switched on, four seats and the packaged supers, between
// scripted players, hashed every 50 ticks. Every build must print the same
// digest as tests/data/sim_digest.txt; `sim_digest` prints it.
#include <cstdio>
#include <cstring>
#include <vector>

#include "run/zv_content.hpp"
#include "sim/zv_scripted_player.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"

namespace {
// Xors in a whole 64-bit word, then multiplies by the FNV prime, wrapping modulo 2^64. The
// multiply makes order count, so the same values folded in another sequence give another digest.
void fold(uint64_t& h, uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
}

// Takes the raw bit pattern rather than a numeric cast, which would drop the fraction; a
// difference in the last bit of a double therefore changes the digest.
uint64_t bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
} // namespace

int main() {
    const std::shared_ptr<const ZVSuperTable> supers = ZVContent::load().supers;
    uint64_t h = 1469598103934665603ull;
    for (int config = 0; config < 6; ++config) {
        for (int64_t seed = 1; seed <= 150; ++seed) {
            ZVTuning t;
            // Settings pile up as config rises: 0 and 1 keep the default tuning, 2 and up add this
            // block, 4 and up the per-side fields, 5 the block below. Odd configs seat four, so
            // config 3 is this tuning with four players and untouched sides.
            if (config >= 2) {
                t.spin_transfer = 0.3;
                t.spin_force = 1.5;
                t.spin_bank = 0.2;
                t.serve_spread = 0.35;
                t.heat_gain = 0.03;
                t.puck_stall_speed = 0.05;
            }
            if (config == 5) {
                t.center_damping = 0.97;
                t.pulse_ticks = 300;
                t.pulse_gain = 1.1;
                t.sudden_death_at = 3;
            }
            ZVState s = ZVState::create(seed, supers, &t, config % 2 ? 4 : 2);
            if (config >= 4) {
                for (int64_t p = 0; p < s.player_count(); ++p) {
                    ZVSide& d = s.side(p);
                    d.magnet = 1.0 + static_cast<double>(p);
                    d.counter_boost = 1.5;
                    d.foe_slow_ticks = 20;
                    d.super_charge = 3.0;
                    d.charge_gain = 0.8;
                    d.charge_boost = 0.6;
                    d.spin_transfer = 0.4;
                    d.rewinds = 1;
                    d.firewall = 0.2;
                    d.quick_goal_points = 2;
                    d.wall_boost = 1.2;
                    d.own_wall = 0.9;
                    d.super_clock = 700;
                    d.approach_speed = 1.3;
                    d.mallet_r = 0.04 + 0.01 * static_cast<double>(p);
                    d.ice_ticks = 100;
                    d.pressure = 0.1;
                    d.goal_charge = 0.3;
                    d.home_damping = 0.98;
                    d.super_recoil = 30;
                    d.stakes = 1.5;
                }
            }
            std::vector<ZVScriptedPlayer> players;
            // Multiplying by 7 keeps player seeds distinct across matches of up to four seats:
            // seed 1 gives 7 to 10, seed 2 starts at 14.
            for (int64_t p = 0; p < s.player_count(); ++p)
                players.emplace_back(seed * 7 + p, ZVState::team_of(p));
            std::vector<ZVInput> in(static_cast<size_t>(s.player_count()));
            for (int i = 0; i < 6000; ++i) {
                // Every seat decides from the same state before the step moves it.
                for (size_t p = 0; p < in.size(); ++p) in[p] = players[p].think(s);
                ZVSim::step_all(s, in);
                // Samples follow the step, at i = 0, 50, up to 5950: 120 per match.
                if (i % 50 == 0) {
                    fold(h, s.fingerprint());
                    fold(h, bits(s.puck_spin));
                }
            }
        }
    }
    // Zero padding keeps the digest at 16 hex digits, and the cast matches %llx wherever uint64_t
    // is another type.
    std::printf("%016llx\n", static_cast<unsigned long long>(h));
    return 0;
}
