#include "view/zv_studio_splash.hpp"

#include <algorithm>

#include "platform/zv_format.hpp"
#include "platform/zv_platform.hpp"
#include "run/zv_text.hpp"
#include "view/zv_renderer.hpp"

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
    _mascot->on_paint = [this](ZVDraw2D& d, const ZVCanvas& c) { _icon.draw(d, c.x, c.y, c.width); };
    _name = &_column->add<ZVLabel>(NAME, 24.0f, ZVRgba::hex(NAME_COLOR));
    _name->align = ZVAlign::CENTER;
    _sub = &_column->add<ZVLabel>(SUB, 24.0f * SUB_SCALE, ZVRgba::hex(SUB_COLOR));
    _sub->align = ZVAlign::CENTER;
    if (prompt) {
        _prompt_text = ZVText::t("ui.web.enter");
        _prompt = &_column->add<ZVLabel>(_prompt_text, PROMPT_SIZE, ZVRgba::hex(SUB_COLOR));
        _prompt->align = ZVAlign::CENTER;
    }
}

float ZVStudioSplash::icon_side(float width, float height) {
    return std::clamp(std::min(0.44f * width, 0.28f * height), 120.0f, 380.0f);
}

int ZVStudioSplash::name_size(float width, float height) {
    return static_cast<int>(
        std::clamp(std::min(0.84f * width / 5.6f, 0.32f * icon_side(width, height)), 24.0f, 110.0f));
}

void ZVStudioSplash::_layout(float width, float height) {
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
    _clock.update(delta);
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
