/*
 * Turns device events into one player's target on the table, in two halves that meet in shared
 * state. observe() picks the mode and stores the latest screen position, finger and mouse travel;
 * read() then turns these, or the action strengths for a stick, into table coordinates. Pointer
 * and touch go through the camera, while captured mouse and stick keep their own running point.
 * read() also counts the reads since the last touch event, so calling it more than once per frame
 * would skew the touch velocity.
 */
#include "view/zv_input_source.hpp"

#include <algorithm>
#include <cmath>

#include "sim/zv_state.hpp"
#include "view/zv_camera.hpp"

bool ZVInputSource::is_press(const ZVInputEvent& event) {
    if (event.kind == ZVEventKind::MOUSE_BUTTON) return event.button == 1 && event.pressed;
    return event.kind == ZVEventKind::TOUCH_DOWN;
}

// With touch_half 1 a touch must be above touch_split_y; with 0 it must be on or below it, since
// screen y grows downwards.
bool ZVInputSource::_owns(double screen_y) const {
    if (touch_half < 0) return true;
    return (screen_y < touch_split_y) == (touch_half == 1);
}

void ZVInputSource::observe(const ZVInputEvent& event) {
    switch (event.kind) {
    case ZVEventKind::TOUCH_DOWN:
        // The first accepted finger steers until it lifts; further fingers are ignored meanwhile.
        if (_finger < 0 && _owns(event.y)) {
            _finger = event.finger;
            mode = Mode::TOUCH;
            _screen_x = event.x;
            _screen_y = event.y;
            _velocity_x = _velocity_y = 0.0;
            _stale_reads = 0;
        }
        break;
    case ZVEventKind::TOUCH_UP:
        if (_finger >= 0 && event.finger == _finger) {
            _finger = -1;
            _velocity_x = _velocity_y = 0.0;
        }
        break;
    case ZVEventKind::TOUCH_DRAG:
        if (_finger >= 0 && event.finger == _finger) {
            mode = Mode::TOUCH;
            // Velocity is averaged over the reads since the last event: 30 px after 3 reads gives
            // 10 px per read. A second drag before the next read keeps the old velocity, which
            // also avoids dividing by zero.
            if (_stale_reads >= 1) {
                _velocity_x = (event.x - _screen_x) / _stale_reads;
                _velocity_y = (event.y - _screen_y) / _stale_reads;
            }
            _screen_x = event.x;
            _screen_y = event.y;
            _stale_reads = 0;
        }
        break;
    case ZVEventKind::MOUSE_MOTION:
        if (mode == Mode::CAPTURED) {
            _captured_x += event.dx * mouse_sensitivity;
            // Screen y grows downwards and table y upwards, hence the minus.
            _captured_y -= event.dy * mouse_sensitivity;
        } else {
            mode = Mode::POINTER;
            _screen_x = event.x;
            _screen_y = event.y;
        }
        break;
    case ZVEventKind::PAD_AXIS:
        if ((event.axis == static_cast<int>(ZVPadAxis::LEFT_X) ||
             event.axis == static_cast<int>(ZVPadAxis::LEFT_Y)) &&
            std::abs(event.value) > stick_deadzone) {
            mode = Mode::STICK;
        }
        break;
    default:
        break;
    }
}

ZVVec2 ZVInputSource::aimed_touch_position() const {
    // At 10 px per read, successive reads without a drag add 0, 10, then at most 20 px, so a
    // resting finger's target stops drifting.
    double ahead = std::min(_stale_reads, TOUCH_LOOKAHEAD);
    return {static_cast<float>(_screen_x + _velocity_x * ahead),
            static_cast<float>(_screen_y + _velocity_y * ahead + touch_offset_px)};
}

ZVInput ZVInputSource::read(const ZVCamera& camera, const ZVState& state, int64_t seat, double delta,
                            const Actions& actions) {
    if (mode == Mode::STICK) return _stick_target(state, seat, delta, actions);
    if (mode == Mode::CAPTURED) return _captured_target(state, seat);
    ZVVec2 screen = screen_position();
    if (mode == Mode::TOUCH) {
        screen = aimed_touch_position();
        ++_stale_reads;
    }
    std::optional<ZVVec2> hit = camera.table_point(screen.x, screen.y);
    // When the camera gives no table point, the target is the table's centre.
    if (!hit) return {0.0, 0.0};
    return {static_cast<double>(hit->x), static_cast<double>(hit->y)};
}

ZVInput ZVInputSource::_captured_target(const ZVState& state, int64_t seat) {
    if (!_captured_ready) recenter(state, seat);
    const ZVTuning& t = *state.tuning;
    double gap = t.puck_r + state.side(seat).mallet_r;
    // Clamping the stored point itself discards travel past an edge, so moving back responds at
    // once.
    _captured_x = std::clamp(_captured_x, -t.half_w, t.half_w);
    if (ZVState::team_of(seat) == 0) {
        _captured_y = std::clamp(_captured_y, -t.half_h, -gap);
    } else {
        _captured_y = std::clamp(_captured_y, gap, t.half_h);
    }
    return {_captured_x, _captured_y};
}

ZVInput ZVInputSource::_stick_target(const ZVState& state, int64_t seat, double delta,
                                     const Actions& actions) {
    const ZVTuning& t = *state.tuning;
    if (!_stick_ready) {
        _stick_x = 0.0;
        _stick_y = (ZVState::team_of(seat) == 0 ? -HOME_SHARE : HOME_SHARE) * t.half_h;
        _stick_ready = true;
    }
    auto strength = [&](ZVAction a) { return std::clamp(actions[static_cast<size_t>(a)], 0.0, 1.0); };
    double h = strength(ZVAction::RIGHT) - strength(ZVAction::LEFT);
    double v = strength(ZVAction::DOWN) - strength(ZVAction::UP);
    double length = std::sqrt(h * h + v * v);
    if (length <= stick_deadzone) {
        h = v = 0.0;
    } else {
        // Rescaled so speed rises from zero at the deadzone's edge: with 0.18, a length of 0.59
        // gives 0.5. The cap stops diagonals from being faster.
        double scaled = std::min(1.0, (length - stick_deadzone) / (1.0 - stick_deadzone));
        h = h / length * scaled;
        v = v / length * scaled;
    }
    _stick_x = std::clamp(_stick_x + h * stick_speed * delta, -t.half_w, t.half_w);
    _stick_y = std::clamp(_stick_y - v * stick_speed * delta, -t.half_h, t.half_h);
    return {_stick_x, _stick_y};
}

void ZVInputSource::recenter(const ZVState& state, int64_t seat) {
    _captured_x = 0.0;
    _captured_y = state.home_y(seat);
    _captured_ready = true;
    _stick_ready = false;
    // With zero delta and no actions this only stores the stick's home point.
    _stick_target(state, seat, 0.0, {});
}
