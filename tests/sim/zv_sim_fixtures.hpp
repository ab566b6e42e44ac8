#pragma once
// Shared helpers for the simulation suites: states with a chosen super table,
// and a quick way to place the puck and the mallets.
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "sim/zv_state.hpp"

inline std::shared_ptr<const ZVSuperTable> make_supers(
    std::initializer_list<std::pair<std::string, std::initializer_list<std::pair<std::string, double>>>>
        entries) {
    auto t = std::make_shared<ZVSuperTable>();
    for (const auto& [name, fields] : entries) {
        ZVSuperEntry e;
        e.name = name;
        for (const auto& [f, v] : fields) e.add(f, v);
        t->entries.push_back(std::move(e));
    }
    return t;
}

inline void place_puck(ZVState& s, double x, double y, double vx = 0.0, double vy = 0.0) {
    s.puck_x = x;
    s.puck_y = y;
    s.puck_vx = vx;
    s.puck_vy = vy;
}

inline void place_mallet(ZVState& s, int seat, double x, double y, double vx = 0.0, double vy = 0.0) {
    double* m = &s.mallets[static_cast<size_t>(seat) * 4];
    m[0] = x;
    m[1] = y;
    m[2] = vx;
    m[3] = vy;
}

// Parks every mallet far from the centre line, at rest.
inline void park_mallets(ZVState& s) {
    for (int p = 0; p < s.player_count(); ++p) {
        double y = ZVState::team_of(p) == 0 ? -0.9 : 0.9;
        double x = (p / 2 == 0) ? -0.4 : 0.4;
        place_mallet(s, p, x, y);
    }
}
