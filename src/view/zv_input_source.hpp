#pragma once
// One steering player's target point on the table, from whatever the player
// uses: a visible pointer, a captured mouse, a finger, or the stick actions.
// The mode follows the events observed.
#include <array>
#include <cstdint>

#include "platform/zv_input_events.hpp"
#include "sim/zv_input.hpp"
#include "view/zv_render_math.hpp"

class ZVCamera;
class ZVState;

class ZVInputSource {
public:
    enum class Mode : int { POINTER = 0, TOUCH = 1, STICK = 2, CAPTURED = 3 };
    static constexpr int TOUCH_LOOKAHEAD = 2;
    static constexpr double HOME_SHARE = 0.68; // stick start, as a share of the half length

    // Strengths in [0, 1] of "zv_left", "zv_right", "zv_up", "zv_down", in
    // ZVAction order.
    using Actions = std::array<double, ZVActions::COUNT>;

    Mode mode = Mode::CAPTURED;
    double touch_offset_px = 90.0;
    double mouse_sensitivity = 0.0026;
    double stick_speed = 1.9;
    double stick_deadzone = 0.18;
    int touch_half = -1; // -1 anywhere, 0 the lower half, 1 the upper half
    double touch_split_y = 0.0;

    // A left button going down or a finger touching down.
    static bool is_press(const ZVInputEvent& event);
    void observe(const ZVInputEvent& event);
    // This player's target now. actions are the stick actions' strengths.
    ZVInput read(const ZVCamera& camera, const ZVState& state, int64_t seat, double delta,
                 const Actions& actions = {});
    // Captured and stick targets back at the player's home point.
    void recenter(const ZVState& state, int64_t seat);

    ZVVec2 screen_position() const { return {static_cast<float>(_screen_x), static_cast<float>(_screen_y)}; }
    ZVVec2 aimed_touch_position() const;
    int finger() const { return _finger; }

private:
    bool _owns(double screen_y) const;
    ZVInput _captured_target(const ZVState& state, int64_t seat);
    ZVInput _stick_target(const ZVState& state, int64_t seat, double delta, const Actions& actions);

    double _screen_x = 0.0, _screen_y = 0.0;
    double _velocity_x = 0.0, _velocity_y = 0.0; // pixels per read
    int _stale_reads = 0;
    int _finger = -1;
    double _captured_x = 0.0, _captured_y = 0.0;
    bool _captured_ready = false;
    double _stick_x = 0.0, _stick_y = 0.0;
    bool _stick_ready = false;
};
