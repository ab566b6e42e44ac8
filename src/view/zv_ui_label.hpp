#pragma once
// A text label: one style (size, colour), aligned in its box, optionally
// wrapped at its width. Text comes from the shaper's cached layouts, so an
// unchanged label costs no shaping and no allocation per frame.
#include <string>

#include "text/zv_text_shaper.hpp"
#include "view/zv_ui_widget.hpp"

class ZVLabel : public ZVWidget {
public:
    std::string text;
    float px = 18.0f;
    ZVRgba color = ZVRgba::hex(0xe8eef3);
    ZVTextAlign text_align = ZVTextAlign::START;
    bool wrap = false; // break lines at the width given by the layout

    ZVLabel() = default;
    ZVLabel(std::string t, float size, ZVRgba c) : text(std::move(t)), px(size), color(c) {}

    ZVVec2 measure(ZVUiContext& ctx, float max_width) override;

protected:
    void paint(ZVUiContext& ctx) override;
};
