#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/zv_alloc_counter.hpp"
#include "support/zv_input_events.hpp"
#include "text/zv_text_shaper.hpp"
#include "view/zv_draw2d.hpp"
#include "view/zv_menu.hpp"

namespace {

using zvtest::key;
using zvtest::mouse;
using zvtest::pad;
using zvtest::stick;
using zvtest::touch;

ZVMenuRow row(std::string id, ZVMenuRowKind kind = ZVMenuRowKind::ACTION, float ratio = -1.0f,
              bool dim = false) {
    ZVMenuRow r;
    r.id = id;
    r.label = id;
    r.kind = kind;
    r.ratio = ratio;
    r.dim = dim;
    return r;
}

ZVKey letter(char c) { return static_cast<ZVKey>(c); }

// What the page said, one letter per event: a(ctivated) c(hanged) s(lid) m(oved) x (closed).
struct Said {
    std::string kinds;
    std::vector<std::string> ids;
    std::vector<int> steps;
    std::vector<float> ratios;
};

class MenuTest : public ::testing::Test {
protected:
    static constexpr float W = 800.0f;
    static constexpr float H = 600.0f;
    ZVMenu menu;
    ZVUiContext ctx; // no drawing, no text: the arithmetic alone

    void show(const std::vector<ZVMenuRow>& rows, std::string_view back = "Retour") {
        menu.show_page("Titre", "Sous-titre", rows, "Pied", back);
        menu.arrange(ctx, 0.0f, 0.0f, W, H);
    }
    bool send(const ZVInputEvent& e) { return menu.handle(e); }
    Said drain() {
        Said s;
        ZVMenuEvent e;
        while (menu.poll(e)) {
            s.kinds += "acsmx"[static_cast<int>(e.kind)];
            s.ids.emplace_back(e.id());
            s.steps.push_back(e.step);
            s.ratios.push_back(e.ratio);
        }
        return s;
    }
    float cx(int i) const { return menu.row_rect(i).x + menu.row_rect(i).w * 0.5f; }
    float cy(int i) const { return menu.row_rect(i).y + menu.row_rect(i).h * 0.5f; }
    float at(int i, float fraction) const { return menu.row_rect(i).x + menu.row_rect(i).w * fraction; }
};

std::vector<ZVMenuRow> settings_rows() {
    return {row("audio", ZVMenuRowKind::HEADER),
            row("volume", ZVMenuRowKind::VALUE, 0.5f),
            row("language", ZVMenuRowKind::VALUE),
            row("soon", ZVMenuRowKind::ACTION, -1.0f, true),
            row("credits"),
            row("misc", ZVMenuRowKind::HEADER)};
}

} // namespace

TEST_F(MenuTest, SelectionSkipsHeadersAndDimmedRowsAndWraps) {
    show(settings_rows());
    EXPECT_EQ(menu.selected_id(), "volume");
    const struct {
        ZVKey k;
        const char* expect;
    } steps[] = {{ZVKey::DOWN, "language"},
                 {letter('s'), "credits"},
                 {ZVKey::DOWN, "volume"},
                 {ZVKey::UP, "credits"},
                 {letter('w'), "language"}};
    for (const auto& s : steps) {
        EXPECT_TRUE(send(key(s.k)));
        EXPECT_EQ(menu.selected_id(), s.expect);
        EXPECT_EQ(drain().kinds, "m");
    }
}

TEST_F(MenuTest, APageOfHeadersAndDimmedRowsHasNoSelection) {
    show({row("h", ZVMenuRowKind::HEADER), row("d", ZVMenuRowKind::ACTION, -1.0f, true)});
    EXPECT_EQ(menu.selected_id(), "");
    for (ZVKey k : {ZVKey::DOWN, ZVKey::UP, ZVKey::RETURN, ZVKey::LEFT, ZVKey::RIGHT})
        EXPECT_TRUE(send(key(k)));
    send(mouse(ZVEventKind::MOUSE_BUTTON, cx(1), cy(1), true));
    EXPECT_EQ(drain().kinds, "");
    EXPECT_EQ(menu.selected_id(), "");
}

