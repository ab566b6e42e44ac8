/*
 * Sizes and draws one text through the shaper's layouts. A wrapping label is measured at the width
 * offered to it but painted at the width it was then given.
 */
#include "view/zv_ui_label.hpp"

#include <algorithm>

ZVVec2 ZVLabel::measure(ZVUiContext& ctx, float max_width) {
    if (!ctx.text || text.empty()) return {min_width, min_height};
    const ZVTextLayout& l = ctx.text->layout(text, px, wrap ? max_width : 0.0f, text_align);
    return {std::max(wrap && max_width > 0.0f ? std::min(l.width, max_width) : l.width, min_width),
            std::max(l.height, min_height)};
}

void ZVLabel::paint(ZVUiContext& ctx) {
    if (!ctx.text || text.empty()) return;
    const ZVTextLayout& l = ctx.text->layout(text, px, wrap ? width : 0.0f, text_align);
    // Unwrapped lines are aligned in the label's box here; wrapped ones by the layout.
    float dx = 0.0f;
    if (!wrap) {
        // Negative when the text is wider than its box: centred, a text of 100 in a box of 80
        // starts 10 left of it.
        float room = width - l.width;
        if (text_align == ZVTextAlign::CENTER)
            dx = room * 0.5f;
        else if (text_align == ZVTextAlign::RIGHT)
            dx = room;
    }
    // A text taller than its box starts at the top edge and runs out below.
    float dy = std::max(height - l.height, 0.0f) * 0.5f;
    ctx.draw->text(l, x + dx, y + dy, color);
}
