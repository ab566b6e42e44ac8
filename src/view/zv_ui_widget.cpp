/*
 * Walks the widget tree for layout, drawing and input. Layout measures a child before arranging
 * it; drawing paints a widget before its children, and input asks the children in reverse, so the
 * one drawn last is asked first. Hidden children are passed over with all they contain. A plain
 * widget gives each child its whole box, and a panel gives it the box less the padding.
 */
#include "view/zv_ui_widget.hpp"

#include <algorithm>

ZVVec2 ZVWidget::measure(ZVUiContext& ctx, float max_width) {
    ZVVec2 size{min_width, min_height};
    for (auto& child : _children) {
        if (!child->visible) continue;
        ZVVec2 c = child->measure(ctx, max_width);
        size.x = std::max(size.x, c.x);
        size.y = std::max(size.y, c.y);
    }
    return size;
}

void ZVWidget::arrange(ZVUiContext& ctx, float at_x, float at_y, float w, float h) {
    x = at_x;
    y = at_y;
    width = w;
    height = h;
    for (auto& child : _children)
        if (child->visible) child->arrange(ctx, at_x, at_y, w, h);
}

void ZVWidget::draw(ZVUiContext& ctx, float parent_opacity) {
    if (!visible || !ctx.draw) return;
    // Opacity multiplies down the tree: 0.5 inside 0.5 paints at 0.25.
    float o = parent_opacity * std::clamp(opacity, 0.0f, 1.0f);
    if (o <= 0.0f) return;
    ctx.draw->set_opacity(o);
    paint(ctx);
    for (auto& child : _children) child->draw(ctx, o);
    // Drawing a child ends by putting its parent's level back, so the next sibling starts from the
    // right one.
    ctx.draw->set_opacity(parent_opacity);
}

bool ZVWidget::handle(const ZVInputEvent& event) {
    if (!visible) return false;
    // The first widget to return true ends the walk; a parent gets only what its children left.
    for (auto it = _children.rbegin(); it != _children.rend(); ++it)
        if ((*it)->handle(event)) return true;
    return on_event(event);
}

ZVVec2 ZVPanel::measure(ZVUiContext& ctx, float max_width) {
    // As the limit 0 means "none", a real one is kept at 1 or more.
    float inner = max_width > 0.0f ? std::max(max_width - 2.0f * padding, 1.0f) : 0.0f;
    ZVVec2 size{0.0f, 0.0f};
    for (auto& child : _children) {
        if (!child->visible) continue;
        ZVVec2 c = child->measure(ctx, inner);
        size.x = std::max(size.x, c.x);
        size.y = std::max(size.y, c.y);
    }
    return {std::max(size.x + 2.0f * padding, min_width), std::max(size.y + 2.0f * padding, min_height)};
}

void ZVPanel::arrange(ZVUiContext& ctx, float at_x, float at_y, float w, float h) {
    x = at_x;
    y = at_y;
    width = w;
    height = h;
    float iw = std::max(w - 2.0f * padding, 0.0f), ih = std::max(h - 2.0f * padding, 0.0f);
    for (auto& child : _children)
        if (child->visible) child->arrange(ctx, at_x + padding, at_y + padding, iw, ih);
}

void ZVPanel::paint(ZVUiContext& ctx) {
    ctx.draw->vertical_gradient(x, y, width, height, top_color, bottom_color);
    if (outline_width > 0.0f) ctx.draw->rect_outline(x, y, width, height, outline, outline_width);
}

void ZVUiLayer::layout(ZVUiContext& ctx, float window_width, float window_height) {
    root.x = 0.0f;
    root.y = 0.0f;
    root.width = window_width;
    root.height = window_height;
    for (auto& child : root.children()) {
        if (!child->visible) continue;
        // The width right of the child's left edge is only an offer for measuring; the child then
        // gets its measured size, not the window's.
        float room = std::max(window_width - child->left, 1.0f);
        ZVVec2 size = child->measure(ctx, room);
        child->arrange(ctx, child->left, child->top, size.x, size.y);
    }
}

void ZVUiLayer::draw(ZVUiContext& ctx) { root.draw(ctx, 1.0f); }
