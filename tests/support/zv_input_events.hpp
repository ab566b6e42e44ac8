#pragma once
// Input events as the platform delivers them, built in one line for tests.
#include "platform/zv_input_events.hpp"

namespace zvtest {

inline ZVInputEvent key(ZVKey k, bool pressed = true, bool repeat = false) {
    ZVInputEvent e;
    e.kind = ZVEventKind::KEY;
    e.key = k;
    e.pressed = pressed;
    e.repeat = repeat;
    return e;
}

// A mouse event of kind at (x, y); buttons 1 left, 2 middle, 3 right.
inline ZVInputEvent mouse(ZVEventKind kind, double x, double y, bool pressed = false, int button = 1) {
    ZVInputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.pressed = pressed;
    e.button = button;
    return e;
}

inline ZVInputEvent mouse_motion(double x, double y, double dx, double dy) {
    ZVInputEvent e = mouse(ZVEventKind::MOUSE_MOTION, x, y);
    e.dx = dx;
    e.dy = dy;
    return e;
}

inline ZVInputEvent touch(ZVEventKind kind, int finger, double x, double y) {
    ZVInputEvent e;
    e.kind = kind;
    e.finger = finger;
    e.x = x;
    e.y = y;
    return e;
}

inline ZVInputEvent pad(ZVPadButton b, bool pressed = true, int pad_index = 0) {
    ZVInputEvent e;
    e.kind = ZVEventKind::PAD_BUTTON;
    e.pad = pad_index;
    e.button = static_cast<int>(b);
    e.pressed = pressed;
    return e;
}

inline ZVInputEvent stick(ZVPadAxis axis, double v, int pad_index = 0) {
    ZVInputEvent e;
    e.kind = ZVEventKind::PAD_AXIS;
    e.pad = pad_index;
    e.axis = static_cast<int>(axis);
    e.value = v;
    return e;
}

} // namespace zvtest
