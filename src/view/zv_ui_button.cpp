/*
 * Sizes, paints and operates a clickable box. on_event keeps the hover and press flags from which
 * paint picks the fill; a press also remembers its pointer, and a release clicks only if it comes
 * from that same pointer.
 */
#include "view/zv_ui_button.hpp"

#include <algorithm>

ZVVec2 ZVButton::measure(ZVUiContext& ctx, float max_width) {
    (void)max_width;
    // Without a text the height still counts one line: at px 18 that is 18 + 2 × 9 = 36, unless
    // min_height is larger.
    ZVVec2 t{0.0f, px};
    if (ctx.text && !text.empty()) {
        const ZVTextLayout& l = ctx.text->layout(text, px);
        t = {l.width, l.height};
    }
    return {std::max(t.x + 2.0f * PAD_X, min_width), std::max(t.y + 2.0f * PAD_Y, min_height)};
}

void ZVButton::paint(ZVUiContext& ctx) {
    ZVRgba fill = !enabled   ? color.with_alpha(color.a * 0.5f)
                  : _pressed ? press_color
                  : _hovered ? hover_color
                             : color;
    ctx.draw->rect(x, y, width, height, fill);
    ctx.draw->rect_outline(x, y, width, height, outline, 1.0f);
    if (!ctx.text || text.empty()) return;
    const ZVTextLayout& l = ctx.text->layout(text, px);
    ZVRgba ink = enabled ? text_color : text_color.with_alpha(text_color.a * 0.5f);
    ctx.draw->text(l, x + (width - l.width) * 0.5f, y + (height - l.height) * 0.5f, ink);
}

bool ZVButton::on_event(const ZVInputEvent& e) {
    if (!enabled) {
        // An event that arrives while disabled also drops a press in progress, so its release does
        // not click even if the button is enabled again by then.
        _hovered = _pressed = false;
        return false;
    }
    switch (e.kind) {
    case ZVEventKind::MOUSE_MOTION:
        _hovered = contains(static_cast<float>(e.x), static_cast<float>(e.y));
        // Not consumed, so that the widgets asked after this one can update their own hover state.
        return false;
    case ZVEventKind::MOUSE_BUTTON:
    case ZVEventKind::TOUCH_DOWN:
    case ZVEventKind::TOUCH_UP: {
        bool touch = e.kind != ZVEventKind::MOUSE_BUTTON;
        if (!touch && e.button != 1) return false;
        bool down = touch ? e.kind == ZVEventKind::TOUCH_DOWN : e.pressed;
        bool inside = contains(static_cast<float>(e.x), static_cast<float>(e.y));
        int who = touch ? e.finger : -1;
        if (down) {
            // While one pointer holds the button, a second one is not taken and cannot replace it.
            if (!inside || _pressed) return false;
            _pressed = true;
            _finger = who;
            return true;
        }
        if (!_pressed || who != _finger) return false;
        // Cleared before the callback runs, so on_click already sees the button released.
        _pressed = false;
        if (inside && on_click) on_click();
        return true;
    }
    case ZVEventKind::TOUCH_DRAG:
        if (_pressed && e.finger == _finger && !contains(static_cast<float>(e.x), static_cast<float>(e.y)))
            _pressed = false; // slid off: cancelled
        return false;
    case ZVEventKind::FOCUS_LOST:
        _pressed = _hovered = false;
        return false;
    default:
        return false;
    }
}
