// The choice widgets draw into a renderer that was never initialised, and a
// widget on show allocates nothing per frame once drawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "run/zv_content.hpp"
#include "support/zv_alloc_counter.hpp"
#include "support/zv_input_events.hpp"
#include "support/zv_test_text.hpp"
#include "text/zv_text_shaper.hpp"
#include "view/zv_grid_picker.hpp"
#include "view/zv_lang_picker.hpp"
#include "view/zv_overlay.hpp"
#include "view/zv_renderer.hpp"

namespace {

using zvtest::key;
using zvtest::mouse;
using zvtest::pad;
using zvtest::touch;

// Builds the shaper on the first call and never deletes it, so all three tests share one instance
// and no destructor runs for it at exit.
ZVTextShaper& shaper() {
    static ZVTextShaper* s = new ZVTextShaper();
    return *s;
}

// A preview that draws one rectangle and counts its clock.
class BoxPreview final : public ZVPreviewView {
public:
    // The counter is borrowed, so it must stay alive for as long as update() can be called.
    explicit BoxPreview(int* updates) : _updates(updates) {}
    ZVVec2 size() const override { return {80.0f, 40.0f}; }
    bool update(double dt) override {
        (void)dt;
        // Counts calls, not elapsed time, so the total can be compared with a number of frames.
        ++*_updates;
        return true;
    }
    void draw(ZVUiContext& ctx, float x, float y, float w, float h) override {
        ctx.draw->rect(x, y, w, h, ZVRgba::hex(0x123456));
    }

private:
    int* _updates;
};

// Builds four options whose previews all count into the same integer, whichever list or option
// they come from.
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
        // Each call makes a fresh preview. The pointer is captured by value, because the parameter
        // is gone once this function returns.
        o.preview = [updates] { return std::make_unique<BoxPreview>(updates); };
        o.preview_scale = 0.8f;
    }
    return out;
}

} // namespace

TEST(ChoiceFrames, TheOverlayDrawsIntoAnUninitialisedRendererWithoutAllocatingPerFrame) {
    ZVRenderer renderer; // never initialised: nothing reaches GL
    // The context points at the renderer's own draw list, the same one that frame() begins and the
    // checks read.
    ZVUiContext ctx{&renderer.ui(), &shaper()};
    ZVOverlay overlay;
    overlay.touch_screen = true;
    int updates = 0;
    std::vector<ZVOverlayOption> cards = draft_cards(&updates);
    std::vector<ZVOverlayOption> rows = draft_cards(&updates);
    // Without a factory the rows have no preview, so only the cards can raise the update count.
    for (auto& o : rows) o.preview = nullptr;

    // Runs one whole frame: input, clock, layout, drawing, then events. The index varies the
    // input, so the counted frames also cover moving focus, a moving pointer and dragging, not
    // just a still picture.
    auto frame = [&](int i) {
        overlay.handle(pad(i % 2 == 0 ? ZVPadButton::DPAD_RIGHT : ZVPadButton::DPAD_DOWN));
        overlay.handle(pad(i % 2 == 0 ? ZVPadButton::DPAD_RIGHT : ZVPadButton::DPAD_DOWN, false));
        // The pointer steps through x = 300, 340, 380, 420 and 460, then starts again.
        overlay.handle(mouse(ZVEventKind::MOUSE_MOTION, 300.0 + i % 5 * 40.0, 360.0));
        overlay.handle(touch(ZVEventKind::TOUCH_DOWN, 0, 5.0, 400.0));
        // The drag distance cycles from 0 to 18 units, so some frames hold a touch that has not
        // moved and others a real drag.
        overlay.handle(touch(ZVEventKind::TOUCH_DRAG, 0, 5.0, 400.0 - i % 7 * 3.0));
        overlay.handle(touch(ZVEventKind::TOUCH_UP, 0, 5.0, 390.0));
        overlay.update(1.0 / 60.0);
        overlay.update_subtitle("Butin", "Or : 12");
        overlay.arrange(ctx, 0.0f, 0.0f, 1280.0f, 720.0f);
        // Empties the draw list, so the vertices checked after the loops belong to the last frame
        // alone.
        renderer.ui().begin(1280.0f, 720.0f);
        overlay.draw(ctx);
        ZVOverlayEvent e;
        // Events are thrown away, but the queue must be emptied so that none carry over into the
        // next frame.
        while (overlay.poll(e)) {
        }
    };
    // Three runs on the same overlay object: cards, a panel, then a panel with the plain flag set.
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
        // Created only after the warm-up frames, whose first-time allocations must stay out of the
        // count.
        ZVAllocCounter counter;
        for (int i = 0; i < 120; ++i) frame(i);
        // A failure prints both flags as words, for example "truefalse" for the first run.
        EXPECT_EQ(counter.allocations(), 0) << s.cards << s.plain;
        // Guards against a hollow pass: a frame that draws nothing would also allocate nothing.
        EXPECT_FALSE(renderer.ui().vertices().empty());
    }
    // The cards are shown for 30 + 120 = 150 frames, so this asks for at least one clock call per
    // frame on average.
    EXPECT_GE(updates, 150); // the card previews' clocks ran
}

