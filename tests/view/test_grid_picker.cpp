#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/zv_input_events.hpp"
#include "support/zv_test_text.hpp"
#include "view/zv_draw2d.hpp"
#include "view/zv_grid_picker.hpp"
#include "view/zv_lang_picker.hpp"

namespace {

using zvtest::key;
using zvtest::mouse;
using zvtest::pad;
using zvtest::stick;
using zvtest::touch;

ZVKey letter(char c) { return static_cast<ZVKey>(c); }

// Counts what the picker asks of its previews.
struct PreviewLog {
    int built = 0;
    int updates = 0;
    double clock = 0.0;
};

class CountingPreview final : public ZVPreviewView {
public:
    explicit CountingPreview(PreviewLog* log) : _log(log) { ++_log->built; }
    ZVVec2 size() const override { return {132.0f, 74.0f}; }
    bool update(double dt) override {
        ++_log->updates;
        _log->clock += dt;
        return true;
    }
    void draw(ZVUiContext& ctx, float x, float y, float w, float h) override {
        ctx.draw->rect(x, y, w, h, ZVRgba::hex(0x334455));
    }

private:
    PreviewLog* _log;
};

std::vector<ZVGridItem> items(int count, std::vector<int> locked = {}, PreviewLog* log = nullptr) {
    std::vector<ZVGridItem> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        ZVGridItem& it = out[static_cast<size_t>(i)];
        it.id = "i" + std::to_string(i);
        it.label = "Item " + std::to_string(i);
        if (log) it.preview = [log] { return std::make_unique<CountingPreview>(log); };
    }
    for (int i : locked) {
        out[static_cast<size_t>(i)].locked = true;
        out[static_cast<size_t>(i)].hint = "Gagné au niveau 3";
    }
    return out;
}

class GridTest : public ::testing::Test {
protected:
    float w = 720.0f; // four columns of 158-pixel cells
    float h = 600.0f;
    ZVGridPicker picker;
    ZVUiContext ctx; // no drawing, no text: the arithmetic alone

    void open(const std::vector<ZVGridItem>& list, std::string_view current = {},
              ZVVec2 cell = ZVGridPicker::DEFAULT_CELL) {
        picker.open_items("Tables", list, current, cell, "Retour", "Pied");
        picker.arrange(ctx, 0.0f, 0.0f, w, h);
    }
    bool send(const ZVInputEvent& e) { return picker.handle(e); }
    // One letter per event: p(icked) r(efused) x (closed), each followed by its id.
    std::string drain() {
        std::string s;
        ZVGridEvent e;
        while (picker.poll(e)) {
            s += "prx"[static_cast<int>(e.kind)];
            s += std::string(e.id());
            s += ' ';
        }
        return s;
    }
    float cx(int i) const { return picker.cell_rect(i).x + picker.cell_rect(i).w * 0.5f; }
    float cy(int i) const { return picker.cell_rect(i).y + picker.cell_rect(i).h * 0.5f; }
};

} // namespace

TEST(GridLayout, ColumnsFollowTheViewWithAtLeastTwo) {
    const struct {
        float view, cell;
        int expect;
    } cases[] = {
        {1280, 158, 6},                                 // min(1244, 1040) + 8 = 1048 over 166
        {720, 158, 4},  {300, 158, 2},                  // too narrow for two: still two
        {0, 158, 2},    {1280, 96, 10}, {2000, 158, 6}, // never wider than 1040
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZVGridPicker::columns_for(c.view, c.cell), c.expect) << c.view << " " << c.cell;
    EXPECT_GE(ZVGridPicker::columns_for(1280, 0), 2); // a zero-wide cell is bad data, not a crash
}