TEST_F(MenuTest, RedrawingKeepsTheSelectedRowOrFallsBackToTheFirst) {
    show(settings_rows());
    send(key(ZVKey::DOWN));
    ASSERT_EQ(menu.selected_id(), "language");
    std::vector<ZVMenuRow> rows = settings_rows();
    rows[2].value = "English";
    show(rows);
    EXPECT_EQ(menu.selected_id(), "language");
    rows.push_back(row("language")); // a repeated id: the first one keeps the place
    show(rows);
    EXPECT_EQ(menu.selected_index(), 2);
    rows.pop_back();
    rows[2].dim = true; // no longer selectable
    show(rows);
    EXPECT_EQ(menu.selected_id(), "volume");
}

TEST_F(MenuTest, KeysAreConsumedAndReadPerRowKind) {
    // Rows: an action, a value; and a page with no selection.
    const struct {
        int row; // 0: the action, 1: the value
        ZVKey k;
        const char* kinds;
        int step;
    } cases[] = {
        {0, ZVKey::RETURN, "a", 0}, {0, ZVKey::SPACE, "a", 0},  {0, ZVKey::LEFT, "", 0},
        {0, letter('d'), "", 0},    {1, ZVKey::RETURN, "c", 1}, {1, ZVKey::SPACE, "c", 1},
        {1, ZVKey::LEFT, "c", -1},  {1, letter('a'), "c", -1},  {1, ZVKey::RIGHT, "c", 1},
        {1, letter('d'), "c", 1},   {0, ZVKey::ESCAPE, "x", 0}, {1, ZVKey::ESCAPE, "x", 0},
    };
    for (const auto& c : cases) {
        menu.close();
        show({row("play"), row("volume", ZVMenuRowKind::VALUE)});
        send(mouse(ZVEventKind::MOUSE_MOTION, cx(c.row), cy(c.row)));
        drain();
        EXPECT_TRUE(send(key(c.k))) << static_cast<int>(c.k);
        Said s = drain();
        EXPECT_EQ(s.kinds, c.kinds) << static_cast<int>(c.k) << " on row " << c.row;
        if (!s.steps.empty()) {
            EXPECT_EQ(s.steps[0], c.step);
        }
        EXPECT_TRUE(send(key(c.k, false))); // the release is the page's too
    }
    // Other keys go on to the rest of the program (a room code entry types them).
    for (ZVKey k : {letter('x'), letter('7'), ZVKey::TAB, ZVKey::BACKSPACE, ZVKey::F1, ZVKey::PAGE_DOWN})
        EXPECT_FALSE(send(key(k))) << static_cast<int>(k);
    // With the keyboard handed to a picker, or with the page closed, nothing is taken.
    menu.set_keyboard_enabled(false);
    EXPECT_FALSE(send(key(ZVKey::DOWN)));
    menu.set_keyboard_enabled(true);
    menu.close();
    EXPECT_FALSE(send(key(ZVKey::DOWN)));
    EXPECT_EQ(drain().kinds, "");
}

// Enter opens a picker; its release and repeats go to the picker; the picker
// closes while Enter is still held: the repeats that follow choose nothing.
TEST_F(MenuTest, AKeyHeldWhileAPickerHadTheKeyboardActsOnlyOncePressedAgain) {
    show({row("skin"), row("volume", ZVMenuRowKind::VALUE)});
    EXPECT_TRUE(send(key(ZVKey::RETURN)));
    EXPECT_EQ(drain().kinds, "a");
    menu.set_keyboard_enabled(false); // the picker opens
    EXPECT_FALSE(send(key(ZVKey::RETURN, true, true)));
    menu.set_keyboard_enabled(true); // the picker closed, Enter still down
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(send(key(ZVKey::RETURN, true, true)));
        EXPECT_EQ(drain().kinds, "");
    }
    EXPECT_TRUE(send(key(ZVKey::RETURN, false)));
    EXPECT_TRUE(send(key(ZVKey::RETURN)));
    EXPECT_EQ(drain().kinds, "a");
}

