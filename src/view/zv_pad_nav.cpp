/*
 * Turns d-pad and left-stick input into one held direction and counts its timed repeats. Both
 * sources go through hold, so the newest press wins and restarts the delay; update then spends
 * frame time against that timer.
 */
#include "view/zv_pad_nav.hpp"

#include <cmath>

ZVPadNav::Dir ZVPadNav::dpad_dir(int button) {
    switch (static_cast<ZVPadButton>(button)) {
    case ZVPadButton::DPAD_UP:
        return Dir::UP;
    case ZVPadButton::DPAD_DOWN:
        return Dir::DOWN;
    case ZVPadButton::DPAD_LEFT:
        return Dir::LEFT;
    case ZVPadButton::DPAD_RIGHT:
        return Dir::RIGHT;
    default:
        return Dir::NONE;
    }
}

void ZVPadNav::reset() {
    _dir = Dir::NONE;
    _timer = 0.0;
    _stick_dir = Dir::NONE;
    // Uses the last stick values, which axis stores even while closed, so reset can tell whether
    // the stick is still pushed.
    _stick_needs_rest = std::fabs(_stick_x) >= STICK_OFF || std::fabs(_stick_y) >= STICK_OFF;
}

bool ZVPadNav::axis(int axis, double value, bool open, Dir& out) {
    out = Dir::NONE;
    if (axis == static_cast<int>(ZVPadAxis::LEFT_X))
        _stick_x = value;
    else if (axis == static_cast<int>(ZVPadAxis::LEFT_Y))
        _stick_y = value;
    else
        return false;
    if (!open) return true;
    double ax = std::fabs(_stick_x), ay = std::fabs(_stick_y);
    if (_stick_needs_rest) {
        if (ax < STICK_OFF && ay < STICK_OFF) _stick_needs_rest = false;
        return true;
    }
    // Starting from the current direction gives hysteresis: between STICK_OFF and STICK_ON nothing
    // changes.
    Dir dir = _stick_dir;
    if (ax < STICK_OFF && ay < STICK_OFF)
        dir = Dir::NONE;
    else if (ay >= STICK_ON && ay >= ax)
        dir = _stick_y < 0.0 ? Dir::UP : Dir::DOWN;
    else if (ax >= STICK_ON)
        dir = _stick_x < 0.0 ? Dir::LEFT : Dir::RIGHT;
    if (dir == _stick_dir) return true;
    if (_stick_dir != Dir::NONE) hold(_stick_dir, false);
    _stick_dir = dir;
    if (dir != Dir::NONE) out = hold(dir, true);
    return true;
}

ZVPadNav::Dir ZVPadNav::button(Dir dir, bool pressed) { return hold(dir, pressed); }

ZVPadNav::Dir ZVPadNav::hold(Dir dir, bool held) {
    if (!held) {
        // Releasing an older direction must not cancel a newer one.
        if (_dir == dir) _dir = Dir::NONE;
        return Dir::NONE;
    }
    _dir = dir;
    _timer = REPEAT_DELAY;
    return dir;
}

int ZVPadNav::update(double dt, Dir& held) {
    held = _dir;
    if (_dir == Dir::NONE || !(dt > 0.0)) return 0;
    _timer -= dt;
    int acts = 0;
    for (; acts < MAX_REPEATS_PER_UPDATE && _timer <= 1e-9; ++acts) _timer += REPEAT_INTERVAL;
    // Still due after the maximum number of repeats: the backlog is dropped, so it cannot spill
    // into later frames.
    if (_timer <= 1e-9) _timer = REPEAT_INTERVAL;
    return acts;
}