TEST_F(GridTest, KeysMoveWithoutWrappingAcrossRowsAndLockedCells) {
    open(items(10, {6}), "i5"); // rows: 0-3, 4-7, 8-9
    ASSERT_EQ(picker.columns(), 4);
    EXPECT_EQ(picker.selected_index(), 5);
    EXPECT_EQ(picker.current_index(), 5);
    const struct {
        ZVKey k;
        int expect;
    } steps[] = {
        {ZVKey::UP, 1},    {letter('w'), 1}, // the first row: nothing above
        {ZVKey::RIGHT, 2}, {ZVKey::DOWN, 6}, // a locked cell is still selectable
        {letter('s'), 6},                    // nothing below 6
        {letter('a'), 5},  {ZVKey::DOWN, 9}, // 5 + 4
        {letter('d'), 9},                    // the last item: nothing to its right
        {ZVKey::LEFT, 8},  {ZVKey::LEFT, 7}, // Left leaves the row for the one above
    };
    for (const auto& s : steps) {
        EXPECT_TRUE(send(key(s.k)));
        EXPECT_TRUE(send(key(s.k, false)));
        EXPECT_EQ(picker.selected_index(), s.expect) << static_cast<int>(s.k);
    }
    EXPECT_EQ(drain(), "");
    // Every other key is swallowed while open, and goes on once closed.
    for (ZVKey k : {letter('l'), letter('p'), letter('r'), letter('7'), ZVKey::F1, ZVKey::TAB})
        EXPECT_TRUE(send(key(k))) << static_cast<int>(k);
    picker.close();
    EXPECT_FALSE(send(key(letter('l'))));
    EXPECT_FALSE(send(key(ZVKey::DOWN)));
}

TEST_F(GridTest, PickingLockedRefusesAndStaysOpenUnlockedPicksAndHides) {
    open(items(6, {2}), "unknown");
    EXPECT_EQ(picker.selected_index(), 0); // an unknown current id starts on the first item
    EXPECT_EQ(picker.current_index(), 0);
    send(key(ZVKey::RIGHT));
    send(key(ZVKey::RIGHT));
    send(key(ZVKey::RETURN));
    EXPECT_EQ(drain(), "ri2 ");
    EXPECT_TRUE(picker.is_open());
    send(key(ZVKey::RETURN, false));
    send(key(ZVKey::LEFT));
    send(key(ZVKey::SPACE));
    EXPECT_EQ(drain(), "pi1 "); // no "closed" after a pick
    EXPECT_FALSE(picker.is_open());

    // An empty grid picks nothing and still closes.
    open({});
    EXPECT_EQ(picker.selected_index(), -1);
    send(key(ZVKey::RETURN));
    send(pad(ZVPadButton::A));
    send(pad(ZVPadButton::RIGHT_SHOULDER));
    send(mouse(ZVEventKind::MOUSE_BUTTON, 360, 300, true));
    EXPECT_EQ(drain(), "");
    send(key(ZVKey::ESCAPE));
    EXPECT_EQ(drain(), "x ");

    // Escape, the back key and the back request close it, once each.
    ZVInputEvent back;
    back.kind = ZVEventKind::BACK_REQUEST;
    for (const ZVInputEvent& e : {key(ZVKey::ESCAPE), back}) {
        open(items(3));
        EXPECT_TRUE(send(e));
        EXPECT_FALSE(picker.is_open());
        EXPECT_EQ(drain(), "x ");
        EXPECT_FALSE(send(e)); // closed: it goes on to the controller
    }
    open(items(3));
    EXPECT_TRUE(send(key(ZVKey::BACK))); // the platform raises BACK_REQUEST for it too
    EXPECT_EQ(drain(), "");
    // The back button, by pointer and by finger.
    ZVMenuBox b = picker.back_rect();
    send(mouse(ZVEventKind::MOUSE_BUTTON, b.x + 4, b.y + 4, true));
    EXPECT_EQ(drain(), "x ");
    open(items(3));
    send(touch(ZVEventKind::TOUCH_DOWN, 0, b.x + 4, b.y + 4));
    send(touch(ZVEventKind::TOUCH_UP, 0, b.x + 6, b.y + 4));
    EXPECT_EQ(drain(), "x ");
}

TEST_F(GridTest, PointerHoverSelectsAndAPressPicks) {
    open(items(8, {3}));
    send(mouse(ZVEventKind::MOUSE_MOTION, cx(5), cy(5)));
    EXPECT_EQ(picker.selected_index(), 5);
    // Between two cells there is no cell.
    ZVMenuBox c0 = picker.cell_rect(0);
    send(mouse(ZVEventKind::MOUSE_BUTTON, c0.x + c0.w + ZVGridPicker::GAP * 0.5f, cy(0), true));
    EXPECT_EQ(drain(), "");
    send(mouse(ZVEventKind::MOUSE_BUTTON, cx(3), cy(3), true));
    send(mouse(ZVEventKind::MOUSE_BUTTON, cx(3), cy(3), false));
    EXPECT_EQ(drain(), "ri3 ");
    EXPECT_EQ(picker.selected_index(), 3);
    // Mouse events made from fingers are ignored.
    ZVInputEvent fake = mouse(ZVEventKind::MOUSE_BUTTON, cx(4), cy(4), true);
    fake.from_touch = true;
    EXPECT_FALSE(send(fake));
    fake.kind = ZVEventKind::MOUSE_MOTION;
    EXPECT_FALSE(send(fake));
    EXPECT_EQ(picker.selected_index(), 3);
    EXPECT_EQ(drain(), "");
    send(mouse(ZVEventKind::MOUSE_BUTTON, cx(4), cy(4), true));
    EXPECT_EQ(drain(), "pi4 ");
}

