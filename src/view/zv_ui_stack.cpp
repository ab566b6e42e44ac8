/*
 * Places the visible children one after another along one axis. measure adds up their sizes along
 * it and takes the largest across it. arrange measures them again for the size really granted,
 * once to find the free space and once to place them, so a child must measure the same both times.
 */
#include "view/zv_ui_stack.hpp"

#include <algorithm>

ZVVec2 ZVStack::measure(ZVUiContext& ctx, float max_width) {
    // 0 means no limit and is passed on as such; a real limit stays at 1 or more so that it cannot
    // turn into "no limit".
    float inner = max_width > 0.0f ? std::max(max_width - 2.0f * padding, 1.0f) : 0.0f;
    float along = 0.0f, across = 0.0f;
    int shown = 0;
    for (auto& child : _children) {
        if (!child->visible) continue;
        // A row offers its children no limit, so a wrapping label in it is measured unwrapped.
        ZVVec2 c = child->measure(ctx, vertical ? inner : 0.0f);
        along += vertical ? c.y : c.x;
        across = std::max(across, vertical ? c.x : c.y);
        ++shown;
    }
    if (shown > 1) along += spacing * static_cast<float>(shown - 1);
    ZVVec2 size = vertical ? ZVVec2{across, along} : ZVVec2{along, across};
    return {std::max(size.x + 2.0f * padding, min_width), std::max(size.y + 2.0f * padding, min_height)};
}

void ZVStack::arrange(ZVUiContext& ctx, float at_x, float at_y, float w, float h) {
    x = at_x;
    y = at_y;
    width = w;
    height = h;
    const float iw = std::max(w - 2.0f * padding, 0.0f), ih = std::max(h - 2.0f * padding, 0.0f);
    const float room_along = vertical ? ih : iw, room_across = vertical ? iw : ih;

    float used = 0.0f;
    int shown = 0;
    for (auto& child : _children) {
        if (!child->visible) continue;
        ZVVec2 c = child->measure(ctx, vertical ? iw : 0.0f);
        used += vertical ? c.y : c.x;
        ++shown;
    }
    if (shown > 1) used += spacing * static_cast<float>(shown - 1);
    // Children of 20, 20 and 20 with spacing 10 use 80; in a room of 100, CENTER starts at 10 and
    // END at 20. Children that need more than the room start at 0 and run past the end.
    float free = std::max(room_along - used, 0.0f);
    float cursor = justify == ZVAlign::CENTER ? free * 0.5f : justify == ZVAlign::END ? free : 0.0f;

    for (auto& child : _children) {
        if (!child->visible) continue;
        ZVVec2 c = child->measure(ctx, vertical ? iw : 0.0f);
        float size_along = vertical ? c.y : c.x;
        // Capped at the room, so the offsets below are not negative.
        float size_across = std::min(vertical ? c.x : c.y, room_across);
        float offset = 0.0f;
        switch (child->align) {
        case ZVAlign::FILL:
            size_across = room_across;
            break;
        case ZVAlign::CENTER:
            offset = (room_across - size_across) * 0.5f;
            break;
        case ZVAlign::END:
            offset = room_across - size_across;
            break;
        case ZVAlign::START:
            break;
        }
        if (vertical)
            child->arrange(ctx, at_x + padding + offset, at_y + padding + cursor, size_across, size_along);
        else
            child->arrange(ctx, at_x + padding + cursor, at_y + padding + offset, size_along, size_across);
        cursor += size_along + spacing;
    }
}
