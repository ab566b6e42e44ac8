#include "view/zv_splash_frame.hpp"

#include "base/zv_format.hpp"
#include "run/zv_text.hpp"

void ZVSplashPrompt::add_to(ZVStack& column, float size, ZVRgba color, const ZVText& texts) {
    text = texts.t("ui.web.enter");
    // A phone's narrow portrait window is narrower than the line: it wraps,
    // centred, inside a margin on both sides, instead of running off the screen.
    ZVPanel& box = column.add<ZVPanel>();
    box.set_color(ZVRgba::hex(0x000000, 0.0f));
    box.padding = MARGIN;
    label = &box.add<ZVLabel>(text, size, color);
    label->wrap = true;
    label->text_align = ZVTextAlign::CENTER;
}

void ZVSplashPrompt::refresh(const ZVSplashClock& clock) {
    if (!label) return;
    if (clock.counted() != count) {
        count = clock.counted();
        label->text = count > 0 ? ZVFormat::sprintf("%s  (%d)", text, count) : text;
    }
    label->opacity = static_cast<float>(clock.prompt_opacity());
}
