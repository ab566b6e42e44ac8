// Steps one scripted match for a fixed number of ticks, for instruction counts:
//   valgrind --tool=callgrind --toggle-collect='ZVSim::step_all*' callgrind_step 100000
// then divide the collected Ir by the ticks.
#include <cstdio>
#include <cstdlib>

#include "run/zv_content.hpp"
#include "sim/zv_scripted_player.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"

int main(int argc, char** argv) {
    long long ticks = argc > 1 ? std::atoll(argv[1]) : 100000;
    const std::shared_ptr<const ZVSuperTable> supers = ZVContent::load().supers;
    ZVState s = ZVState::create(2026, supers);
    ZVScriptedPlayer p0(ZVScriptedPlayer::seed_for(2026, 0), 0);
    ZVScriptedPlayer p1(ZVScriptedPlayer::seed_for(2026, 1), 1);
    for (long long i = 0; i < ticks; ++i) {
        if (s.phase == Phase::FINISHED) {
            s = ZVState::create(2026 + i, supers);
        }
        ZVInput a = p0.think(s), b = p1.think(s);
        ZVSim::step(s, a, b);
    }
    std::printf("%lld ticks, fingerprint %08x\n", ticks, s.fingerprint());
    return 0;
}
