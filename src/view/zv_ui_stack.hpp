#pragma once
// A row or column of widgets with spacing and padding. Along the stack each
// child takes its measured size; across it, its own align (FILL stretches it).
// Space left along the stack goes before, around or after the children (justify).
#include "view/zv_ui_widget.hpp"

class ZVStack : public ZVWidget {
public:
    bool vertical = true;
    float spacing = 0.0f;
    float padding = 0.0f;
    ZVAlign justify = ZVAlign::START; // FILL reads as START

    ZVVec2 measure(ZVUiContext& ctx, float max_width) override;
    void arrange(ZVUiContext& ctx, float at_x, float at_y, float w, float h) override;
};
