#pragma once
// Game-pad navigation shared by the overlay and the grid pickers: the d-pad
// and the left stick hold a direction that acts once when it begins, then
// again after a delay and at an interval while it is held. The menu page uses
// the same constants, so every screen repeats alike.
//
// The stick is followed even while the widget is closed: a stick already
// pushed when the widget opens acts only once it has come back to rest.
#include "platform/zv_input_events.hpp"
#include "view/zv_menu.hpp"

class ZVPadNav {
public:
    enum class Dir : int { NONE = 0, UP = 1, DOWN = 2, LEFT = 3, RIGHT = 4 };

    static constexpr double REPEAT_DELAY = ZVMenu::PAD_REPEAT_DELAY;
    static constexpr double REPEAT_INTERVAL = ZVMenu::PAD_REPEAT_INTERVAL;
    static constexpr double STICK_ON = ZVMenu::STICK_ON;
    static constexpr double STICK_OFF = ZVMenu::STICK_OFF;
    static constexpr int MAX_REPEATS_PER_UPDATE = 4; // a long frame acts a few times, never a burst

    // The d-pad direction of a button, NONE for other buttons.
    static Dir dpad_dir(int button);

    // Forgets held directions; call when the widget opens or closes.
    void reset();
    // A left-stick axis value; false for other axes. When open, out is the
    // direction that begins now (NONE when none).
    bool axis(int axis, double value, bool open, Dir& out);
    // A d-pad press or release; returns the direction that begins now.
    Dir button(Dir dir, bool pressed);
    // Advances the repeat timer; returns how many times the held direction acts.
    int update(double dt, Dir& held);
    Dir held() const { return _dir; }

private:
    Dir hold(Dir dir, bool held);

    Dir _dir = Dir::NONE;
    double _timer = 0.0;
    bool _stick_needs_rest = false;
    Dir _stick_dir = Dir::NONE;
    double _stick_x = 0.0, _stick_y = 0.0;
};
