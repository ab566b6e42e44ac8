/*
 * Checks a small widget toolkit: easings, tweens and timers, stack layout, a layer that lays out
 * and draws a widget tree, buttons and labels. Layout tests give widgets minimum sizes, arrange
 * them and compare the resulting rectangles. Buttons have to be arranged before they get events,
 * because hits are judged against that rectangle. Drawing is checked through the vertices and
 * packed opacities in a draw list. Only the label test supplies a text shaper; the others do
 * without one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/zv_input_events.hpp"
#include "text/zv_text_shaper.hpp"
#include "view/zv_ui_button.hpp"
#include "view/zv_ui_label.hpp"
#include "view/zv_ui_stack.hpp"
#include "view/zv_ui_tween.hpp"
#include "view/zv_ui_widget.hpp"

namespace {
using zvtest::mouse;
using zvtest::touch;

// Tests keep the returned reference while adding more siblings, so the parent must hold its
// children at fixed addresses.
ZVWidget& box(ZVWidget& parent, float w, float h, ZVAlign align = ZVAlign::FILL) {
    ZVWidget& b = parent.add<ZVWidget>();
    b.min_width = w;
    b.min_height = h;
    b.align = align;
    return b;
}

} // namespace

TEST(UiTween, EasingsRunFromZeroToOne) {
    for (ZVEase e :
         {ZVEase::LINEAR, ZVEase::OUT_CUBIC, ZVEase::IN_OUT_SINE, ZVEase::OUT_BACK, ZVEase::IN_CUBIC}) {
        EXPECT_NEAR(ZVEasing::apply(e, 0.0), 0.0, 1e-12);
        EXPECT_NEAR(ZVEasing::apply(e, 1.0), 1.0, 1e-12);
        EXPECT_NEAR(ZVEasing::apply(e, -3.0), 0.0, 1e-12); // clamped
        EXPECT_NEAR(ZVEasing::apply(e, 7.0), 1.0, 1e-12);
    }
    EXPECT_NEAR(ZVEasing::apply(ZVEase::OUT_CUBIC, 0.5), 0.875, 1e-12);
    EXPECT_NEAR(ZVEasing::apply(ZVEase::IN_OUT_SINE, 0.5), 0.5, 1e-12);
    EXPECT_GT(ZVEasing::apply(ZVEase::OUT_BACK, 0.7), 1.0); // overshoots
}

TEST(UiTween, TweenReachesItsEndOnceAndStays) {
    ZVTween t;
    t.start(10.0, 20.0, 0.5, ZVEase::LINEAR);
    // The result marks the one call that reaches the end, not the state. It is false before that
    // and false again afterwards, when done() still holds.
    EXPECT_FALSE(t.update(0.25));
    EXPECT_NEAR(t.value(), 15.0, 1e-9);
    // 0.25 + 0.3 runs past the duration of 0.5, and the value stops at the end instead of
    // overshooting.
    EXPECT_TRUE(t.update(0.3));
    EXPECT_DOUBLE_EQ(t.value(), 20.0);
    EXPECT_TRUE(t.done());
    EXPECT_FALSE(t.update(1.0));
    ZVTween instant;
    // With no duration the tween is finished at the start, before any update.
    instant.start(0.0, 3.0, 0.0);
    EXPECT_TRUE(instant.done());
    EXPECT_DOUBLE_EQ(instant.value(), 3.0);
}

TEST(UiTween, TimersFireOnceOrRepeatedly) {
    ZVTimer once;
    once.start(1.4);
    EXPECT_EQ(once.update(1.0), 0);
    EXPECT_NEAR(once.left(), 0.4, 1e-9);
    // The remaining 0.4 s runs out within this step. The 0.6 s left over starts nothing new, as
    // the timer does not repeat.
    EXPECT_EQ(once.update(1.0), 1);
    EXPECT_EQ(once.update(5.0), 0);
    ZVTimer tick;
    tick.start(0.5, true);
    // Fires at 0.5 and 1.0. The 0.2 s left over counts toward the next firing, leaving 0.3 s.
    EXPECT_EQ(tick.update(1.2), 2);
    EXPECT_NEAR(tick.left(), 0.3, 1e-9);
    // 100 s would otherwise give about 200 firings; one update stops at 8 and the timer keeps
    // running.
    EXPECT_EQ(tick.update(100.0), 8); // a long stall fires a bounded number of times
    EXPECT_TRUE(tick.running);
    tick.stop();
    EXPECT_EQ(tick.update(1.0), 0);
}

TEST(UiStack, ColumnPlacesChildrenWithSpacingPaddingAndAlignment) {
    ZVUiContext ctx;
    ZVStack column;
    column.spacing = 4;
    column.padding = 10;
    ZVWidget& a = box(column, 50, 20, ZVAlign::START);
    ZVWidget& b = box(column, 30, 10, ZVAlign::CENTER);
    ZVWidget& c = box(column, 40, 30, ZVAlign::END);
    ZVWidget& d = box(column, 10, 5, ZVAlign::FILL);
    ZVWidget& hidden = box(column, 500, 500);
    hidden.visible = false;
    ZVVec2 size = column.measure(ctx, 0);
    // The widest visible child plus the padding on both sides. The hidden box of 500 adds nothing.
    EXPECT_FLOAT_EQ(size.x, 50 + 20);
    // Four visible children have three gaps between them: 65 + 12 + 20 = 97. The hidden child
    // takes no gap either.
    EXPECT_FLOAT_EQ(size.y, 20 + 10 + 30 + 5 + 3 * 4 + 20);
    column.arrange(ctx, 100, 200, size.x, size.y);
    struct Want {
        const ZVWidget* w;
        float x, y, width, height;
    };
    // The content starts at 110, 210 and is 50 wide. The centred child begins at 110 + (50 - 30) /
    // 2 = 120 and the end-aligned one at 160 - 40, also 120. Going down, each y adds the height
    // above and a gap of 4, as in 210 + 20 + 4 = 234.
    const Want wants[] = {
        {&a, 110, 210, 50, 20}, {&b, 120, 234, 30, 10}, {&c, 120, 248, 40, 30}, {&d, 110, 282, 50, 5}};
    for (const Want& want : wants) {
        EXPECT_FLOAT_EQ(want.w->x, want.x);
        EXPECT_FLOAT_EQ(want.w->y, want.y);
        EXPECT_FLOAT_EQ(want.w->width, want.width);
        EXPECT_FLOAT_EQ(want.w->height, want.height);
    }
}

TEST(UiStack, RowJustifiesTheSpaceLeft) {
    ZVUiContext ctx;
    for (ZVAlign justify : {ZVAlign::START, ZVAlign::CENTER, ZVAlign::END}) {
        ZVStack row;
        row.vertical = false;
        row.spacing = 10;
        row.justify = justify;
        ZVWidget& a = box(row, 40, 20);
        ZVWidget& b = box(row, 60, 30, ZVAlign::START);
        row.arrange(ctx, 0, 0, 300, 50);
        // 190 pixels are left over, so the row starts at 0, 95 or 190. The spacing between the
        // boxes stays at 10 in all three cases.
        float free = 300 - (40 + 10 + 60);
        float start = justify == ZVAlign::CENTER ? free / 2 : justify == ZVAlign::END ? free : 0;
        EXPECT_FLOAT_EQ(a.x, start);
        EXPECT_FLOAT_EQ(b.x, start + 50);
        EXPECT_FLOAT_EQ(a.height, 50); // FILL across
        EXPECT_FLOAT_EQ(b.height, 30);
    }
}

TEST(UiLayer, PlacesWidgetsAtTheirPositionAndPanelsPadTheirChildren) {
    ZVUiContext ctx;
    ZVUiLayer layer;
    ZVPanel& panel = layer.root.add<ZVPanel>();
    panel.left = 30;
    panel.top = 40;
    panel.padding = 8;
    ZVWidget& inner = box(panel, 100, 20);
    layer.layout(ctx, 800, 600);
    EXPECT_FLOAT_EQ(panel.x, 30);
    EXPECT_FLOAT_EQ(panel.y, 40);
    // The child's 100 by 20 plus 8 on each side.
    EXPECT_FLOAT_EQ(panel.width, 116);
    EXPECT_FLOAT_EQ(panel.height, 36);
    EXPECT_FLOAT_EQ(inner.x, 38);
    EXPECT_FLOAT_EQ(inner.y, 48);
}

TEST(UiLayer, OpacityMultipliesDownTheTreeAndHiddenWidgetsDrawNothing) {
    ZVDraw2D draw;
    ZVUiContext ctx{&draw, nullptr};
    ZVUiLayer layer;
    ZVPanel& outer = layer.root.add<ZVPanel>();
    outer.set_color(ZVRgba::hex(0xffffff));
    outer.opacity = 0.5f;
    outer.min_width = outer.min_height = 10;
    // Has no minimum size of its own and gets its area by filling the outer panel. It needs an
    // area here, or there would be no second rectangle to inspect.
    ZVPanel& inner = outer.add<ZVPanel>();
    inner.set_color(ZVRgba::hex(0xffffff));
    inner.opacity = 0.5f;
    ZVPanel& gone = layer.root.add<ZVPanel>();
    gone.visible = false;
    gone.min_width = gone.min_height = 10;
    layer.layout(ctx, 100, 100);
    draw.begin(100, 100);
    layer.draw(ctx);
    // The hidden panel would have made it twelve.
    ASSERT_EQ(draw.vertices().size(), 8u); // two rectangles
    // The parent is drawn before its child, so vertices 0 to 3 are the outer panel: 0.5 x 255
    // rounds to 128. The inner one has 0.5 x 0.5, which rounds to 64.
    EXPECT_EQ(draw.vertices()[0].color >> 24, 128u);
    EXPECT_EQ(draw.vertices()[4].color >> 24, 64u);
    EXPECT_FLOAT_EQ(draw.opacity(), 1.0f); // restored after the tree
}

TEST(UiButton, ClicksOnAPressAndReleaseInside) {
    struct Step {
        ZVInputEvent event;
        bool consumed;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int clicks;
    };
    using K = ZVEventKind;
    // The button covers 10 to 110 across and 10 to 50 down. A press inside claims the release even
    // when that comes outside, so the release is consumed without a click. Sliding off or losing
    // focus drops the press, and a later release inside does nothing. A touch press is tied to its
    // finger, so another finger lifting leaves it pending.
    const Case cases[] = {
        {"click",
         {{mouse(K::MOUSE_BUTTON, 20, 20, true), true}, {mouse(K::MOUSE_BUTTON, 25, 22, false), true}},
         1},
        {"released outside",
         {{mouse(K::MOUSE_BUTTON, 20, 20, true), true}, {mouse(K::MOUSE_BUTTON, 500, 22, false), true}},
         0},
        {"pressed outside",
         {{mouse(K::MOUSE_BUTTON, 500, 20, true), false}, {mouse(K::MOUSE_BUTTON, 20, 20), false}},
         0},
        {"right button",
         {{mouse(K::MOUSE_BUTTON, 20, 20, true, 3), false},
          {mouse(K::MOUSE_BUTTON, 20, 20, false, 3), false}},
         0},
        {"tap", {{touch(K::TOUCH_DOWN, 0, 20, 20), true}, {touch(K::TOUCH_UP, 0, 21, 21), true}}, 1},
        {"slid off",
         {{touch(K::TOUCH_DOWN, 0, 20, 20), true},
          {touch(K::TOUCH_DRAG, 0, 300, 20), false},
          {touch(K::TOUCH_UP, 0, 20, 20), false}},
         0},
        {"another finger lifts",
         {{touch(K::TOUCH_DOWN, 1, 20, 20), true},
          {touch(K::TOUCH_UP, 0, 20, 20), false},
          {touch(K::TOUCH_UP, 1, 20, 20), true}},
         1},
        {"focus lost mid-press",
         {{mouse(K::MOUSE_BUTTON, 20, 20, true), true},
          {mouse(K::FOCUS_LOST, 0, 0), false},
          {mouse(K::MOUSE_BUTTON, 20, 20), false}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int clicks = 0;
        // A new button for each case, so a press left open by one cannot reach the next. The
        // handler refers to clicks, which must therefore outlive the button.
        ZVButton button("Jouer", [&] { ++clicks; });
        ZVUiContext ctx;
        button.arrange(ctx, 10, 10, 100, 40);
        for (const Step& s : c.steps) EXPECT_EQ(button.handle(s.event), s.consumed);
        EXPECT_EQ(clicks, c.clicks);
    }
}

TEST(UiButton, HiddenOrDisabledButtonsTakeNoEventsAndHoverFollowsThePointer) {
    int clicks = 0;
    ZVUiLayer layer;
    ZVButton& b = layer.root.add<ZVButton>("OK", [&] { ++clicks; });
    b.min_width = 80;
    b.min_height = 30;
    ZVUiContext ctx;
    // Puts the button at 0, 0 with 80 by 30 pixels, which makes 5, 5 a point inside and 300, 5 one
    // outside.
    layer.layout(ctx, 800, 600);
    // Motion updates the hover state but is not consumed, so others can still react to it.
    EXPECT_TRUE(layer.handle(mouse(ZVEventKind::MOUSE_MOTION, 5, 5)) == false);
    EXPECT_TRUE(b.hovered());
    layer.handle(mouse(ZVEventKind::MOUSE_MOTION, 300, 5));
    EXPECT_FALSE(b.hovered());
    b.enabled = false;
    EXPECT_FALSE(layer.handle(mouse(ZVEventKind::MOUSE_BUTTON, 5, 5, true)));
    b.enabled = true;
    b.visible = false;
    EXPECT_FALSE(layer.handle(mouse(ZVEventKind::MOUSE_BUTTON, 5, 5, true)));
    EXPECT_EQ(clicks, 0);
}

// Wrapping with the real text stack: a narrow label takes more lines and stays
// within its width; alignment moves unwrapped text inside its box.
TEST(UiLabel, WrapsAtTheGivenWidth) {
    ZVTextShaper shaper;
    ZVDraw2D draw;
    ZVUiContext ctx{&draw, &shaper};
    ZVLabel label("Le palet file vers le but adverse", 20.0f, ZVRgba::hex(0xffffff));
    // Without wrapping the width passed in is no limit, and the text may measure wider than 120.
    ZVVec2 one_line = label.measure(ctx, 120);
    label.wrap = true;
    ZVVec2 wrapped = label.measure(ctx, 120);
    // Where no font can be loaded the text has no width, and the comparisons below would say
    // nothing.
    if (one_line.x <= 0.0f) GTEST_SKIP() << "no font available";
    EXPECT_GT(one_line.x, 120.0f);
    EXPECT_LE(wrapped.x, 120.0f);
    EXPECT_GT(wrapped.y, 1.5f * one_line.y);

    label.wrap = false;
    label.text_align = ZVTextAlign::RIGHT;
    // The box is 100 wider than the text, so right-aligned glyphs begin near x = 100. The check
    // against 90 allows for padding around the glyph quads.
    label.arrange(ctx, 0, 0, one_line.x + 100, one_line.y);
    draw.begin(800, 600);
    label.draw(ctx);
    ASSERT_FALSE(draw.vertices().empty());
    float leftmost = 1e9f;
    for (const ZVVertex2D& v : draw.vertices()) leftmost = std::min(leftmost, v.x);
    EXPECT_GT(leftmost, 90.0f);
}
