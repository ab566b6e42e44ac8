/*
 * Tries the roomiest display first: badges, then chips, and caps the counts only when even the
 * chips overflow the height. A single-line panel skips that ladder and shares one row of chips
 * between the teams. Heights rest on rows_of, which gives an empty team one row, so its place
 * stays counted.
 */
#include "view_core/zv_powers_layout.hpp"

#include <algorithm>

namespace {
// int() of the layout rules: truncation toward zero.
int64_t whole(double v) { return static_cast<int64_t>(v); }

int64_t rows_of(int64_t count, int64_t per_row) {
    return std::max<int64_t>(1, (std::max<int64_t>(count, 0) + per_row - 1) / per_row);
}
} // namespace

ZVPowersLayout::Plan ZVPowersLayout::plan(double width, double available_height, int64_t mine, int64_t foe,
                                          bool single_line) {
    mine = std::max<int64_t>(mine, 0);
    foe = std::max<int64_t>(foe, 0);
    const double cell = CHIP + CHIP_GAP; // 34
    if (single_line) {
        int64_t slots = std::max<int64_t>(2, whole((width + CHIP_GAP) / cell) - 1);
        if (mine + foe <= slots) return {Mode::LINE, UNLIMITED, UNLIMITED};
        int64_t third = std::max<int64_t>(1, slots / 3);
        // The foe gets what mine leaves, but neither side falls below a third. Width 300 gives 8
        // slots and a third of 2: mine 10, foe 3 ends as 6 and 2.
        int64_t cap_foe = std::clamp(slots - mine, third, slots - third);
        return {Mode::LINE, slots - cap_foe, cap_foe};
    }

    int64_t badges_per_row = std::max<int64_t>(1, whole((width + BADGE_GAP) / (BADGE_W + BADGE_GAP)));
    double badges_height =
        2 * HEADER_H + 10 +
        BADGE_H * static_cast<double>(rows_of(mine, badges_per_row) + rows_of(foe, badges_per_row));
    if (badges_height <= available_height) return {Mode::NORMAL, UNLIMITED, UNLIMITED};

    int64_t chips_per_row = std::max<int64_t>(1, whole((width + CHIP_GAP) / cell));
    double chips_height =
        56 + cell * static_cast<double>(rows_of(mine, chips_per_row) + rows_of(foe, chips_per_row));
    if (chips_height <= available_height) return {Mode::COMPACT, UNLIMITED, UNLIMITED};

    // At least two rows, so each team keeps one even when the height is too small.
    int64_t rows = std::max<int64_t>(2, whole((available_height - 56) / cell));
    int64_t foe_rows = std::max<int64_t>(1, rows / 3);
    return {Mode::COMPACT, std::max<int64_t>(1, rows - foe_rows) * chips_per_row, foe_rows * chips_per_row};
}
