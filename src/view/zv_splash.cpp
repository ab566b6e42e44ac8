/*
 * Builds a column of icon, word and optional prompt, then lets one clock drive it. Each frame
 * advances the clock first and copies its pulse and opacity into the widgets before drawing.
 */
#include "view/zv_splash.hpp"

#include <algorithm>

ZVSplash::ZVSplash(ZVClientContext& context, bool prompt)
    : _context(context), _clock(ZVSplashTiming::game(), prompt) {
    _background = &_ui.root.add<ZVPanel>();
    _background->set_color(ZVRgba::hex(BACKGROUND));
    _column = &_background->add<ZVStack>();
    _column->vertical = true;
    _column->spacing = SPACING;
    _column->justify = ZVAlign::CENTER;
    _table = &_column->add<ZVCanvas>();
    _table->align = ZVAlign::CENTER;
    _table->on_paint = [this](ZVDraw2D& d, const ZVCanvas& c) { _icon.draw(d, c.x, c.y, c.width, c.height); };
    _word = &_column->add<ZVLabel>(WORD, 26.0f, ZVRgba::hex(WORD_COLOR));
    _word->align = ZVAlign::CENTER;
    if (prompt) _prompt.add_to(*_column, PROMPT_SIZE, ZVRgba::hex(PROMPT_COLOR), _context.text);
}

// The tighter of width and height decides: 1280 by 720 gives min(588.8, 288) = 288, within the
// limits.
float ZVSplash::icon_height(float width, float height) {
    return std::clamp(std::min(0.46f * width, 0.4f * height), 130.0f, 420.0f);
}

// Also bounded by the icon: at 1280 by 720, min(177.5, 120.96) truncates to 120.
int ZVSplash::word_size(float width, float height) {
    return static_cast<int>(
        std::clamp(std::min(0.86f * width / 6.2f, 0.42f * icon_height(width, height)), 26.0f, 150.0f));
}

void ZVSplash::_layout(float width, float height) {
    // The stored sizes start at -1, so the first frame always lays out.
    if (width == _laid_w && height == _laid_h) return;
    _laid_w = width;
    _laid_h = height;
    const float icon_h = icon_height(width, height);
    _background->min_width = width;
    _background->min_height = height;
    _table->min_height = icon_h;
    _table->min_width = icon_h * ZVSplashIcon::ASPECT;
    _word->px = static_cast<float>(word_size(width, height));
}

void ZVSplash::on_event(const ZVInputEvent& event) {
    if (event.kind == ZVEventKind::WINDOW_RESIZED) return; // the next frame lays out again
    _clock.observe(event);
}

void ZVSplash::frame(double delta) {
    // The clock is updated before say is tested, so it advances even when no voice is plugged in.
    if (_clock.update(delta) && say) say(TITLE_LINE, TITLE_PRIORITY);
    _icon.pulse = _clock.pulse();
    _prompt.refresh(_clock);
    _column->opacity = static_cast<float>(_clock.opacity());

    zv_draw_splash(_context, _ui, BACKGROUND, [this](float w, float h) { _layout(w, h); });
}
