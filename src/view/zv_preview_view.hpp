#pragma once
// A preview shown on an overlay card or a grid picker's cell: anything that
// draws itself in a box of its own size and may animate. Widgets build their
// previews through a builder when (and only when) they need them.
//
// Contents
//   ZVPreviewView        the interface: size, update, draw
//   ZVPreviewBuilder     a function that builds one
//   ZVStylePreviewView   a style preview (skin, trail, impact, font) as a preview view
#include <functional>
#include <memory>
#include <utility>

#include "view/zv_render_math.hpp"
#include "view/zv_style_preview.hpp"
#include "view/zv_ui_widget.hpp"

class ZVPreviewView {
public:
    virtual ~ZVPreviewView() = default;
    // The natural size in pixels.
    virtual ZVVec2 size() const = 0;
    // Advances the preview's clock by dt; true when its picture changed.
    virtual bool update(double dt) {
        (void)dt;
        return false;
    }
    // Draws into the box (x, y, w, h) with ctx.draw (never null here): views
    // that can scale fill it (aspect kept, centred), fixed-size views sit at
    // its centre.
    virtual void draw(ZVUiContext& ctx, float x, float y, float w, float h) = 0;
};

using ZVPreviewBuilder = std::function<std::unique_ptr<ZVPreviewView>()>;

// Fixed size: its picture changes at most every ZVStylePreview::REDRAW_EVERY.
class ZVStylePreviewView final : public ZVPreviewView {
public:
    explicit ZVStylePreviewView(ZVStylePreview preview) : _preview(std::move(preview)) {}

    ZVVec2 size() const override { return ZVStylePreview::SIZE; }
    bool update(double dt) override { return _preview.update(dt); }
    void draw(ZVUiContext& ctx, float x, float y, float w, float h) override {
        _preview.draw(*ctx.draw, x + (w - ZVStylePreview::SIZE.x) * 0.5f,
                      y + (h - ZVStylePreview::SIZE.y) * 0.5f);
    }
    const ZVStylePreview& preview() const { return _preview; }

private:
    ZVStylePreview _preview;
};
