/*
 * Builds a splash as a small widget tree once, then drives it from a clock each frame. Input other
 * than resizes goes to the clock, and frame copies the clock's state into the icon, prompt and
 * column before drawing. Sizes are worked out inside the draw call, when the window's GUI size is
 * known.
 */
#include "view/zv_studio_splash.hpp"

#include <algorithm>

ZVStudioSplash::ZVStudioSplash(ZVClientContext& context, bool prompt)
    : _context(context), _clock(ZVSplashTiming::studio(), prompt) {
    _background = &_ui.root.add<ZVPanel>();
    _background->set_color(ZVRgba::hex(BACKGROUND));
    _column = &_background->add<ZVStack>();
    _column->vertical = true;
    _column->spacing = SPACING;
    _column->justify = ZVAlign::CENTER;
    _mascot = &_column->add<ZVCanvas>();
    _mascot->align = ZVAlign::CENTER;
    // The callback holds this, so the splash must stay at the same address while the canvas can
    // paint.
    _mascot->on_paint = [this](ZVDraw2D& d, const ZVCanvas& c) { _icon.draw(d, c.x, c.y, c.width); };
    _name = &_column->add<ZVLabel>(NAME, 24.0f, ZVRgba::hex(NAME_COLOR));
    _name->align = ZVAlign::CENTER;
    _sub = &_column->add<ZVLabel>(SUB, 24.0f * SUB_SCALE, ZVRgba::hex(SUB_COLOR));
    _sub->align = ZVAlign::CENTER;
    if (prompt) _prompt.add_to(*_column, PROMPT_SIZE, ZVRgba::hex(SUB_COLOR), _context.text);
}

// For 1280 by 720 the height decides: 0.28 * 720 = 201.6. name_size then takes 0.32 of that, 64.5,
// cut to 64.
float ZVStudioSplash::icon_side(float width, float height) {
    return std::clamp(std::min(0.44f * width, 0.28f * height), 120.0f, 380.0f);
}

int ZVStudioSplash::name_size(float width, float height) {
    return static_cast<int>(
        std::clamp(std::min(0.84f * width / 5.6f, 0.32f * icon_side(width, height)), 24.0f, 110.0f));
}

void ZVStudioSplash::_layout(float width, float height) {
    // The stored size starts at -1, so the first frame always passes; later frames do work only
    // after a change.
    if (width == _laid_w && height == _laid_h) return;
    _laid_w = width;
    _laid_h = height;
    const float side = icon_side(width, height);
    const int size = name_size(width, height);
    _background->min_width = width;
    _background->min_height = height;
    _mascot->min_width = side;
    _mascot->min_height = side;
    _name->px = static_cast<float>(size);
    _sub->px = static_cast<float>(size) * SUB_SCALE;
}

void ZVStudioSplash::on_event(const ZVInputEvent& event) {
    if (event.kind == ZVEventKind::WINDOW_RESIZED) return; // the next frame lays out again
    _clock.observe(event);
}

void ZVStudioSplash::frame(double delta) {
    // The clock moves first so that pulse, prompt and opacity all show the same instant.
    _clock.update(delta);
    _icon.pulse = _clock.pulse();
    _prompt.refresh(_clock);
    _column->opacity = static_cast<float>(_clock.opacity());

    zv_draw_splash(_context, _ui, BACKGROUND, [this](float w, float h) { _layout(w, h); });
}