TEST_F(GridTest, TouchTapsPickButDragsAndTapsEndingElsewhereDoNot) {
    h = 400.0f; // a short view: the grid scrolls
    open(items(24));
    const struct {
        int from, to;
        bool drag;
        float dx, dy;
        const char* expect;
    } cases[] = {
        {1, 1, true, 3.0f, 4.0f, "pi1 "}, // a wobble under the threshold is still a tap
        {1, 2, false, 0.0f, 0.0f, ""},    // ends on another cell
        {1, 2, true, 0.0f, 0.0f, ""},     // moved onto another cell: a drag
        {5, 5, true, 0.0f, -30.0f, ""},   // a drag scrolls instead
    };
    for (const auto& c : cases) {
        open(items(24));
        float s0 = picker.scroll();
        send(touch(ZVEventKind::TOUCH_DOWN, 0, cx(c.from), cy(c.from)));
        if (c.drag) send(touch(ZVEventKind::TOUCH_DRAG, 0, cx(c.to) + c.dx, cy(c.to) + c.dy));
        send(touch(ZVEventKind::TOUCH_UP, 0, cx(c.to) + c.dx, cy(c.to) + c.dy));
        EXPECT_EQ(drain(), c.expect) << c.from << " -> " << c.to;
        if (c.dy < -6.0f) {
            EXPECT_FLOAT_EQ(picker.scroll(), s0 - c.dy); // by the finger's movement
        }
    }
    // A second finger does nothing while the first is down.
    open(items(24));
    send(touch(ZVEventKind::TOUCH_DOWN, 0, cx(0), cy(0)));
    send(touch(ZVEventKind::TOUCH_DOWN, 1, cx(3), cy(3)));
    send(touch(ZVEventKind::TOUCH_UP, 1, cx(3), cy(3)));
    EXPECT_EQ(drain(), "");
}

TEST_F(GridTest, InputHeldWhenThePickerOpensChoosesNothing) {
    send(stick(ZVPadAxis::LEFT_X, 0.9)); // pushed before it opened
    open(items(8), "i2");
    EXPECT_TRUE(send(key(ZVKey::RETURN, true, true))); // repeats of an earlier press
    send(key(ZVKey::RIGHT, true, true));
    EXPECT_FALSE(send(mouse(ZVEventKind::MOUSE_BUTTON, cx(0), cy(0), false))); // an earlier click's release
    send(touch(ZVEventKind::TOUCH_UP, 0, cx(1), cy(1)));                       // an earlier finger
    send(stick(ZVPadAxis::LEFT_X, 0.95));
    picker.update(1.0);
    send(pad(ZVPadButton::A, false));
    EXPECT_EQ(drain(), "");
    EXPECT_EQ(picker.selected_index(), 2);
    send(stick(ZVPadAxis::LEFT_X, 0.0));
    send(stick(ZVPadAxis::LEFT_X, 0.9));
    EXPECT_EQ(picker.selected_index(), 3);
}

