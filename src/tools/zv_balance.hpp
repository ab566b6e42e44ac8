#pragma once
// Balance benches: how much each power of the catalogue changes the win rate of
// the side that holds it, or how each computer style fares against the balanced
// one, with level-3 computer players and the statistical margin of error.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "sim/zv_ai.hpp"
#include "sim/zv_power.hpp"
#include "sim/zv_super_table.hpp"

class ZVBalance {
public:
    static constexpr int64_t DUELS = 40;
    static constexpr int64_t DUELS_FIN = 300;
    static constexpr int64_t LEVEL = 3;
    static constexpr int64_t MAX_TICKS = 7200;
    static constexpr int64_t FIRST_SEED = 9000;

    struct Rate {
        double rate = 0.0; // percent
        int64_t wins = 0;
        int64_t decided = 0;
    };

    // 95 % half-width, in points, for a rate near one half over n decided matches.
    static double margin(int64_t decided);

    // The holder's rate with `powers` (empty: the reference) over duels seeds from
    // first, each played from both camps, with that super table.
    static Rate power_rate(const std::shared_ptr<const ZVSuperTable>& supers,
                           const std::vector<ZVPower>& powers, ZVAi::Style style, int64_t level,
                           int64_t seats, int64_t duels, int64_t first, int64_t workers = 0);
    // The rate of `style` against BALANCED on two seats.
    static Rate style_rate(const std::shared_ptr<const ZVSuperTable>& supers, ZVAi::Style style,
                           int64_t level, int64_t duels, int64_t first, int64_t workers = 0);

    // The command-line tool; returns the exit status (always 0).
    static int run(const std::vector<std::string>& args, std::ostream& out, int64_t workers = 0);
};
