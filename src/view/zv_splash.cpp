#include "view/zv_splash.hpp"

#include <algorithm>

#include "platform/zv_format.hpp"
#include "platform/zv_platform.hpp"
#include "run/zv_text.hpp"
#include "view/zv_renderer.hpp"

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
    if (prompt) {
        _prompt_text = ZVText::t("ui.web.enter");
        _prompt = &_column->add<ZVLabel>(_prompt_text, PROMPT_SIZE, ZVRgba::hex(PROMPT_COLOR));
        _prompt->align = ZVAlign::CENTER;
    }
}

float ZVSplash::icon_height(float width, float height) {
    return std::clamp(std::min(0.46f * width, 0.4f * height), 130.0f, 420.0f);
}

int ZVSplash::word_size(float width, float height) {
    return static_cast<int>(
        std::clamp(std::min(0.86f * width / 6.2f, 0.42f * icon_height(width, height)), 26.0f, 150.0f));
}

void ZVSplash::_layout(float width, float height) {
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
    if (_clock.update(delta) && say) say(TITLE_LINE, TITLE_PRIORITY);
    _icon.pulse = _clock.pulse();
    if (_prompt) {
        if (_clock.counted() != _prompt_count) {
            _prompt_count = _clock.counted();
            _prompt->text =
                _prompt_count > 0 ? ZVFormat::sprintf("%s  (%d)", _prompt_text, _prompt_count) : _prompt_text;
        }
        _prompt->opacity = static_cast<float>(_clock.prompt_opacity());
    }
    _column->opacity = static_cast<float>(_clock.opacity());

    ZVRenderer& renderer = _context.renderer;
    const ZVWindowState window = _context.platform.window();
    renderer.begin_frame(window.drawable_width, window.drawable_height, static_cast<float>(window.width),
                         static_cast<float>(window.height), ZVRgba::hex(BACKGROUND));
    const float w = static_cast<float>(window.width) / renderer.content_scale();
    const float h = static_cast<float>(window.height) / renderer.content_scale();
    _layout(w, h);
    ZVUiContext ui{&renderer.ui(), &_context.shaper};
    _ui.layout(ui, w, h);
    _ui.draw(ui);
    renderer.end_frame();
}
