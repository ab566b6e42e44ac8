/*
 * Keeps the standings of two racing runs as a small state machine: RUNNING, CROSSING, back to
 * RUNNING, and finally OVER. begin_crossing opens a crossing once both teams wait,
 * resolve_crossing closes it, and _settle ends the ladder when both runs are over. is_over and
 * note_progress both go through _settle, so asking can change the phase, the points and the
 * winner.
 */
#include "run/zv_ladder.hpp"

#include <algorithm>

namespace {
bool is_team(int64_t team) { return team >= 0 && team < ZVLadder::TEAMS; }
} // namespace

ZVLadder ZVLadder::create(int64_t seed, const ZVContent& content, const ZVText& text, int64_t ascension) {
    ZVLadder ladder;
    for (ZVRun& run : ladder.runs) run = ZVRun::create(seed, content, text, ascension, 2);
    return ladder;
}

bool ZVLadder::waiting(int64_t team) const {
    if (!is_team(team)) return false;
    const ZVRun& run = runs[static_cast<size_t>(team)];
    const ZVRun& rival = runs[static_cast<size_t>(1 - team)];
    if (run.phase != ZVRun::Phase::CHOOSING || run.is_over() || rival.is_over()) return false;
    // The act must equal the number of crossings played, so a team cannot wait again for a
    // crossing already resolved. The range check comes before act_steps is given the act.
    if (run.act != crossings_played || run.act < 0 || run.act >= ZVRun::ACTS) return false;
    return run.step == ZVRun::act_steps(run.act) - 1;
}

bool ZVLadder::ready_to_cross() const { return phase == Phase::RUNNING && waiting(0) && waiting(1); }

void ZVLadder::begin_crossing() {
    if (!ready_to_cross()) return;
    // Copies first: each run's foe is the other team as it stood before.
    std::vector<ZVPower> team0 = runs[0].powers;
    std::vector<ZVPower> team1 = runs[1].powers;
    runs[0].enter_crossing(team1);
    runs[1].enter_crossing(team0);
    phase = Phase::CROSSING;
}

void ZVLadder::resolve_crossing(int64_t winning_team, int64_t margin) {
    // A repeated report finds the phase back at RUNNING and scores nothing.
    if (phase != Phase::CROSSING || !is_team(winning_team)) return;
    points[static_cast<size_t>(winning_team)] += 1;
    runs[static_cast<size_t>(winning_team)].resolve_crossing(true, margin);
    runs[static_cast<size_t>(1 - winning_team)].resolve_crossing(false, margin);
    crossings_played += 1;
    // Must come before _settle, which does nothing during a crossing.
    phase = Phase::RUNNING;
    _settle();
}

int64_t ZVLadder::progress(int64_t team) const {
    if (!is_team(team)) return 0;
    const ZVRun& run = runs[static_cast<size_t>(team)];
    int64_t done = std::clamp(run.act, int64_t{0}, ZVRun::ACTS);
    int64_t total = run.step;
    for (int64_t a = 0; a < done; ++a) total += ZVRun::act_steps(a) + 1;
    return total;
}

bool ZVLadder::is_over() {
    _settle();
    return phase == Phase::OVER;
}

void ZVLadder::note_progress() { _settle(); }

void ZVLadder::_settle() {
    // Returning once OVER keeps the unplayed crossings from being awarded again on later calls.
    if (phase == Phase::OVER || phase == Phase::CROSSING) return;
    if (!runs[0].is_over() || !runs[1].is_over()) return;
    int64_t reach0 = progress(0);
    int64_t reach1 = progress(1);
    int64_t left = CROSSINGS - crossings_played;
    // Trailing 0 to 1 after one crossing, a team that got further gains the 2 left and wins 2 to
    // 1. With equal progress nobody gets them.
    if (left > 0 && reach0 != reach1) points[reach0 > reach1 ? 0 : 1] += left;
    phase = Phase::OVER;
    if (points[0] != points[1])
        winner = points[0] > points[1] ? 0 : 1;
    else if (reach0 != reach1)
        winner = reach0 > reach1 ? 0 : 1;
    else
        winner = NO_WINNER;
}
