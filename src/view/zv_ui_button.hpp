#pragma once
// A button: a panel with a centred label that reacts to the pointer and to
// fingers. A press inside followed by a release inside clicks once; leaving
// before the release cancels. Hidden or disabled buttons take no events.
#include <functional>
#include <string>

#include "view/zv_ui_label.hpp"
#include "view/zv_ui_widget.hpp"

class ZVButton : public ZVWidget {
public:
    static constexpr float PAD_X = 16.0f;
    static constexpr float PAD_Y = 9.0f;

    std::string text;
    float px = 18.0f;
    ZVRgba text_color = ZVRgba::hex(0xe8eef3);
    ZVRgba color = ZVRgba::hex(0x1b2a36);
    ZVRgba hover_color = ZVRgba::hex(0x24394a);
    ZVRgba press_color = ZVRgba::hex(0x2fa8c4);
    ZVRgba outline = ZVRgba::hex(0x2a5866);
    bool enabled = true;
    // Runs inside event routing: it must not destroy widgets of the tree being
    // routed (defer such changes to the end of the frame).
    std::function<void()> on_click;

    ZVButton() = default;
    ZVButton(std::string t, std::function<void()> click) : text(std::move(t)), on_click(std::move(click)) {}

    bool hovered() const { return _hovered; }
    bool pressed() const { return _pressed; }

    ZVVec2 measure(ZVUiContext& ctx, float max_width) override;

protected:
    void paint(ZVUiContext& ctx) override;
    bool on_event(const ZVInputEvent& event) override;

private:
    bool _hovered = false;
    bool _pressed = false;
    int _finger = -1; // the finger that pressed, or -1 for the mouse
};
