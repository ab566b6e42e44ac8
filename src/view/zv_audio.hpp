#pragma once
// The game's sound engine as screens and the match controller see it: effect
// groups by name ("ui_move", "ui_select", "ui_deny", "goal_for"...). Until the
// engine behind it exists every call is silent.
#include <string_view>

class ZVAudio {
public:
    static constexpr double PITCH_SPREAD = 0.06;

    // One sound of the group; an unknown group plays nothing.
    void play(std::string_view group, double volume_db = 0.0, double spread = PITCH_SPREAD,
              double pitch = 1.0) {
        (void)group, (void)volume_db, (void)spread, (void)pitch;
    }
};
