#pragma once
// A simple seeded player for the verification tools: every few ticks it either
// goes at the puck from its own end or picks a random point of its half.
#include <cstdint>

#include "sim/zv_input.hpp"
#include "sim/zv_rng.hpp"

class ZVState;

class ZVScriptedPlayer {
public:
    ZVRng rng;
    int64_t side = 0;
    ZVInput target;
    int64_t hold = 0;

    ZVScriptedPlayer(int64_t seed, int64_t team_side) : rng(seed), side(team_side) {}

    ZVInput think(const ZVState& s);

    // Seeds the verification tools give the two sides of a match.
    static int64_t seed_for(int64_t match_seed, int64_t team_side) {
        return team_side == 0 ? match_seed * 7 + 1 : match_seed * 13 + 3;
    }
};
