/*
 * Drives an overlay of choices without a screen: made-up input events go in, and the choices and
 * dismissals that come out are read back as a short string. Static sizing and key rules are
 * checked first, then the layout, then keys, mouse, touch and pad. Options are shown and arranged
 * before anything is clicked, because the clicks aim at the rectangles of that layout. Events stay
 * queued until drained, so one left over would spoil the next comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/zv_input_events.hpp"
#include "view/zv_overlay.hpp"

namespace {

using zvtest::key;
using zvtest::mouse;
using zvtest::pad;
using zvtest::stick;
using zvtest::touch;

// Relies on ZVKey giving the digit keys their character codes.
ZVKey digit(char c) { return static_cast<ZVKey>(c); }

// Indexes in dimmed must be below count, as nothing checks them here: options(3, {1}) makes three
// options with the middle one dim.
std::vector<ZVOverlayOption> options(int count, std::vector<int> dimmed = {}) {
    std::vector<ZVOverlayOption> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out[static_cast<size_t>(i)].title = "Option " + std::to_string(i);
    for (int i : dimmed) out[static_cast<size_t>(i)].dim = true;
    return out;
}

// The framework builds a new fixture for each test, so focus, scroll and queued events do not
// carry over.
class OverlayTest : public ::testing::Test {
protected:
    static constexpr float W = 1280.0f;
    static constexpr float H = 720.0f;
    ZVOverlay overlay;
    ZVUiContext ctx; // no drawing, no text: the arithmetic alone

    // Showing and arranging go together because cx and cy read the arranged rectangles. Set
    // touch_screen before calling this.
    void cards(const std::vector<ZVOverlayOption>& opts, std::string_view exit = {}, bool plain = false) {
        overlay.show_cards("Choix", "Sous-titre", opts, "Pied", exit, plain);
        overlay.arrange(ctx, 0.0f, 0.0f, W, H);
    }
    void panel(const std::vector<ZVOverlayOption>& opts, bool plain = false) {
        overlay.show_panel("Choix", "", opts, "Pied", {}, plain);
        overlay.arrange(ctx, 0.0f, 0.0f, W, H);
    }
    // True means the overlay took the event; false lets it go on to whoever comes next.
    bool send(const ZVInputEvent& e) { return overlay.handle(e); }
    // One letter per event: c(hosen) with its index, d(ismissed).
    std::string drain() {
        // Empties the queue and keeps its order, so choosing option 0 and then dismissing reads
        // "c0d".
        std::string s;
        ZVOverlayEvent e;
        while (overlay.poll(e))
            s += e.kind == ZVOverlayEventKind::CHOSEN ? "c" + std::to_string(e.index) : std::string("d");
        return s;
    }
    float cx(int i) const { return overlay.option_rect(i).x + overlay.option_rect(i).w * 0.5f; }
    float cy(int i) const { return overlay.option_rect(i).y + overlay.option_rect(i).h * 0.5f; }
    // The press alone chooses, so a full click must add one event, not two.
    void click(int i) {
        send(mouse(ZVEventKind::MOUSE_BUTTON, cx(i), cy(i), true));
        send(mouse(ZVEventKind::MOUSE_BUTTON, cx(i), cy(i), false));
    }
    void tap(int i) {
        send(touch(ZVEventKind::TOUCH_DOWN, 0, cx(i), cy(i)));
        send(touch(ZVEventKind::TOUCH_UP, 0, cx(i), cy(i)));
    }
};

} // namespace

TEST(OverlayLayout, ColumnWidthFollowsTheCardsAndTheView) {
    // The sides take 36 in all: 800 - 36 = 764 and 500 - 36 = 464, while 20 - 36 is held at 0.
    // Four cards need 246 x 4 + 14 x 3 = 1026, which is also the limit for six.
    const struct {
        float view;
        int count;
        bool cards;
        float bar;
        float expect;
    } cases[] = {
        {1280, 3, true, 0, 766},  // 246 x 3 + 14 x 2
        {1280, 1, true, 0, 720},  // at least 720
        {1280, 4, true, 0, 1026}, // the widest row
        {1280, 6, true, 0, 1026}, // at most ROW_MAX cards
        {1280, 6, true, 8, 1034}, // plus the scrollbar
        {1280, 3, true, 8, 774},  //
        {800, 4, true, 0, 764},   // never more than the view minus the sides
        {1280, 0, true, 0, 720},  // no cards: the rows' width
        {1280, 5, false, 0, 720}, // rows
        {500, 5, false, 0, 464},  //
        {20, 3, true, 0, 0},      // a view narrower than its sides
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ZVOverlay::column_width(c.view, c.count, c.cards, c.bar), c.expect)
            << c.view << " " << c.count << " " << c.cards << " " << c.bar;
}

TEST(OverlayLayout, TextSizesAndTallGain) {
    // Below 720 the text shrinks with the view down to a floor. At 540 the title is 40 x 0.75 =
    // 30, while the smaller texts already stop at 0.82. At 300 the title stops too, at 0.66: 26.4.
    const struct {
        float view;
        float title, subtitle, footer;
    } sizes[] = {{1440, 40, 18, 15},
                 {720, 40, 18, 15},
                 {540, 30, 18 * 0.82f, 15 * 0.82f},
                 {300, 26.4f, 14.76f, 12.3f}};
    for (const auto& c : sizes) {
        ZVOverlayMetrics m = ZVOverlay::metrics(c.view, 2, false, 0);
        EXPECT_NEAR(m.title_px, c.title, 1e-4f) << c.view;
        EXPECT_NEAR(m.subtitle_px, c.subtitle, 1e-4f) << c.view;
        EXPECT_NEAR(m.footer_px, c.footer, 1e-4f) << c.view;
    }
    EXPECT_DOUBLE_EQ(ZVOverlay::tall_gain(1280, 720), 1.0);
    // The gain grows with height over width beyond 1.15: 1.778 - 1.15 = 0.628, times 0.28, gives
    // about 1.176.
    EXPECT_NEAR(ZVOverlay::tall_gain(720, 1280), 1.0 + (1280.0 / 720.0 - 1.15) * 0.28, 1e-12);
    // A ratio of 10 is far past the cap of 0.65, so the gain ends at 1.182.
    EXPECT_NEAR(ZVOverlay::tall_gain(100, 1000), 1.0 + 0.65 * 0.28, 1e-12);
    // A zero or negative width has no usable ratio and gives the neutral gain.
    EXPECT_DOUBLE_EQ(ZVOverlay::tall_gain(0, 1000), 1.0);
    EXPECT_DOUBLE_EQ(ZVOverlay::tall_gain(-5, 1000), 1.0);
}

TEST(OverlayLayout, NumberKeysAndDismissKeys) {
    // A digit must be within both the first five and the option count, and must be a first press;
    // everything else gives -1.
    const struct {
        ZVInputEvent e;
        int count;
        int expect;
    } cases[] = {
        {key(digit('1')), 3, 0},
        {key(digit('3')), 3, 2},
        {key(digit('4')), 3, -1},
        {key(digit('5')), 9, 4},
        {key(digit('6')), 9, -1},
        {key(digit('0')), 9, -1},
        {key(digit('1'), true, true), 3, -1}, // a repeat
        {key(digit('1'), false), 3, -1},      // a release
        {key(digit('1')), 0, -1},
        {key(ZVKey::RETURN), 3, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZVOverlay::index_for(c.e, c.count), c.expect) << static_cast<int>(c.e.key);
    ZVInputEvent not_a_key = mouse(ZVEventKind::MOUSE_BUTTON, 0, 0, true);
    // The event carries a valid digit but the wrong kind, which proves that the kind is checked as
    // well.
    not_a_key.key = digit('1');
    EXPECT_EQ(ZVOverlay::index_for(not_a_key, 3), -1);

    EXPECT_TRUE(ZVOverlay::is_dismiss(key(ZVKey::SPACE)));
    EXPECT_TRUE(ZVOverlay::is_dismiss(key(ZVKey::RETURN)));
    // Escape is not a dismiss key here, so handle lets it through.
    EXPECT_FALSE(ZVOverlay::is_dismiss(key(ZVKey::ESCAPE)));
    EXPECT_FALSE(ZVOverlay::is_dismiss(key(ZVKey::RETURN, true, true)));
    EXPECT_FALSE(ZVOverlay::is_dismiss(key(ZVKey::SPACE, false)));
}

TEST_F(OverlayTest, CardsFlowInCentredRowsOfAtMostFour) {
    cards(options(6));
    // The positions below are worked out from this width, so the test stops if it differs.
    ASSERT_FLOAT_EQ(overlay.layout_metrics().column, 1026.0f);
    // First row: four cards across the column; second row: two, centred.
    for (int i = 0; i < 4; ++i) {
        // A full row leaves no spare width: four cards and three gaps use up all 1026.
        EXPECT_FLOAT_EQ(overlay.option_rect(i).w, ZVOverlay::CARD_MIN);
        EXPECT_FLOAT_EQ(overlay.option_rect(i).y, overlay.option_rect(0).y);
    }
    EXPECT_FLOAT_EQ(overlay.option_rect(0).x, (W - 1026.0f) * 0.5f);
    EXPECT_FLOAT_EQ(overlay.option_rect(1).x - overlay.option_rect(0).x,
                    ZVOverlay::CARD_MIN + ZVOverlay::CARD_GAP);
    EXPECT_GT(overlay.option_rect(4).y, overlay.option_rect(3).y);
    float row2_left = overlay.option_rect(4).x;
    float row2_right = overlay.option_rect(5).x + overlay.option_rect(5).w;
    // A row is centred when its left and right edges add up to the view's width. Two cards of 246
    // and one gap would run from 387 to 893, which sum to 1280.
    EXPECT_NEAR(row2_left + row2_right, W, 0.01f);

    // Three cards in one centred row; the content is centred vertically in its area.
    cards(options(3));
    float left = overlay.option_rect(0).x, right = overlay.option_rect(2).x + overlay.option_rect(2).w;
    EXPECT_NEAR(left + right, W, 0.01f);
    ZVMenuBox area = overlay.scroll_rect();
    ZVMenuBox card = overlay.option_rect(0);
    // The space above the card must equal the space below it within the scroll area.
    EXPECT_NEAR(card.y - area.y, area.y + area.h - (card.y + card.h), 0.01f);
}

TEST_F(OverlayTest, NumberKeysReachOnlyTheFirstFiveAndAPlainOverlayTakesNone) {
    panel(options(7));
    // A choice does not close the overlay, so five keys in a row queue five events.
    for (char c = '1'; c <= '5'; ++c) EXPECT_TRUE(send(key(digit(c))));
    EXPECT_FALSE(send(key(digit('6')))); // a sixth option needs the pointer
    EXPECT_EQ(drain(), "c0c1c2c3c4");
    click(6);
    EXPECT_EQ(drain(), "c6");

    // Repeats are ignored but still taken; releases are taken.
    EXPECT_TRUE(send(key(digit('2'), true, true)));
    EXPECT_TRUE(send(key(digit('2'), false)));
    EXPECT_EQ(drain(), "");

    // Fewer options than keys: a key past the last option goes on.
    panel(options(2));
    EXPECT_FALSE(send(key(digit('3'))));
    EXPECT_TRUE(send(key(digit('2'))));
    EXPECT_EQ(drain(), "c1");

    panel(options(3), true);
    EXPECT_TRUE(overlay.is_plain());
    // The digit goes on although three options are shown; Space and Return still dismiss.
    EXPECT_FALSE(send(key(digit('1'))));
    EXPECT_TRUE(send(key(ZVKey::SPACE)));
    EXPECT_TRUE(send(key(ZVKey::RETURN)));
    EXPECT_FALSE(send(key(ZVKey::ESCAPE))); // the controller's own key
    EXPECT_EQ(drain(), "dd");
}

TEST_F(OverlayTest, ADimmedCardIsDeafToPointerTouchAndPadButItsNumberKeyChooses) {
    cards(options(3, {1}));
    click(1);
    tap(1);
    // Hovering must not focus a dimmed card either; -1 means that nothing has the focus.
    send(mouse(ZVEventKind::MOUSE_MOTION, cx(1), cy(1)));
    EXPECT_EQ(overlay.focused(), -1);
    EXPECT_EQ(drain(), "");
    send(key(digit('2')));
    EXPECT_EQ(drain(), "c1");
    // The pad steps over it.
    send(pad(ZVPadButton::DPAD_RIGHT));
    // With no focus yet, the first move lands on option 0 rather than stepping past it.
    EXPECT_EQ(overlay.focused(), 0);
    // The release ends the hold, so the next press counts as a new one.
    send(pad(ZVPadButton::DPAD_RIGHT, false));
    send(pad(ZVPadButton::DPAD_RIGHT));
    EXPECT_EQ(overlay.focused(), 2);
    // Live cards choose at the press, by pointer and by finger.
    click(0);
    tap(2);
    EXPECT_EQ(drain(), "c0c2");
}

TEST_F(OverlayTest, TheExitButtonShowsOnlyOnTouchScreensWithALabel) {
    const struct {
        bool touch_screen;
        const char* label;
        bool visible;
    } cases[] = {{false, "Quitter", false}, {true, "", false}, {true, "Quitter", true}};
    for (const auto& c : cases) {
        // Clears the overlay of the previous case before the flag changes.
        overlay.close();
        overlay.touch_screen = c.touch_screen;
        cards(options(2), c.label);
        EXPECT_EQ(overlay.exit_visible(), c.visible) << c.touch_screen << " " << c.label;
        // Where a button would sit on a touch screen.
        overlay.touch_screen = true;
        overlay.show_cards("Choix", "", options(2), "", "Quitter");
        overlay.arrange(ctx, 0, 0, W, H);
        // Taken from a layout that does have the button, so the cases without one are pressed at
        // the very same spot.
        ZVMenuBox b = overlay.exit_rect();
        // The case's own flag comes back before the overlay is shown and arranged again.
        overlay.touch_screen = c.touch_screen;
        cards(options(2), c.label);
        send(mouse(ZVEventKind::MOUSE_BUTTON, b.x + 5, b.y + 5, true));
        send(touch(ZVEventKind::TOUCH_DOWN, 0, b.x + 5, b.y + 5));
        send(touch(ZVEventKind::TOUCH_UP, 0, b.x + 5, b.y + 5));
        // The mouse press and the tap dismiss once each. Without a button the same spot does
        // nothing, which also shows that no option lies there.
        EXPECT_EQ(drain(), c.visible ? "dd" : "");
        send(key(ZVKey::SPACE)); // Space always dismisses
        EXPECT_EQ(drain(), "d");
    }
}

TEST_F(OverlayTest, BackIsTakenWhileOpenAndGoesOnOnceClosed) {
    ZVInputEvent back;
    back.kind = ZVEventKind::BACK_REQUEST;
    panel(options(2));
    EXPECT_TRUE(send(back));
    // Taken but silent: if it queued a dismissal too, one press of the back key would count twice.
    // The two events below come from the request and from pad button B.
    EXPECT_TRUE(send(key(ZVKey::BACK))); // the platform raises BACK_REQUEST for it too
    send(pad(ZVPadButton::B));
    EXPECT_EQ(drain(), "dd");
    overlay.close();
    // Once closed, the overlay takes none of the three kinds of input and queues nothing.
    EXPECT_FALSE(send(back));
    EXPECT_FALSE(send(key(digit('1'))));
    EXPECT_FALSE(send(pad(ZVPadButton::A)));
    EXPECT_EQ(drain(), "");
}

TEST_F(OverlayTest, MouseEventsMadeFromFingersAreIgnored) {
    cards(options(3));
    ZVInputEvent fake = mouse(ZVEventKind::MOUSE_BUTTON, cx(0), cy(0), true);
    // Marks a mouse event made from a finger, which would otherwise repeat what the touch event
    // does.
    fake.from_touch = true;
    EXPECT_FALSE(send(fake));
    fake.kind = ZVEventKind::MOUSE_MOTION;
    EXPECT_FALSE(send(fake));
    EXPECT_EQ(overlay.focused(), -1);
    // The finger itself chooses once.
    send(touch(ZVEventKind::TOUCH_DOWN, 0, cx(0), cy(0)));
    // The copy arrives between the finger's down and up at the same point; counting it would give
    // "c0c0".
    fake.kind = ZVEventKind::MOUSE_BUTTON;
    send(fake);
    send(touch(ZVEventKind::TOUCH_UP, 0, cx(0), cy(0)));
    EXPECT_EQ(drain(), "c0");
}

TEST_F(OverlayTest, InputHeldWhenTheOverlayOpensChoosesNothing) {
    // Sent before anything is shown: the overlay has to note the stick's position even while
    // closed, or the push below would look new.
    overlay.handle(stick(ZVPadAxis::LEFT_X, 0.9)); // pushed during the match
    cards(options(3));
    EXPECT_TRUE(send(key(digit('1'), true, true))); // a key held from before: repeats only
    // Unlike a key release, a mouse release whose press was never seen is not taken.
    EXPECT_FALSE(send(mouse(ZVEventKind::MOUSE_BUTTON, cx(0), cy(0), false))); // a click from before
    send(touch(ZVEventKind::TOUCH_DRAG, 0, cx(1), cy(1)));                     // a finger from before
    send(touch(ZVEventKind::TOUCH_UP, 0, cx(1), cy(1)));
    send(stick(ZVPadAxis::LEFT_X, 0.95));
    // A full second passes, so a stick held since before the opening would have had time to
    // repeat.
    overlay.update(1.0);
    send(pad(ZVPadButton::A, false));
    EXPECT_EQ(drain(), "");
    EXPECT_EQ(overlay.focused(), -1);
    // Once the stick rests, it moves again.
    send(stick(ZVPadAxis::LEFT_X, 0.0));
    // Only a push that starts from rest moves the focus, here from none to option 0.
    send(stick(ZVPadAxis::LEFT_X, 0.9));
    EXPECT_EQ(overlay.focused(), 0);
}

TEST_F(OverlayTest, PadMovesAcrossCardRowsWithRepeatAndChooses) {
    cards(options(7, {5}));    // rows of four: 0 1 2 3 / 4 5 6
    send(pad(ZVPadButton::A)); // nothing focused yet: A only focuses
    EXPECT_EQ(drain(), "");
    EXPECT_EQ(overlay.focused(), 0);
    // Each move starts where the previous one ended, so the order of this table matters. Down
    // keeps the column, 0 to 4, and up from 6 reaches 2.
    const struct {
        ZVPadButton b;
        int expect;
    } moves[] = {
        {ZVPadButton::DPAD_DOWN, 4},  {ZVPadButton::DPAD_DOWN, 4}, // no row below
        {ZVPadButton::DPAD_RIGHT, 6},                              // over the dimmed card
        {ZVPadButton::DPAD_UP, 2},    {ZVPadButton::DPAD_UP, 2},   {ZVPadButton::DPAD_LEFT, 1},
        {ZVPadButton::DPAD_LEFT, 0},  {ZVPadButton::DPAD_LEFT, 6}, // wraps, skipping the dimmed one
    };
    for (const auto& m : moves) {
        send(pad(m.b));
        // Letting go after each move keeps the repeat timer out of this part.
        send(pad(m.b, false));
        EXPECT_EQ(overlay.focused(), m.expect) << static_cast<int>(m.b);
    }
    send(pad(ZVPadButton::A));
    EXPECT_EQ(drain(), "c6");

    // Held: acts again after the delay, then at the interval.
    send(pad(ZVPadButton::DPAD_RIGHT)); // 6 -> 0
    // The two updates stop 0.01 short of the delay and then pass it by 0.01, so the second move
    // must come from the delay itself.
    overlay.update(ZVPadNav::REPEAT_DELAY - 0.01);
    EXPECT_EQ(overlay.focused(), 0);
    overlay.update(0.02);
    EXPECT_EQ(overlay.focused(), 1);
    overlay.update(ZVPadNav::REPEAT_INTERVAL);
    EXPECT_EQ(overlay.focused(), 2);
    send(pad(ZVPadButton::DPAD_RIGHT, false));
    // After the release even a long wait moves nothing.
    overlay.update(1.0);
    EXPECT_EQ(overlay.focused(), 2);
}

TEST_F(OverlayTest, SubtitleUpdatesOnlyTheMatchingOpenOverlay) {
    cards(options(3));
    // The title works as the key: the text changes only when it matches the overlay now open.
    EXPECT_TRUE(overlay.update_subtitle("Choix", "Or : 12"));
    EXPECT_EQ(overlay.subtitle(), "Or : 12");
    // The options survive, as only the subtitle is replaced.
    EXPECT_EQ(overlay.option_count(), 3);
    EXPECT_FALSE(overlay.update_subtitle("Autre", "x"));
    EXPECT_EQ(overlay.subtitle(), "Or : 12");
    overlay.close();
    // The title is right, but a closed overlay still refuses.
    EXPECT_FALSE(overlay.update_subtitle("Choix", "y"));
}

TEST_F(OverlayTest, LongPanelsScrollByWheelAndByAFingerOffTheOptions) {
    std::vector<ZVOverlayOption> opts = options(14);
    for (auto& o : opts) o.detail = "Un détail";
    panel(opts);
    ZVMenuBox area = overlay.scroll_rect();
    // Everything after this needs content taller than its area, so the test stops if the panel
    // fits.
    ASSERT_GT(overlay.option_rect(13).y + overlay.option_rect(13).h, area.y + area.h); // overflows
    EXPECT_FLOAT_EQ(overlay.layout_metrics().column, 720.0f);
    send(mouse(ZVEventKind::MOUSE_WHEEL, 640, 360));
    ZVInputEvent wheel = mouse(ZVEventKind::MOUSE_WHEEL, 640, 360);
    // A negative dy moves on towards the later options, so the offset grows from 0.
    wheel.dy = -1;
    send(wheel);
    EXPECT_GT(overlay.scroll(), 0.0f);
    float s = overlay.scroll();
    // A finger beside the column drags the options; it chooses nothing.
    float side = area.x - 5.0f;
    send(touch(ZVEventKind::TOUCH_DOWN, 0, side, 400));
    send(touch(ZVEventKind::TOUCH_DRAG, 0, side, 380));
    send(touch(ZVEventKind::TOUCH_UP, 0, side, 380));
    // The finger moves up from 400 to 380 and the content follows it, adding 20 to the offset.
    EXPECT_FLOAT_EQ(overlay.scroll(), s + 20.0f);
    EXPECT_EQ(drain(), "");
    // The pad brings the focused option into view.
    for (int i = 0; i < 14; ++i) {
        // The first press focuses option 0 and the other thirteen lead to option 13. One more
        // could leave the end of the list.
        send(pad(ZVPadButton::DPAD_DOWN));
        send(pad(ZVPadButton::DPAD_DOWN, false));
    }
    // Read after the moves, because the rectangle shifts with the scroll offset.
    ZVMenuBox last = overlay.option_rect(overlay.focused());
    EXPECT_EQ(overlay.focused(), 13);
    EXPECT_LE(last.y + last.h, area.y + area.h + 0.01f);
}
