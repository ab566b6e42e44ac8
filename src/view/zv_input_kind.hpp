#pragma once
// Which device the player used last (keyboard and mouse, touch or game pad),
// and the hint text that speaks of that device's keys or buttons: a text key
// with a ".pad" or ".touch" variant shows that variant where it applies.
#include <optional>
#include <string>
#include <string_view>

#include "platform/zv_input_events.hpp"

class ZVText;

enum class ZVInputKind : int { KEYBOARD_MOUSE = 0, TOUCH = 1, PAD = 2 };

class ZVInputKinds {
public:
    // A stick must be pushed this far before it says the pad is in use.
    static constexpr double STICK_USED = 0.5;

    // The device an event says is in use; nullopt for an event that says
    // nothing (window events, a resting stick, mouse events made from fingers).
    static std::optional<ZVInputKind> of(const ZVInputEvent& event);
    // key's ".pad" variant when the last input came from a pad; else its
    // ".touch" variant on a touch screen or after a touch; else key itself.
    // A variant the language lacks falls back to the next rule.
    static std::string hint(const ZVText& text, std::string_view key, ZVInputKind last, bool touch_screen);
};