TEST_F(MenuTest, BackButtonHidesWithoutALabelButEscapeAndTheSystemBackStillClose) {
    show({row("play")}, "");
    EXPECT_FALSE(menu.back_visible());
    EXPECT_TRUE(send(key(ZVKey::ESCAPE)));
    EXPECT_TRUE(send(key(ZVKey::BACK))); // raises BACK_REQUEST too: closes once
    ZVInputEvent back;
    back.kind = ZVEventKind::BACK_REQUEST;
    EXPECT_TRUE(send(back));
    EXPECT_EQ(drain().kinds, "xx");

    menu.close();
    show({row("play")}, "Accueil");
    ASSERT_TRUE(menu.back_visible());
    ZVMenuBox b = menu.back_rect();
    send(mouse(ZVEventKind::MOUSE_BUTTON, b.x + 4.0f, b.y + 4.0f, true));
    send(touch(ZVEventKind::TOUCH_DOWN, 0, b.x + 4.0f, b.y + 4.0f));
    send(touch(ZVEventKind::TOUCH_UP, 0, b.x + 5.0f, b.y + 4.0f));
    EXPECT_EQ(drain().kinds, "xx");
}

TEST_F(MenuTest, PointerPressesStepByHalfSlideAndActivate) {
    show(settings_rows());
    const struct {
        int row;
        float fraction;
        const char* kinds;
        int step;
        float ratio;
    } cases[] = {
        {2, 0.2f, "mc", -1, 0.0f},  // value without a slider: left half steps down
        {2, 0.8f, "c", 1, 0.0f},    // right half up
        {1, 0.25f, "ms", 0, 0.25f}, // slider: the fraction under the pointer
        {4, 0.1f, "ma", 0, 0.0f},   // action
        {3, 0.5f, "", 0, 0.0f},     // dimmed
        {0, 0.5f, "", 0, 0.0f},     // header
    };
    for (const auto& c : cases) {
        send(mouse(ZVEventKind::MOUSE_BUTTON, at(c.row, c.fraction), cy(c.row), true));
        send(mouse(ZVEventKind::MOUSE_BUTTON, at(c.row, c.fraction), cy(c.row), false));
        Said s = drain();
        EXPECT_EQ(s.kinds, c.kinds) << c.row << " at " << c.fraction;
        if (s.kinds.empty()) continue;
        EXPECT_EQ(s.steps.back(), c.step);
        EXPECT_NEAR(s.ratios.back(), c.ratio, 1e-5f);
    }
}

TEST_F(MenuTest, HoverSelectsAndAHeldButtonSlidesContinuously) {
    show(settings_rows());
    send(mouse(ZVEventKind::MOUSE_MOTION, cx(4), cy(4)));
    EXPECT_EQ(menu.selected_id(), "credits");
    send(mouse(ZVEventKind::MOUSE_MOTION, cx(0), cy(0))); // a header keeps the selection
    EXPECT_EQ(menu.selected_id(), "credits");
    EXPECT_EQ(drain().kinds, "m");

    send(mouse(ZVEventKind::MOUSE_MOTION, at(1, 0.3f), cy(1))); // no button: only selects
    EXPECT_EQ(drain().kinds, "m");
    send(mouse(ZVEventKind::MOUSE_BUTTON, at(1, 0.3f), cy(1), true));
    send(mouse(ZVEventKind::MOUSE_MOTION, at(1, 0.6f), cy(1)));
    send(mouse(ZVEventKind::MOUSE_MOTION, at(1, 1.4f), cy(1) + 3.0f));
    send(mouse(ZVEventKind::MOUSE_BUTTON, at(1, 0.9f), cy(1), false));
    send(mouse(ZVEventKind::MOUSE_MOTION, at(1, 0.1f), cy(1)));
    Said s = drain();
    ASSERT_EQ(s.kinds, "sss");
    EXPECT_NEAR(s.ratios[0], 0.3f, 1e-5f);
    EXPECT_NEAR(s.ratios[1], 0.6f, 1e-5f);
    EXPECT_EQ(s.ratios[2], 1.0f); // past the end, still level with the row: clamped
    EXPECT_EQ(s.ids[0], "volume");
}

TEST_F(MenuTest, MouseEventsMadeFromFingersAreIgnored) {
    show(settings_rows());
    ZVInputEvent fake = mouse(ZVEventKind::MOUSE_BUTTON, cx(4), cy(4), true);
    fake.from_touch = true;
    EXPECT_FALSE(send(fake));
    fake.kind = ZVEventKind::MOUSE_MOTION;
    EXPECT_FALSE(send(fake));
    EXPECT_EQ(drain().kinds, "");
    EXPECT_EQ(menu.selected_id(), "volume");
}

