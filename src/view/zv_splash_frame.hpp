#pragma once
// What the two splash screens share besides their timing: the browser's
// prompt line, and drawing the splash's layer for the window's current size.
#include <cstdint>
#include <string>

#include "platform/zv_platform.hpp"
#include "view/zv_renderer.hpp"
#include "view/zv_screen.hpp"
#include "view/zv_splash_clock.hpp"
#include "view/zv_ui_label.hpp"
#include "view/zv_ui_stack.hpp"
#include "view/zv_ui_widget.hpp"

// The "ui.web.enter" prompt of a browser splash, with the count of events
// received, pulsing.
struct ZVSplashPrompt {
    static constexpr float MARGIN = 16.0f; // on each side, in GUI units

    ZVLabel* label = nullptr; // none outside a browser
    std::string text;
    int count = -1;

    // Adds the prompt line at the end of the column.
    void add_to(ZVStack& column, float size, ZVRgba color, const ZVText& texts);
    // Follows the clock: "%s  (%d)" once events were counted, and the pulse.
    void refresh(const ZVSplashClock& clock);
};

// One splash frame: clears to the background, sizes the items for the window
// in GUI units (layout(width, height)), then lays out and draws the layer.
template <class Layout>
void zv_draw_splash(ZVClientContext& context, ZVUiLayer& layer, uint32_t background, Layout&& layout) {
    ZVRenderer& renderer = context.renderer;
    const ZVWindowState window = context.platform.window();
    renderer.begin_frame(window.drawable_width, window.drawable_height, static_cast<float>(window.width),
                         static_cast<float>(window.height), ZVRgba::hex(background));
    const float w = static_cast<float>(window.width) / renderer.content_scale();
    const float h = static_cast<float>(window.height) / renderer.content_scale();
    layout(w, h);
    ZVUiContext ui{&renderer.ui(), &context.shaper};
    layer.layout(ui, w, h);
    layer.draw(ui);
    renderer.end_frame();
}
