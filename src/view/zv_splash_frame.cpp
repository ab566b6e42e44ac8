#include "view/zv_splash_frame.hpp"

#include "base/zv_format.hpp"
#include "run/zv_text.hpp"

void ZVSplashPrompt::add_to(ZVStack& column, float size, ZVRgba color, const ZVText& texts) {
    text = texts.t("ui.web.enter");
    label = &column.add<ZVLabel>(text, size, color);
    label->align = ZVAlign::CENTER;
}

void ZVSplashPrompt::refresh(const ZVSplashClock& clock) {
    if (!label) return;
    if (clock.counted() != count) {
        count = clock.counted();
        label->text = count > 0 ? ZVFormat::sprintf("%s  (%d)", text, count) : text;
    }
    label->opacity = static_cast<float>(clock.prompt_opacity());
}