TEST_F(MenuTest, TouchTapsActAndDragsSlideOrScroll) {
    std::vector<ZVMenuRow> rows = settings_rows();
    for (int i = 0; i < 20; ++i) rows.push_back(row("extra" + std::to_string(i)));
    show(rows);
    ASSERT_GT(rows.size() * ZVMenu::ROW_HEIGHT, menu.list_rect().h); // long enough to scroll

    // A short wobble is still a tap: the row acts at the lift.
    send(touch(ZVEventKind::TOUCH_DOWN, 0, cx(4), cy(4)));
    send(touch(ZVEventKind::TOUCH_DRAG, 0, cx(4) + 4.0f, cy(4) + 3.0f));
    EXPECT_EQ(drain().kinds, "");
    send(touch(ZVEventKind::TOUCH_UP, 0, cx(4) + 4.0f, cy(4) + 3.0f));
    EXPECT_EQ(drain().kinds, "ma");

    // Mostly horizontal on the slider: slides with the finger, no press at the lift.
    send(touch(ZVEventKind::TOUCH_DOWN, 0, at(1, 0.5f), cy(1)));
    send(touch(ZVEventKind::TOUCH_DRAG, 0, at(1, 0.5f) + 30.0f, cy(1) + 5.0f));
    send(touch(ZVEventKind::TOUCH_DRAG, 0, at(1, 0.75f), cy(1) + 12.0f));
    send(touch(ZVEventKind::TOUCH_UP, 0, at(1, 0.75f), cy(1) + 12.0f));
    Said s = drain();
    ASSERT_EQ(s.kinds, "mss");
    EXPECT_NEAR(s.ratios[2], 0.75f, 1e-5f);

    // Mostly vertical on the slider, or any drag on an action: scrolls, acts nothing.
    float y0 = cy(2);
    send(touch(ZVEventKind::TOUCH_DOWN, 0, at(1, 0.5f), y0));
    send(touch(ZVEventKind::TOUCH_DRAG, 0, at(1, 0.5f) + 8.0f, y0 - 20.0f));
    send(touch(ZVEventKind::TOUCH_DRAG, 0, at(1, 0.5f) + 8.0f, y0 - 60.0f));
    send(touch(ZVEventKind::TOUCH_UP, 0, at(1, 0.5f) + 8.0f, y0 - 60.0f));
    EXPECT_EQ(drain().kinds, "");
    EXPECT_FLOAT_EQ(menu.scroll(), 60.0f);
    send(touch(ZVEventKind::TOUCH_DOWN, 0, cx(8), cy(8)));
    send(touch(ZVEventKind::TOUCH_DRAG, 0, cx(8) + 12.0f,
               cy(8) + 20.0f)); // horizontal is not enough off a slider
    send(touch(ZVEventKind::TOUCH_UP, 0, cx(8) + 12.0f, cy(8) + 20.0f));
    EXPECT_EQ(drain().kinds, "");
    EXPECT_FLOAT_EQ(menu.scroll(), 40.0f);

    // A second finger lifting off another row does not press it.
    send(touch(ZVEventKind::TOUCH_DOWN, 1, cx(6), cy(6)));
    send(touch(ZVEventKind::TOUCH_UP, 1, cx(7), cy(7)));
    EXPECT_EQ(drain().kinds, "");
}

TEST_F(MenuTest, APressThatBeganBeforeThePageOpenedChoosesNothing) {
    // Held while another screen was up; the page opens under them.
    show({row("earlier")});
    menu.close();
    send(stick(ZVPadAxis::LEFT_Y, 0.9));
    EXPECT_FALSE(send(key(ZVKey::RETURN)));
    show(settings_rows());
    send(key(ZVKey::RETURN, true, true)); // repeat of an earlier press
    send(key(ZVKey::DOWN, true, true));
    send(mouse(ZVEventKind::MOUSE_MOTION, at(1, 0.3f), cy(1))); // selects, no slide
    send(mouse(ZVEventKind::MOUSE_BUTTON, at(1, 0.3f), cy(1), false));
    send(touch(ZVEventKind::TOUCH_DRAG, 0, at(4, 0.5f), cy(4)));
    send(touch(ZVEventKind::TOUCH_UP, 0, at(4, 0.5f), cy(4)));
    send(stick(ZVPadAxis::LEFT_Y, 0.95));
    menu.update(1.0);
    EXPECT_EQ(drain().kinds, "");
    EXPECT_EQ(menu.selected_id(), "volume");

    // Once let go, the same inputs act again.
    send(stick(ZVPadAxis::LEFT_Y, 0.1));
    send(stick(ZVPadAxis::LEFT_Y, 0.9));
    EXPECT_EQ(drain().kinds, "m");
    send(key(ZVKey::RETURN, false));
    send(key(ZVKey::RETURN));
    send(key(ZVKey::RETURN, true, true));
    EXPECT_EQ(drain().kinds, "cc");
}

