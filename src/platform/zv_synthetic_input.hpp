#pragma once
// An input made up by the program instead of a device (a timed input script,
// a probe): the backend puts it on its own event queue, so it comes back out of
// poll_event translated exactly like the device's events.
#include "platform/zv_input_events.hpp"

enum class ZVSyntheticKind : int {
    KEY = 0,          // key, pressed
    MOUSE_MOTION = 1, // x, y in window pixels
    MOUSE_BUTTON = 2, // button (1 left, 2 middle, 3 right), pressed, x, y
    MOUSE_WHEEL = 3,  // value: notches, positive away from the user
    TOUCH = 4,        // finger, touch phase, x, y in window pixels
    PAD_BUTTON = 5,   // pad_button, pressed
    PAD_AXIS = 6,     // axis, value in [-1, 1]
    QUIT = 7,
};

enum class ZVTouchPhase : int { DOWN = 0, UP = 1, MOVE = 2 };

struct ZVSyntheticInput {
    ZVSyntheticKind kind = ZVSyntheticKind::KEY;
    ZVKey key = ZVKey::UNKNOWN;
    bool pressed = false;
    double x = 0.0;
    double y = 0.0;
    double value = 0.0;
    int button = 1;
    int finger = 0;
    ZVTouchPhase phase = ZVTouchPhase::DOWN;
    ZVPadButton pad_button = ZVPadButton::A;
    ZVPadAxis axis = ZVPadAxis::LEFT_X;
};
