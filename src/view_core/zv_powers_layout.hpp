#pragma once
// How the HUD shows the two teams' powers in the room it has: badges (glyph
// over title), chips (glyph alone) or a single line, and how many of each
// team's newest powers stay visible when not all of them fit.
#include <cstdint>

class ZVPowersLayout {
public:
    static constexpr double CHIP = 28.0;
    static constexpr double CHIP_GAP = 6.0;
    static constexpr double BADGE_W = 76.0;
    static constexpr double BADGE_GAP = 10.0;
    static constexpr double BADGE_H = 66.0;
    static constexpr double HEADER_H = 23.0;
    static constexpr int64_t UNLIMITED = 999;

    enum class Mode : int64_t { NORMAL = 0, COMPACT = 1, LINE = 2 };

    struct Plan {
        Mode mode = Mode::NORMAL;
        int64_t cap_mine = UNLIMITED;
        int64_t cap_foe = UNLIMITED;
        bool operator==(const Plan&) const = default;
    };

    static Plan plan(double width, double available_height, int64_t mine, int64_t foe, bool single_line);
};