TEST_F(MenuTest, PadNavigatesWithRepeatAndStepsWithShoulders) {
    std::vector<ZVMenuRow> rows;
    for (int i = 0; i < 10; ++i) rows.push_back(row("r" + std::to_string(i)));
    rows[0].kind = ZVMenuRowKind::VALUE;
    show(rows);

    EXPECT_TRUE(send(pad(ZVPadButton::DPAD_DOWN)));
    EXPECT_EQ(menu.selected_index(), 1);
    // Held: nothing before the delay, then one move per interval.
    const struct {
        double dt;
        int expect;
    } timeline[] = {{0.20, 1}, {0.19, 1}, {0.01, 2}, {0.06, 2}, {0.06, 3}, {0.12, 4}, {0.36, 7}};
    for (const auto& t : timeline) {
        menu.update(t.dt);
        EXPECT_EQ(menu.selected_index(), t.expect) << "after " << t.dt;
    }
    send(pad(ZVPadButton::DPAD_DOWN, false));
    menu.update(1.0);
    EXPECT_EQ(menu.selected_index(), 7);
    drain();

    // The stick: past the threshold moves, the way back does not, up wraps.
    send(stick(ZVPadAxis::LEFT_Y, -0.6));
    send(stick(ZVPadAxis::LEFT_Y, -0.4)); // still held (hysteresis)
    send(stick(ZVPadAxis::LEFT_Y, 0.0));
    EXPECT_EQ(menu.selected_index(), 6);
    for (int i = 0; i < 6; ++i) {
        send(pad(ZVPadButton::DPAD_UP));
        send(pad(ZVPadButton::DPAD_UP, false));
    }
    EXPECT_EQ(menu.selected_index(), 0);
    drain();

    // On the value row: shoulders and d-pad sides step, A steps up, B goes back.
    send(pad(ZVPadButton::LEFT_SHOULDER));
    send(pad(ZVPadButton::RIGHT_SHOULDER));
    send(pad(ZVPadButton::DPAD_LEFT));
    send(pad(ZVPadButton::DPAD_LEFT, false));
    send(pad(ZVPadButton::A));
    send(pad(ZVPadButton::B));
    Said s = drain();
    EXPECT_EQ(s.kinds, "ccccx");
    EXPECT_EQ(s.steps, (std::vector<int>{-1, 1, -1, 1, 0}));
    EXPECT_FALSE(send(pad(ZVPadButton::Y)));
    // On an action row A activates and shoulders do nothing.
    send(pad(ZVPadButton::DPAD_DOWN));
    send(pad(ZVPadButton::DPAD_DOWN, false));
    send(pad(ZVPadButton::RIGHT_SHOULDER));
    send(pad(ZVPadButton::A));
    EXPECT_EQ(drain().kinds, "ma");
}

TEST_F(MenuTest, KeyboardMovesScrollTheSelectionIntoView) {
    std::vector<ZVMenuRow> rows;
    for (int i = 0; i < 30; ++i) rows.push_back(row("r" + std::to_string(i)));
    show(rows);
    ZVMenuBox list = menu.list_rect();
    for (int i = 0; i < 29; ++i) {
        send(key(ZVKey::DOWN));
        ZVMenuBox b = menu.row_rect(menu.selected_index());
        EXPECT_GE(b.y, list.y - 0.01f);
        EXPECT_LE(b.y + b.h, list.y + list.h + 0.01f);
    }
    send(key(ZVKey::DOWN)); // wraps to the top
    EXPECT_EQ(menu.selected_index(), 0);
    EXPECT_FLOAT_EQ(menu.scroll(), 0.0f);
}

TEST_F(MenuTest, ShortPagesAreCentredAndEventIdsOutliveThePage) {
    show({row("a"), row("b")});
    ZVMenuBox list = menu.list_rect();
    float top = menu.row_rect(0).y - list.y;
    float bottom = list.y + list.h - (menu.row_rect(1).y + menu.row_rect(1).h);
    EXPECT_NEAR(top, bottom, 0.01f);

    send(key(ZVKey::RETURN));
    show({row("other")}); // the owner redraws before draining
    Said s = drain();
    ASSERT_EQ(s.kinds, "a");
    EXPECT_EQ(s.ids[0], "a");
}