TEST_F(GridTest, PadMovesWithRepeatPicksAndShouldersTurnPages) {
    h = 500.0f;
    open(items(40)); // four columns, ten rows; a page of rows at a time
    ZVMenuBox grid = picker.grid_rect();
    int rows_in_view = static_cast<int>((grid.h + ZVGridPicker::GAP) / (128.0f + ZVGridPicker::GAP));
    ASSERT_GE(rows_in_view, 1);
    send(pad(ZVPadButton::DPAD_DOWN));
    EXPECT_EQ(picker.selected_index(), 4);
    picker.update(ZVPadNav::REPEAT_DELAY - 0.01);
    EXPECT_EQ(picker.selected_index(), 4);
    picker.update(0.02);
    EXPECT_EQ(picker.selected_index(), 8);
    picker.update(ZVPadNav::REPEAT_INTERVAL);
    EXPECT_EQ(picker.selected_index(), 12);
    send(pad(ZVPadButton::DPAD_DOWN, false));
    picker.update(1.0);
    EXPECT_EQ(picker.selected_index(), 12);
    // The selection stays in view.
    ZVMenuBox sel = picker.cell_rect(12);
    EXPECT_GE(sel.y, grid.y - 0.01f);
    EXPECT_LE(sel.y + sel.h, grid.y + grid.h + 0.01f);

    send(pad(ZVPadButton::RIGHT_SHOULDER));
    EXPECT_EQ(picker.selected_index(), 12 + rows_in_view * 4);
    for (int i = 0; i < 20; ++i) send(pad(ZVPadButton::RIGHT_SHOULDER));
    EXPECT_EQ(picker.selected_index(), 39); // clamped at the last item
    for (int i = 0; i < 20; ++i) send(pad(ZVPadButton::LEFT_SHOULDER));
    EXPECT_EQ(picker.selected_index(), 0);
    send(stick(ZVPadAxis::LEFT_X, 0.8));
    EXPECT_EQ(picker.selected_index(), 1);
    send(stick(ZVPadAxis::LEFT_X, 0.0));
    EXPECT_FALSE(send(pad(ZVPadButton::START))); // the controller's
    send(pad(ZVPadButton::A));
    EXPECT_EQ(drain(), "pi1 ");
    open(items(3));
    send(pad(ZVPadButton::B));
    EXPECT_EQ(drain(), "x ");
}

TEST_F(GridTest, PreviewsAreBuiltAFewAFrameInViewAndAdvanceAtMostEveryRedrawPeriod) {
    PreviewLog log;
    h = 420.0f;
    ZVDraw2D draw;
    ZVUiContext dctx{&draw, nullptr};
    picker.open_items("Tables", items(40, {}, &log), "", ZVGridPicker::STYLE_CELL);
    auto frame = [&] {
        picker.update(1.0 / 60.0);
        picker.arrange(dctx, 0, 0, w, h);
        draw.begin(w, h);
        picker.draw(dctx);
    };
    frame();
    EXPECT_EQ(log.built, ZVGridPicker::PREVIEWS_PER_FRAME);
    for (int i = 0; i < 30; ++i) frame();
    int in_view = 0;
    for (int i = 0; i < 40; ++i) {
        ZVMenuBox b = picker.cell_rect(i);
        bool shown = b.y < picker.grid_rect().y + picker.grid_rect().h && b.y + b.h > picker.grid_rect().y;
        EXPECT_EQ(picker.preview_built(i), shown) << i;
        in_view += shown ? 1 : 0;
    }
    EXPECT_EQ(log.built, in_view);
    ASSERT_LT(in_view, 40);

    // A second of frames: every built preview advances 30 times, by the whole second.
    int updates = log.updates;
    double clock = log.clock;
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(log.updates - updates, 30 * in_view);
    EXPECT_NEAR(log.clock - clock, 1.0 * in_view, 1e-6);
}

TEST(LangPicker, ListsEveryLanguageInOrderWithItsOwnNameAndOpensOnTheCurrentOne) {
    ZVFlags none;
    std::vector<ZVGridItem> list = ZVLangPicker::items(none);
    ASSERT_EQ(list.size(), ZVText::LOCALE_COUNT);
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].id, ZVText::LOCALES[i]);
        EXPECT_EQ(list[i].label, ZVText::LOCALE_NAMES[i]);
        EXPECT_FALSE(list[i].locked);
        ASSERT_TRUE(list[i].preview);
        std::unique_ptr<ZVPreviewView> view = list[i].preview();
        EXPECT_FLOAT_EQ(view->size().x, 84.0f);
        EXPECT_FLOAT_EQ(view->size().y, 63.0f);
        ZVDraw2D d;
        ZVUiContext ctx{&d, nullptr};
        d.begin(200, 200);
        view->draw(ctx, 0, 0, 84, 63); // no flag: draws nothing
        EXPECT_TRUE(d.vertices().empty());
    }
    ZVLangPicker picker(none);
    picker.open("de", zv_test_text());
    EXPECT_EQ(picker.selected_id(), "de");
    EXPECT_EQ(picker.current_index(), 2);
    picker.open("xx", zv_test_text());
    EXPECT_EQ(picker.selected_id(), "fr");
    ZVUiContext ctx;
    picker.arrange(ctx, 0, 0, 300, 600); // a narrow view still has two columns
    EXPECT_EQ(picker.columns(), 2);
}
