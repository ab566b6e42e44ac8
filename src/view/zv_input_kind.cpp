/*
 * Tells from a single event which device is in use, and picks the hint text that suits the last
 * such device.
 */
#include "view/zv_input_kind.hpp"

#include <cmath>

#include "run/zv_text.hpp"

std::optional<ZVInputKind> ZVInputKinds::of(const ZVInputEvent& e) {
    switch (e.kind) {
    case ZVEventKind::KEY:
        // A release says nothing, so letting go of a key after moving to another device does not
        // switch back.
        return e.pressed ? std::optional(ZVInputKind::KEYBOARD_MOUSE) : std::nullopt;
    case ZVEventKind::MOUSE_BUTTON:
    case ZVEventKind::MOUSE_MOTION:
    case ZVEventKind::MOUSE_WHEEL:
        if (e.from_touch) return std::nullopt;
        return ZVInputKind::KEYBOARD_MOUSE;
    case ZVEventKind::TOUCH_DOWN:
        return ZVInputKind::TOUCH;
    case ZVEventKind::PAD_BUTTON:
        return e.pressed ? std::optional(ZVInputKind::PAD) : std::nullopt;
    case ZVEventKind::PAD_AXIS:
        // Either direction counts: -0.5 qualifies, 0.49 does not.
        return std::fabs(e.value) >= STICK_USED ? std::optional(ZVInputKind::PAD) : std::nullopt;
    default:
        return std::nullopt;
    }
}

std::string ZVInputKinds::hint(const ZVText& text, std::string_view key, ZVInputKind last,
                               bool touch_screen) {
    if (last == ZVInputKind::PAD) {
        std::string pad = std::string(key) + ".pad";
        if (text.has(pad)) return text.t(pad);
    }
    // A pad hint without its own variant lands here too, and gets the touch text on a touch
    // screen.
    if (touch_screen || last == ZVInputKind::TOUCH) {
        std::string touch = std::string(key) + ".touch";
        if (text.has(touch)) return text.t(touch);
    }
    return text.t(key);
}