// Once a page is shown and its texts shaped, a frame of navigation, layout,
// drawing and draining allocates nothing.
TEST(MenuFrames, AShownPageAllocatesNothingPerFrame) {
    ZVTextShaper shaper;
    ZVDraw2D draw;
    ZVUiContext ctx{&draw, &shaper};
    ZVMenu menu;
    std::vector<ZVMenuRow> rows = settings_rows();
    rows[4].badge = true;
    rows[1].value = "50 %";
    for (int i = 0; i < 12; ++i) rows.push_back(row("extra" + std::to_string(i)));
    menu.show_page("Réglages", "Son et image", rows, "Entrée : choisir", "Retour");
    auto frame = [&](int i) {
        ZVInputEvent e = key(i % 3 == 0 ? ZVKey::UP : ZVKey::DOWN);
        menu.handle(e);
        e.pressed = false;
        menu.handle(e);
        menu.handle(pad(ZVPadButton::RIGHT_SHOULDER));
        menu.update(1.0 / 60.0);
        menu.arrange(ctx, 0.0f, 0.0f, 800.0f, 600.0f);
        menu.handle(touch(ZVEventKind::TOUCH_DOWN, 0, 400.0f, 300.0f));
        menu.handle(touch(ZVEventKind::TOUCH_DRAG, 0, 400.0f, 300.0f - static_cast<float>(i % 7) * 5.0f));
        menu.handle(touch(ZVEventKind::TOUCH_UP, 0, 400.0f, 300.0f));
        draw.begin(800.0f, 600.0f);
        menu.draw(ctx);
        ZVMenuEvent out;
        while (menu.poll(out)) {
        }
    };
    for (int i = 0; i < 40; ++i) frame(i); // shapes every text once
    ZVAllocCounter counter;
    for (int i = 0; i < 200; ++i) frame(i);
    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_FALSE(draw.vertices().empty());
}

// A row scrolled half out of the list is drawn under the list's clip, so it
// is cut at the list's edge instead of over the subtitle.
TEST(MenuFrames, RowsHalfOutOfTheListAreClippedToIt) {
    ZVTextShaper shaper;
    ZVDraw2D draw;
    ZVUiContext ctx{&draw, &shaper};
    ZVMenu menu;
    std::vector<ZVMenuRow> rows;
    for (int i = 0; i < 40; ++i) rows.push_back(row("ligne" + std::to_string(i)));
    menu.show_page("Accueil", "Un sous-titre", rows, "Pied", "");
    menu.arrange(ctx, 0.0f, 0.0f, 800.0f, 600.0f);
    // Down the list by a row and a half: the row at the top is cut in two.
    menu.handle(touch(ZVEventKind::TOUCH_DOWN, 0, 400.0f, 400.0f));
    menu.handle(touch(ZVEventKind::TOUCH_DRAG, 0, 400.0f, 400.0f - 1.5f * ZVMenu::ROW_HEIGHT));
    menu.handle(touch(ZVEventKind::TOUCH_UP, 0, 400.0f, 400.0f - 1.5f * ZVMenu::ROW_HEIGHT));
    menu.arrange(ctx, 0.0f, 0.0f, 800.0f, 600.0f);
    ASSERT_GT(menu.scroll(), 0.0f);
    draw.begin(800.0f, 600.0f);
    menu.draw(ctx);
    const ZVMenuBox list = menu.list_rect();
    float top = list.y + list.h;
    bool clipped = false;
    for (const ZVDrawCommand& c : draw.commands()) {
        if (!c.clip.on) continue;
        EXPECT_FLOAT_EQ(c.clip.y, list.y);
        EXPECT_FLOAT_EQ(c.clip.h, list.h);
        clipped = true;
        for (uint32_t i = c.first_index; i < c.first_index + c.index_count; ++i)
            top = std::min(top, draw.vertices()[draw.indices()[i]].y);
    }
    ASSERT_TRUE(clipped) << "the rows are drawn without the list's clip";
    EXPECT_LT(top, list.y) << "no row reaches above the list: the case is not the one meant";
}