namespace {

// Navigates, lays out and draws a picker for a frame, draining its events.
void picker_frame(ZVGridPicker& picker, ZVUiContext& ctx, ZVRenderer& renderer, int i) {
    // Right on frames 0 and 1, left on 2 and 3, so the presses balance out over every four frames.
    ZVPadButton b = i % 4 < 2 ? ZVPadButton::DPAD_RIGHT : ZVPadButton::DPAD_LEFT;
    picker.handle(pad(b));
    picker.handle(pad(b, false));
    picker.handle(key(i % 2 == 0 ? ZVKey::DOWN : ZVKey::UP));
    picker.handle(key(i % 2 == 0 ? ZVKey::DOWN : ZVKey::UP, false));
    // Sweeps x from 200 to 950 in six steps of 150.
    picker.handle(mouse(ZVEventKind::MOUSE_MOTION, 200.0 + i % 6 * 150.0, 300.0));
    picker.handle(touch(ZVEventKind::TOUCH_DOWN, 0, 640.0, 400.0));
    picker.handle(touch(ZVEventKind::TOUCH_DRAG, 0, 640.0, 400.0 - i % 5 * 4.0));
    // The first drag ends anywhere from 400 to 384 depending on the frame. This one brings the
    // finger to 380, so each touch ends 20 units above its start.
    picker.handle(touch(ZVEventKind::TOUCH_DRAG, 0, 640.0, 380.0));
    picker.handle(touch(ZVEventKind::TOUCH_UP, 0, 640.0, 380.0));
    picker.update(1.0 / 60.0);
    picker.arrange(ctx, 0.0f, 0.0f, 1280.0f, 720.0f);
    renderer.ui().begin(1280.0f, 720.0f);
    picker.draw(ctx);
    ZVGridEvent e;
    while (picker.poll(e)) {
    }
}

} // namespace

TEST(ChoiceFrames, StylePickersDrawTheirPreviewsWithoutAllocatingPerFrameOnceBuilt) {
    // Loaded once. Static storage also lets the preview lambda below use it without capturing it.
    static const ZVContent content = ZVContent::load();
    ZVRenderer renderer;
    ZVUiContext ctx{&renderer.ui(), &shaper()};
    const struct {
        const ZVStyleTable* table;
        // A function pointer, so that one loop body can build previews for all three kinds of
        // style.
        ZVStylePreview (*make)(const ZVContent&, std::string_view);
    } kinds[] = {{&content.skins, &ZVStylePreview::skin},
                 {&content.trails, &ZVStylePreview::trail},
                 {&content.impacts, &ZVStylePreview::impact}};
    for (const auto& kind : kinds) {
        ASSERT_FALSE(kind.table->order.empty());
        std::vector<ZVGridItem> items;
        for (size_t i = 0; i < kind.table->order.size(); ++i) {
            ZVGridItem item;
            item.id = kind.table->order[i];
            item.label = kind.table->title_of(item.id);
            // Locks indices 2, 5, 8 and so on, which leaves the item at index 1, selected on
            // opening, unlocked.
            item.locked = i % 3 == 2;
            if (item.locked) item.hint = "Débloqué au niveau 4";
            // The factory and the id are copied into locals for the lambda to capture by value,
            // since it runs after this iteration has ended and the item has been moved away.
            auto make = kind.make;
            std::string id = item.id;
            item.preview = [make, id] { return std::make_unique<ZVStylePreviewView>(make(content, id)); };
            items.push_back(std::move(item));
        }
        ZVGridPicker picker;
        picker.open_items("Styles", items, items[1].id, ZVGridPicker::STYLE_CELL, "Retour",
                          "Entrée : choisir");
        for (int i = 0; i < 24; ++i) picker_frame(picker, ctx, renderer, i); // builds every preview in view
        ZVAllocCounter counter;
        for (int i = 0; i < 40; ++i) picker_frame(picker, ctx, renderer, i);
        // The first id tells which of the three tables failed.
        EXPECT_EQ(counter.allocations(), 0) << items[0].id;
        // The simulated input must not have closed the picker, or the counted frames would not
        // have exercised an open one.
        EXPECT_TRUE(picker.is_open());
        EXPECT_FALSE(renderer.ui().vertices().empty());
    }
}

TEST(ChoiceFrames, TheLanguagePickerDrawsEveryFlagWithoutAllocatingPerFrame) {
    static const ZVFlags flags = ZVFlags::load(ZV_SOURCE_DATADIR);
    ZVRenderer renderer;
    ZVUiContext ctx{&renderer.ui(), &shaper()};
    ZVLangPicker picker(flags);
    picker.open("ja", zv_test_text());
    // Every cell comes into view once, so that every preview is built.
    for (int i = 0; i < 60; ++i) {
        picker.handle(pad(ZVPadButton::RIGHT_SHOULDER));
        picker.handle(pad(ZVPadButton::RIGHT_SHOULDER, false));
        picker_frame(picker, ctx, renderer, i);
    }
    for (int i = 0; i < 60; ++i) {
        picker.handle(pad(ZVPadButton::LEFT_SHOULDER));
        picker_frame(picker, ctx, renderer, i);
    }
    // Proves that the warm-up did its job: a preview first built during the counted frames would
    // show up as an allocation.
    for (int i = 0; i < static_cast<int>(ZVText::LOCALE_COUNT); ++i)
        EXPECT_TRUE(picker.preview_built(i)) << i;
    ZVAllocCounter counter;
    for (int i = 0; i < 120; ++i) picker_frame(picker, ctx, renderer, i);
    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_GT(renderer.ui().vertices().size(), 1000u);
    // No shape was turned away for lack of room.
    EXPECT_EQ(renderer.ui().dropped(), 0);
}
