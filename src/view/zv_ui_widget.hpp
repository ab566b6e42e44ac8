#pragma once
// The 2D interface layer's widgets: a tree of boxes that measure, arrange,
// paint through ZVDraw2D and take pointer events. Sizes and positions are
// window pixels, y down.
//
// Contents
//   ZVUiContext  what widgets draw and measure with
//   ZVAlign      placement across a stack (START, CENTER, END, FILL)
//   ZVWidget     the base: box, visibility, opacity, children, events
//   ZVPanel      a filled (gradient) rectangle with an optional outline; its
//                children fill it, inset by the padding
//   ZVCanvas     custom drawing by a callback
//   ZVUiLayer    the root: places its children at their left/top, draws, routes events
//
// Labels, stacks and buttons have their own files. Building the tree
// allocates; laying it out, drawing it and routing events do not.
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/zv_input_events.hpp"
#include "view/zv_draw2d.hpp"
#include "view/zv_render_math.hpp"

class ZVTextShaper;

struct ZVUiContext {
    ZVDraw2D* draw = nullptr;
    ZVTextShaper* text = nullptr; // none: labels measure and draw nothing
};

enum class ZVAlign : int { START = 0, CENTER = 1, END = 2, FILL = 3 };

class ZVWidget {
public:
    virtual ~ZVWidget() = default;

    // Placement in a free container (the layer), and the least size wanted.
    float left = 0.0f;
    float top = 0.0f;
    float min_width = 0.0f;
    float min_height = 0.0f;
    ZVAlign align = ZVAlign::FILL; // across a stack
    bool visible = true;
    float opacity = 1.0f; // times the parent's

    // The box given by the last arrange().
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    // The size wanted within max_width (0: unbounded); at least the minimum size.
    virtual ZVVec2 measure(ZVUiContext& ctx, float max_width);
    // Takes its box and lays out its children (the base: each child fills the box).
    virtual void arrange(ZVUiContext& ctx, float at_x, float at_y, float w, float h);
    // Paints itself then its children, skipping hidden or fully transparent ones.
    void draw(ZVUiContext& ctx, float parent_opacity = 1.0f);
    // Offers an event to the children (front first), then to itself; true when consumed.
    bool handle(const ZVInputEvent& event);

    bool contains(float px, float py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }

    template <class T, class... A>
    T& add(A&&... args) {
        auto child = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *child;
        _children.push_back(std::move(child));
        return ref;
    }
    std::span<const std::unique_ptr<ZVWidget>> children() const { return _children; }
    void clear_children() { _children.clear(); }

protected:
    virtual void paint(ZVUiContext& ctx) { (void)ctx; }
    virtual bool on_event(const ZVInputEvent& event) {
        (void)event;
        return false;
    }
    std::vector<std::unique_ptr<ZVWidget>> _children;
};

class ZVPanel : public ZVWidget {
public:
    ZVRgba top_color = ZVRgba::hex(0x16222c);
    ZVRgba bottom_color = ZVRgba::hex(0x0b1117);
    ZVRgba outline = ZVRgba::hex(0x2a5866);
    float outline_width = 0.0f;
    float padding = 0.0f;

    void set_color(ZVRgba c) { top_color = bottom_color = c; }
    ZVVec2 measure(ZVUiContext& ctx, float max_width) override;
    void arrange(ZVUiContext& ctx, float at_x, float at_y, float w, float h) override;

protected:
    void paint(ZVUiContext& ctx) override;
};

class ZVCanvas : public ZVWidget {
public:
    // Draws into the canvas's box (x, y, width, height).
    std::function<void(ZVDraw2D&, const ZVCanvas&)> on_paint;

protected:
    void paint(ZVUiContext& ctx) override {
        if (on_paint && ctx.draw) on_paint(*ctx.draw, *this);
    }
};

class ZVUiLayer {
public:
    ZVWidget root;

    // Places every top-level widget at its left/top with its measured size.
    void layout(ZVUiContext& ctx, float window_width, float window_height);
    void draw(ZVUiContext& ctx);
    bool handle(const ZVInputEvent& event) { return root.visible && root.handle(event); }
};
