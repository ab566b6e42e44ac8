// The choice widgets draw into a renderer that was never initialised, and a
// widget on show allocates nothing per frame once drawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/zv_alloc_counter.hpp"
#include "support/zv_input_events.hpp"
#include "text/zv_text_shaper.hpp"
#include "view/zv_overlay.hpp"
#include "view/zv_renderer.hpp"

namespace {

using zvtest::key;
using zvtest::mouse;
using zvtest::pad;
using zvtest::touch;

ZVTextShaper& shaper() {
    static ZVTextShaper* s = new ZVTextShaper();
    return *s;
}

// A preview that draws one rectangle and counts its clock.
class BoxPreview final : public ZVPreviewView {
public:
    explicit BoxPreview(int* updates) : _updates(updates) {}
    ZVVec2 size() const override { return {80.0f, 40.0f}; }
    bool update(double dt) override {
        (void)dt;
        ++*_updates;
        return true;
    }
    void draw(ZVDraw2D& d, float x, float y, float w, float h) override {
        d.rect(x, y, w, h, ZVRgba::hex(0x123456));
    }

private:
    int* _updates;
};

std::vector<ZVOverlayOption> draft_cards(int* updates) {
    std::vector<ZVOverlayOption> out(4);
    const char* icons[] = {"bolt", "gauge", "spin", "unknown_icon"};
    for (int i = 0; i < 4; ++i) {
        ZVOverlayOption& o = out[static_cast<size_t>(i)];
        o.title = "Pouvoir " + std::to_string(i);
        o.detail = "Une description assez longue pour passer à la ligne dans une carte étroite.";
        o.icon = icons[i];
        o.family = "Famille";
        o.price = "12 or";
        o.dim = i == 2;
        o.preview = [updates] { return std::make_unique<BoxPreview>(updates); };
        o.preview_scale = 0.8f;
    }
    return out;
}

} // namespace

TEST(ChoiceFrames, TheOverlayDrawsIntoAnUninitialisedRendererWithoutAllocatingPerFrame) {
    ZVRenderer renderer; // never initialised: nothing reaches GL
    ZVUiContext ctx{&renderer.ui(), &shaper()};
    ZVOverlay overlay;
    overlay.touch_screen = true;
    int updates = 0;
    std::vector<ZVOverlayOption> cards = draft_cards(&updates);
    std::vector<ZVOverlayOption> rows = draft_cards(&updates);
    for (auto& o : rows) o.preview = nullptr;

    auto frame = [&](int i) {
        overlay.handle(pad(i % 2 == 0 ? ZVPadButton::DPAD_RIGHT : ZVPadButton::DPAD_DOWN));
        overlay.handle(pad(i % 2 == 0 ? ZVPadButton::DPAD_RIGHT : ZVPadButton::DPAD_DOWN, false));
        overlay.handle(mouse(ZVEventKind::MOUSE_MOTION, 300.0 + i % 5 * 40.0, 360.0));
        overlay.handle(touch(ZVEventKind::TOUCH_DOWN, 0, 5.0, 400.0));
        overlay.handle(touch(ZVEventKind::TOUCH_DRAG, 0, 5.0, 400.0 - i % 7 * 3.0));
        overlay.handle(touch(ZVEventKind::TOUCH_UP, 0, 5.0, 390.0));
        overlay.update(1.0 / 60.0);
        overlay.update_subtitle("Butin", "Or : 12");
        overlay.arrange(ctx, 0.0f, 0.0f, 1280.0f, 720.0f);
        renderer.ui().begin(1280.0f, 720.0f);
        overlay.draw(ctx);
        ZVOverlayEvent e;
        while (overlay.poll(e)) {
        }
    };
    const struct {
        bool cards;
        bool plain;
    } shows[] = {{true, false}, {false, false}, {false, true}};
    for (const auto& s : shows) {
        if (s.cards)
            overlay.show_cards("Butin", "Choisis un pouvoir", cards, "1 à 4 : choisir", "Quitter", s.plain);
        else
            overlay.show_panel("Butin", "Choisis un pouvoir", rows, "1 à 4 : choisir", "Quitter", s.plain);
        for (int i = 0; i < 30; ++i) frame(i); // shapes every text and builds every glyph once
        ZVAllocCounter counter;
        for (int i = 0; i < 120; ++i) frame(i);
        EXPECT_EQ(counter.allocations(), 0) << s.cards << s.plain;
        EXPECT_FALSE(renderer.ui().vertices().empty());
    }
    EXPECT_GE(updates, 150); // the card previews' clocks ran
}
