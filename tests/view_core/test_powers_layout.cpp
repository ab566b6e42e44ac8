/*
 * Runs a table of cases through the planner that fits two sides' powers into a given width and
 * height. Each case is checked against a display mode and a cap for each side. With the line flag
 * both sides share one row of slots; without it badges are tried first, then the smaller chips,
 * and at last chips cut to the rows that fit.
 */
#include <gtest/gtest.h>

#include "view_core/zv_powers_layout.hpp"

using Mode = ZVPowersLayout::Mode;
using Plan = ZVPowersLayout::Plan;
// As a cap it means that the side is shown whole.
constexpr int64_t U = ZVPowersLayout::UNLIMITED;

struct PlanCase {
    const char* what;
    double width, height;
    int64_t mine, foe;
    bool line;
    // Mode first, then the caps for mine and foe. In the capped chips case 200 px hold four rows
    // of three, so the caps are 9 and 3.
    Plan expected;
};

class PowersPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PowersPlan, Plans) {
    const PlanCase& c = GetParam();
    EXPECT_EQ(ZVPowersLayout::plan(c.width, c.height, c.mine, c.foe, c.line), c.expected) << c.what;
}

// Widths: 300 px gives 3 badges per row ((300+10)/86) and 9 chips per row ((300+6)/34).
INSTANTIATE_TEST_SUITE_P(
    Cases, PowersPlan,
    ::testing::Values(
        // single line: (300 + 6) / 34 = 9, minus one: 8 slots
        PlanCase{"line fits", 300, 0, 4, 4, true, {Mode::LINE, U, U}},
        PlanCase{"line 7 + 4 in 8 slots", 300, 0, 7, 4, true, {Mode::LINE, 6, 2}},
        PlanCase{"line, foe takes what is left", 300, 0, 3, 9, true, {Mode::LINE, 3, 5}},
        PlanCase{"line never below two slots", 10, 0, 3, 3, true, {Mode::LINE, 1, 1}},
        // badges: 2 x 23 + 10 + 66 x (1 + 1) = 188
        PlanCase{"badges fit exactly", 300, 188, 3, 3, false, {Mode::NORMAL, U, U}},
        PlanCase{"empty loadouts still take a row", 300, 188, 0, 0, false, {Mode::NORMAL, U, U}},
        // chips: 56 + 34 x (1 + 1) = 124
        PlanCase{"chips replace badges", 300, 187, 3, 3, false, {Mode::COMPACT, U, U}},
        PlanCase{"twelve powers in a narrow column", 120, 300, 12, 2, false, {Mode::COMPACT, U, U}},
        // chips in 120 px: 3 per row; 12 + 2 need 4 + 1 rows = 226 > 200
        PlanCase{"capped chips", 120, 200, 12, 2, false, {Mode::COMPACT, 3 * 3, 1 * 3}},
        PlanCase{"tiny height keeps two rows", 120, 10, 12, 12, false, {Mode::COMPACT, 3, 3}}));
